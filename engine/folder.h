#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "unique_fd.h"

namespace orindel {

// A folder opened once and then named only through its descriptor: whatever happens to its path
// meanwhile (a rename, a link put in its place), every file is removed, made and renamed in the
// folder that was opened.

// Opens the folder at `path` (links in the path are followed now, once). A path that is not a
// folder gives errc::not_a_directory.
std::error_code OpenFolder(const std::filesystem::path& path, UniqueFd& folder);

// Whether two stats are of one file: the same inode on the same device.
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder entry `name` itself, a link not followed; nothing when there is none.
std::optional<struct stat> StatEntry(int folder, const std::string& name);

// The longest file name, in bytes, that the folder's file system takes.
std::size_t LongestNameIn(int folder);

// Reads the whole regular file `name` in `folder` if it holds at most `limit` bytes. A folder
// gives errc::is_a_directory, a device or pipe EngineErrc::kNotARegularFile (never waited on), a
// larger file errc::file_too_large. `follow_links` false refuses a link with errc::too_many_links.
std::error_code ReadSmallFile(int folder, const std::string& name, std::size_t limit,
                              bool follow_links, std::string& bytes);

// Gives `from` the name `to` in the same folder unless `to` exists: a file that appeared there
// meanwhile is never replaced.
std::error_code RenameNoReplace(int folder, const std::string& from, const std::string& to);

// Writes the folder's entries to disk, so that a rename into it survives a power cut. Best effort.
void SyncFolder(int folder);

}  // namespace orindel
