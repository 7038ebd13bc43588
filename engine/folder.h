#pragma once

#include <cstddef>
#include <string>
#include <system_error>

#include "file_system.h"

namespace orindel {

// The facts of the open `file`, which must be a regular file: a folder gives
// errc::is_a_directory, a device, pipe or anything else EngineErrc::kNotARegularFile.
std::error_code RegularFileFacts(NativeHandle file, FileFacts& facts);

// Reads the whole regular file `name` in `folder` if it holds at most `limit` bytes. A folder
// gives errc::is_a_directory, a device or pipe EngineErrc::kNotARegularFile (never waited on), a
// larger file errc::file_too_large. `follow_links` false refuses a link with FileErrc::kIsALink.
std::error_code ReadSmallFile(const Folder& folder, const std::string& name, std::size_t limit,
                              bool follow_links, std::string& bytes);

// Makes the new file `name` in `folder`, for this user alone, and takes its exclusive lock: the
// files a run writes under a temporary name, which its lock tells from those a killed run left.
// errc::file_exists when something stands at the name. errc::resource_unavailable_try_again when
// another run of this user took the file for a killed run's and removed it before it was locked;
// the caller makes it again. `id` is the file's.
std::error_code CreateLockedFile(const Folder& folder, const std::string& name, FileHandle& file,
                                 FileId& id);

// Opens and locks the file `name` in `folder` when it is one that a killed run of this user may
// have left: a regular file of this user's with no other name, whose lock no run holds. Otherwise
// why not: EngineErrc::kNotOurs (a link, a folder, anything but a file), kOtherOwner, kOtherNames;
// FileErrc::kLockHeld when a run holds it (its lock, or on Windows the file itself);
// errc::no_such_file_or_directory when it is gone, or another took its place.
std::error_code OpenLeftover(const Folder& folder, const std::string& name, FileHandle& file,
                             FileId& id);

}  // namespace orindel
