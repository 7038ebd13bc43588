#include "folder.h"

#include "errors.h"

namespace orindel {

std::error_code RegularFileFacts(NativeHandle file, FileFacts& facts) {
  if (auto error = FactsOf(file, facts)) {
    return error;
  }
  if (facts.kind == EntryKind::kFolder) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  if (facts.kind != EntryKind::kFile) {
    return EngineErrc::kNotARegularFile;
  }
  return {};
}

std::error_code ReadSmallFile(const Folder& folder, const std::string& name, std::size_t limit,
                              bool follow_links, std::string& bytes) {
  FileHandle file;
  if (auto error = OpenForReading(folder, name, follow_links, file)) {
    return error;
  }
  FileFacts facts;
  if (auto error = RegularFileFacts(file.get(), facts)) {
    return error;
  }
  if (static_cast<std::size_t>(facts.size) > limit) {
    return std::make_error_code(std::errc::file_too_large);
  }
  // One byte more than it holds is asked for, so that a file that grew since is caught.
  bytes.assign(static_cast<std::size_t>(facts.size) + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    std::size_t read = 0;
    if (auto error = ReadAt(file.get(), std::span(bytes).subspan(got),
                            static_cast<std::int64_t>(got), read)) {
      return error;
    }
    if (read == 0) {
      break;
    }
    got += read;
  }
  if (got > limit) {
    return std::make_error_code(std::errc::file_too_large);
  }
  bytes.resize(got);
  return {};
}

}  // namespace orindel
