#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "join_files.h"

namespace orindel {

Result<std::vector<std::string>, std::error_code> EntryNames(const Folder& folder) {
  // The folder is held by a descriptor that may only name entries; one that reads it is opened
  // through it, so that the same folder is listed whatever its path now leads to.
  const int fd =
      ::openat(static_cast<int>(folder.handle()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return std::error_code(errno, std::system_category());
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const std::error_code error(errno, std::system_category());
    ::close(fd);
    return error;
  }
  std::vector<std::string> names;
  std::error_code error;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) {
        error.assign(errno, std::system_category());
      }
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  ::closedir(dir);
  if (error) {
    return error;
  }
  return names;
}

}  // namespace orindel
