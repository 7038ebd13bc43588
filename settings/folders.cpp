#include "folders.h"

#include "file_system.h"

namespace orindel::settings {

std::string WithTrailingSeparator(std::string path) {
  while (!path.empty() && path.back() == ' ') {
    path.pop_back();
  }
  if (path.empty() || path.back() != kSeparator) {
    path += kSeparator;
  }
  return path;
}

bool FolderExists(std::string path) {
  // Listing it is the test: a folder that exists but may not be listed is no use as a start
  // folder for the choosers.
  return CanListFolder(PathFromUtf8(WithTrailingSeparator(std::move(path))));
}

std::string FolderOfPath(std::string path) {
  const auto last = path.rfind(kSeparator);
  if (last == std::string::npos) {
    return {};
  }
  path.resize(last + 1);
  if (path.size() > PathRootLength(path)) {
    path.pop_back();
  }
  return path;
}

}  // namespace orindel::settings
