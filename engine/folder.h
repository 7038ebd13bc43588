#pragma once

#include <cstddef>
#include <string>

#include "base/file_system.h"

namespace orindel {

// The facts of the open `file`, which must be a regular file: a folder gives
// errc::is_a_directory, a device, pipe or anything else EngineErrc::kNotARegularFile.
Result<FileFacts> RegularFileFacts(NativeHandle file);

// The whole regular file `name` in `folder` if it holds at most `limit` bytes. A folder gives
// errc::is_a_directory, a device or pipe EngineErrc::kNotARegularFile (never waited on), a larger
// file EngineErrc::kTooLargeToRead. Links::kRefuse refuses a link with FileErrc::kIsALink.
Result<std::string> ReadSmallFile(const Folder& folder, const std::string& name, std::size_t limit,
                                  Links links);

// A file of a run's own, open, and which file it is.
struct LockedFile {
  FileHandle file;
  FileId id;
};

// Makes the new file `name` in `folder`, for this user alone, and takes its exclusive lock: the
// files a run writes under a temporary name, which its lock tells from those a killed run left.
// errc::file_exists when something stands at the name. EngineErrc::kTakenMeanwhile when another
// run of this user took the file for a killed run's and removed it before it was locked; the
// caller makes it again.
Result<LockedFile> CreateLockedFile(const Folder& folder, const std::string& name);

// Opens and locks the file `name` in `folder` when it is one that a killed run of this user may
// have left: a regular file of this user's with no other name, whose lock no run holds. Otherwise
// why not: EngineErrc::kNotOurs (a link, a folder, anything but a file), kOtherOwner, kOtherNames;
// FileErrc::kLockHeld when a run holds it (its lock, or on Windows the file itself);
// errc::no_such_file_or_directory when it is gone, EngineErrc::kReplacedMeanwhile when another
// file took its place.
Result<LockedFile> OpenLeftover(const Folder& folder, const std::string& name);

}  // namespace orindel
