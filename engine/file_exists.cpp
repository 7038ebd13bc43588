/*
 * Opens the entry and asks the handle for its kind, so an unreadable file counts as absent.
 */
#include "engine/file_exists.h"

namespace orindel {

bool FileExists(const Folder& folder, const std::string& name) {
  const auto file = OpenForReading(folder, name, Links::kFollow);
  if (!file.ok()) {
    return false;
  }
  const auto facts = FactsOf(file->get());
  return facts.ok() && facts->kind != EntryKind::kFolder;
}

}  // namespace orindel
