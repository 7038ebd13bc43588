#pragma once

#include <string>
#include <system_error>

#include "file_system.h"
#include "result.h"

namespace orindel {

// A file written under a short name of its own until it is whole and takes its real name: a
// prefix and a few letters and digits, short enough for any folder that takes the real name,
// hidden where the system hides dot files. Only this user may open it while it is written, and
// its run holds it locked for as long as it is open, which tells it from one a killed run left.
struct TemporaryFile {
  std::string name;
  FileHandle file;
  FileId id;
};

// Makes a new temporary file in `folder`.
Result<TemporaryFile> MakeTemporaryFile(const Folder& folder);

// Removes what runs that were killed (SIGKILL, a power cut) left in `folder`: their temporary
// files. Only what cannot be anyone else's goes: a regular file of one name, this user's, at a
// name a run gives, that no run holds locked. What cannot be listed, looked at or locked stays.
void RemoveStaleTemporaries(const Folder& folder);

// Removes the temporary file if it still has its name, and closes it.
void DiscardTemporary(const Folder& folder, TemporaryFile& temporary);

}  // namespace orindel
