#pragma once

#include <system_error>

namespace orindel {

// What the file-system operations report of their own, where the system has no code that means
// it: each stands for one condition, so that a caller compares against what it handles.
enum class FileErrc {
  kIsALink = 1,    // the entry is a link, and links are refused here
  kHeldElsewhere,  // another process holds the file so that it cannot be opened (Windows' sharing)
  kNotALink,       // the entry is no link, where only a link is removed
  kLockHeld,       // another process holds the file's exclusive lock
  kNotPrivate,     // a folder of another user's, or one that others may enter
};

const std::error_category& FileCategory();
std::error_code make_error_code(FileErrc e);

}  // namespace orindel

template <>
struct std::is_error_code_enum<orindel::FileErrc> : std::true_type {};
