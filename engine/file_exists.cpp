#include "file_exists.h"

namespace orindel {

bool FileExists(const Folder& folder, const std::string& name) {
  FileHandle file;
  FileFacts facts;
  return !OpenForReading(folder, name, true, file) && !FactsOf(file.get(), facts) &&
         facts.kind != EntryKind::kFolder;
}

}  // namespace orindel
