#include "source_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors.h"

namespace orindel {

std::error_code OpenSourceFile(const std::filesystem::path& path, SourceFile& source) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return {errno, std::system_category()};
  }
  struct stat info {};
  std::error_code error;
  if (::fstat(fd, &info) != 0) {
    error = {errno, std::system_category()};
  } else if (S_ISDIR(info.st_mode)) {
    error = std::make_error_code(std::errc::is_a_directory);
  } else if (!S_ISREG(info.st_mode)) {
    error = EngineErrc::kNotARegularFile;
  } else if (info.st_size == 0) {
    // The files of /proc and /sys say they are empty and yet hold bytes: their length is made up
    // as they are read, so no plan can be made for them. A file that is truly empty reads none.
    char byte = 0;
    const ssize_t got = ::pread(fd, &byte, 1, 0);
    if (got > 0) {
      error = EngineErrc::kSizeUnknown;
    } else if (got < 0) {
      error = {errno, std::system_category()};
    }
  }
  if (error) {
    ::close(fd);
    return error;
  }
  source = {fd, info.st_size, static_cast<std::int64_t>(info.st_blocks) * 512};
  return {};
}

std::error_code SourceFileLength(const std::filesystem::path& path, std::int64_t& length) {
  SourceFile source;
  if (auto error = OpenSourceFile(path, source)) {
    return error;
  }
  ::close(source.fd);
  length = source.length;
  return {};
}

}  // namespace orindel
