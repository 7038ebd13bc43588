#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/file_system.h"

namespace orindel {

// A source file opened for reading, as the preview and the split take it.
struct SourceFile {
  FileHandle file;             // open for reading
  std::int64_t length = 0;     // its length now; nothing caches it
  std::int64_t allocated = 0;  // bytes it takes on disk (fewer than length where it has holes)
  FileId id;                   // which file it is, to tell it from the files a split writes
  std::int64_t modified = 0;   // when its contents last changed, to tell that they changed since
  // Its permission bits (Linux), which no piece of it exceeds.
  std::uint32_t permissions = 0;
  // Its name as the file system holds it (StoredFileName), which the pieces and the script take.
  std::string name;
};

// Opens `path` for reading. Only a regular file counts: a folder gives errc::is_a_directory and
// a device or a pipe EngineErrc::kNotARegularFile, and a file that says it is empty but reads
// bytes all the same (those of /proc and /sys) EngineErrc::kSizeUnknown. The open never blocks,
// so a FIFO given by mistake is refused instead of waited on.
Result<SourceFile> OpenSourceFile(const std::filesystem::path& path);

// The length of the regular file at `path` as it is now, or the reason there is none.
Result<std::int64_t> SourceFileLength(const std::filesystem::path& path);

}  // namespace orindel
