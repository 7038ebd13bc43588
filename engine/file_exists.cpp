#include "file_exists.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "unique_fd.h"

namespace orindel {

bool FileExists(int folder, const std::string& name) {
  // Non-blocking, so that a FIFO with no writer does not hang the caller.
  const UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  return fd && ::fstat(fd.get(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace orindel
