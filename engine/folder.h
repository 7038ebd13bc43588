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
// larger file errc::file_too_large. `follow_links` false refuses a link with errc::too_many_links.
std::error_code ReadSmallFile(const Folder& folder, const std::string& name, std::size_t limit,
                              bool follow_links, std::string& bytes);

}  // namespace orindel
