#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "base/file_system.h"
#include "base/result.h"

namespace orindel {

// Whether a file counts as written only once its bytes and its name are on the disk, or as soon
// as the system holds them in its cache.
enum class Durability { kOnDisk, kInCache };

// Whether a file may take the place of one that has its name already.
enum class Replacing { kNever, kAllowed };

// A file written out of sight and still open: one under a name of its own in the folder, or one
// of CreateFileGoneOnClose (which has no name on Linux, and stands at `name` on Windows).
struct DraftFile {
  NativeHandle file;
  std::string name;
  bool goes_on_close = false;
};

// Why a file did not take its place, and at which step.
struct PlaceError {
  enum class Step {
    kFile,    // its permissions, or its bytes to the disk: it has no new name
    kName,    // the rename or link: it has no new name
    kFolder,  // the folder's entries to the disk
  };
  std::error_code error;
  Step step = Step::kFile;
  // It has the name all the same, but the name may not outlive a power cut: the caller, which
  // knows the file for its own, takes it away again.
  bool named() const { return step == Step::kFolder; }
};

// Gives the draft its real name `to` in `folder`, in the one order after which a power cut leaves
// either the whole file at its name or nothing there: the draft gets `permissions`, its bytes go
// to the disk, it takes the name (linked, for a file that goes on close; renamed otherwise), and
// the folder's entries go to the disk. Nothing is synced for Durability::kInCache. A name that is
// taken is never replaced (errc::file_exists) unless Replacing::kAllowed, which a file that goes
// on close never is.
Result<void, PlaceError> PutInPlace(const Folder& folder, const DraftFile& draft,
                                    const std::string& to, std::uint32_t permissions,
                                    Durability durability, Replacing replacing);

}  // namespace orindel
