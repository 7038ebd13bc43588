#include "engine/source_file.h"

#include "engine/errors.h"
#include "engine/folder.h"

namespace orindel {

Result<SourceFile> OpenSourceFile(const std::filesystem::path& path) {
  auto opened = OpenForReading(path);
  if (!opened.ok()) {
    return opened.error();
  }
  const auto facts = RegularFileFacts(opened->get());
  if (!facts.ok()) {
    return facts.error();
  }
  if (facts->size == 0 || facts->allocated == 0) {
    // The files of /proc say they are empty and yet hold bytes, and those of /sys say they are a
    // page long, take no room on the disk and hold fewer: their length is made up as they are
    // read, so no plan can be made for them. A file that is truly empty reads nothing, and one
    // that is all hole reads its last byte.
    char byte = 0;
    const std::int64_t last = facts->size == 0 ? 0 : facts->size - 1;
    const auto read = ReadAt(opened->get(), std::span(&byte, 1), last);
    if (!read.ok()) {
      return read.error();
    }
    if ((read.value() > 0) != (facts->size > 0)) {
      return EngineErrc::kSizeUnknown;
    }
  }
  SourceFile source;
  source.file = std::move(opened.value());
  source.length = facts->size;
  source.allocated = facts->allocated;
  source.id = facts->id;
  source.modified = facts->modified;
  source.permissions = facts->permissions;
  source.name = StoredFileName(source.file.get(), path);
  return source;
}

Result<std::int64_t> SourceFileLength(const std::filesystem::path& path) {
  const auto source = OpenSourceFile(path);
  if (!source.ok()) {
    return source.error();
  }
  return source->length;
}

}  // namespace orindel
