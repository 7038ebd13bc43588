// The settings file's operations on Linux.

#include "settings_file.h"

namespace orindel {

std::error_code RemoveLink(const Folder& folder, const std::string& name) {
  const auto facts = EntryFacts(folder, name);
  if (!facts) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (facts->kind != EntryKind::kLink) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  // Removing a name never follows it, and a link to a folder is removed as any other link.
  return RemoveEntry(folder, name);
}

}  // namespace orindel
