#include <unistd.h>

#include <cerrno>

#include "os_error.h"

namespace orindel {

std::error_code LastError() {
  return {errno, std::system_category()};
}

std::string ErrorText(const std::error_code& error) {
  return TrimmedErrorText(error.message());
}

bool IsDiskQuotaExceeded(const std::error_code& error) {
  return error.value() == EDQUOT && (error.category() == std::system_category() ||
                                     error.category() == std::generic_category());
}

std::error_code WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return LastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace orindel
