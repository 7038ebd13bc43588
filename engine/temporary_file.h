#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

#include "base/file_system.h"
#include "base/put_in_place.h"
#include "base/result.h"

namespace orindel {

// A file written out of sight until it is whole and takes its real name. Where the system allows,
// it goes by itself when it is closed or its run ends, however it ends: it has no name at all
// (Linux), or it is set to be deleted on close (Windows), and a killed run leaves nothing.
// Elsewhere it has a short name of its own (a prefix and a few letters and digits, hidden where
// the system hides dot files), only this user may open it, its run holds it locked while it is
// open, and it carries a mark of this program's where the file system keeps one, which alone
// proves it one that a killed run left: a name that looks like one proves nothing.
struct TemporaryFile {
  std::string name;  // where it stands; on Linux, empty when it has no name
  FileHandle file;
  FileId id;
  bool goes_on_close = false;  // made by CreateFileGoneOnClose, and not kept
};

// Makes a new temporary file in `folder`.
Result<TemporaryFile> MakeTemporaryFile(const Folder& folder);

// Gives the temporary file `permissions` and the name `to` in `folder`, which must be free
// (errc::file_exists when it is not), as PutInPlace does; from then on it is an ordinary file,
// and stays when closed. PlaceError::named() when it has the name, but its folder could not be
// synced: the caller takes it away again.
Result<void, PlaceError> PublishTemporary(const Folder& folder, TemporaryFile& temporary,
                                          const std::string& to, std::uint32_t permissions,
                                          Durability durability);

// Removes what runs that were killed (a power cut, or SIGKILL where a temporary must have a name)
// left in `folder`: their temporary files, and only those that prove it. A file goes only when it
// is a regular file of one name, this user's, at a name a run gives, that no run holds locked,
// that carries this program's mark for that name and file, and that is none of `keep` (the files
// the run reads). What cannot be listed, looked at or locked stays.
void RemoveStaleTemporaries(const Folder& folder, std::span<const FileId> keep);

// Removes the temporary file, not yet published, if it is still this run's, and closes it.
void DiscardTemporary(const Folder& folder, TemporaryFile& temporary);

}  // namespace orindel
