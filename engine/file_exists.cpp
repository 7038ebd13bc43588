#include "file_exists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orindel {

bool FileExists(const std::string& path) {
  std::string name = path;
  if (!name.empty() && name.back() == '/') {
    name.pop_back();
  }
  if (name.empty()) {
    return false;
  }
  // Non-blocking, so that a FIFO with no writer does not hang the caller.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    return false;
  }
  struct stat info {};
  const bool readable = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  ::close(fd);
  return readable;
}

}  // namespace orindel
