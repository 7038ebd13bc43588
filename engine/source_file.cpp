#include "source_file.h"

#include "errors.h"
#include "folder.h"

namespace orindel {

std::error_code OpenSourceFile(const std::filesystem::path& path, SourceFile& source) {
  auto opened = OpenForReading(path);
  if (!opened.ok()) {
    return opened.error();
  }
  FileHandle file = std::move(opened.value());
  FileFacts facts;
  if (auto error = RegularFileFacts(file.get(), facts)) {
    return error;
  }
  if (facts.size == 0) {
    // The files of /proc and /sys say they are empty and yet hold bytes: their length is made up
    // as they are read, so no plan can be made for them. A file that is truly empty reads none.
    char byte = 0;
    const auto read = ReadAt(file.get(), std::span(&byte, 1), 0);
    if (!read.ok()) {
      return read.error();
    }
    if (read.value() > 0) {
      return EngineErrc::kSizeUnknown;
    }
  }
  source.file = std::move(file);
  source.length = facts.size;
  source.allocated = facts.allocated;
  source.id = facts.id;
  source.modified = facts.modified;
  return {};
}

std::error_code SourceFileLength(const std::filesystem::path& path, std::int64_t& length) {
  SourceFile source;
  if (auto error = OpenSourceFile(path, source)) {
    return error;
  }
  length = source.length;
  return {};
}

}  // namespace orindel
