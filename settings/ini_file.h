#pragma once

#include <string>

#include "base/file_system.h"

// The profile-string routines on a settings file on disk.
namespace orindel::settings {

// The largest part of a settings file that is read; the rest of a larger file is ignored, and such
// a file is never written.
inline constexpr std::size_t kLargestSettingsFile = std::size_t{1} << 20;

// The value of `key` in `section` of the file at `path`, or the empty text when the file, the
// section or the key is missing. At most 255 bytes, as through the 256-byte answer buffer. A link
// at `path` is not followed, and a file that another user owns is not read: either reads as no
// file.
std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& path);
// The same, with the file's folder opened already: the file is looked up by its name in that
// folder, whatever stands at the folder's path now.
std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& path, const Folder& folder);

// Stores `value` under `key` in `section` of the file at `path`, creating the file (in an
// existing folder), the section and the key as needed. Section and key names are cut to 128
// characters. The new file is written beside the old one and renamed over it in the same folder,
// so a crash or a full disk never leaves a truncated file; a write that fails leaves the old file
// as it was and is not reported. The new file keeps the old one's read and write permissions, and
// never an execute or set-id bit; where there was none, or a link (which goes, and whatever it
// pointed at stays as it was), it is made as any new file is, by the file-creation mask. A file
// that another user owns is not written, nor is anything that is no file.
//
// A file larger than kLargestSettingsFile, or one that the write would make so, is not written:
// from then on, until the process ends, the file at `path` is held in memory, as it was read and
// with every later write, and read from there.
void WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& path);
// The same, with the file's folder opened already: the file is written and renamed in that folder.
void WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& path, const Folder& folder);

// From now until the process ends, the file at `path` is held in memory, empty unless it is held
// already: every read and write of that path goes there, and the disk is never touched for it.
void KeepIniInMemory(const std::string& path);

}  // namespace orindel::settings
