/*
 * Gives FileErrc values their std::error_code form: make_error_code pairs the number with one
 * shared category, whose message() turns it back into words.
 */
#include "base/file_errors.h"

#include <string>

namespace orindel {

namespace {

class FileCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "orindel-files"; }
  std::string message(int value) const override {
    switch (static_cast<FileErrc>(value)) {
      case FileErrc::kIsALink:
        return "it is a link, which is not followed here";
      case FileErrc::kHeldElsewhere:
        return "another program holds it open";
      case FileErrc::kNotALink:
        return "it is no link";
      case FileErrc::kLockHeld:
        return "another run holds its lock";
      case FileErrc::kNotPrivate:
        return "it is another user's, or open to others";
    }
    // Reached by numbers outside the enum, 0 among them, since an error_code can carry any int.
    return "unknown error";
  }
};

}  // namespace

const std::error_category& FileCategory() {
  // Categories compare by address, so equal codes depend on this being a single object.
  static const FileCategoryImpl category;
  return category;
}

std::error_code make_error_code(FileErrc e) {
  return {static_cast<int>(e), FileCategory()};
}

}  // namespace orindel
