#include <filesystem>

#include "join_files.h"
#include "path_text.h"

namespace orindel {

Result<std::vector<std::string>, std::error_code> EntryNames(const Folder& folder) {
  // The folder is held open, so that its path (the final one, taken when it was opened) leads to
  // it for as long as it is held.
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder.path(), error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(Utf8FileName(it->path()));
  }
  if (error) {
    return error;
  }
  return names;
}

}  // namespace orindel
