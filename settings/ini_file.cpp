#include "ini_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ini_text.h"
#include "os_error.h"

namespace orindel::settings {

namespace {

// The file's first bytes, at most kLargestSettingsFile of them; nothing when it cannot be read.
std::optional<std::string> ReadHead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes(kLargestSettingsFile, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      if (got < 0) {
        ::close(fd);
        return std::nullopt;
      }
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(filled);
  return bytes;
}

// Cuts a name to its first 128 characters, as the fixed-size name fields of the write do.
std::string FieldName(std::string name) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && ++characters > 128) {
      name.resize(i);
      break;
    }
  }
  return name;
}

}  // namespace

std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& path) {
  const auto bytes = ReadHead(path);
  return bytes ? ReadProfileValue(*bytes, section, key) : std::string();
}

void WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& path) {
  const auto old = ReadHead(path);
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && !old) {
    return;  // there, but not a file that can be read: leave it alone
  }
  const auto bytes = WriteProfileValue(old.value_or(""), FieldName(section), FieldName(key), value);
  if (!bytes) {
    return;
  }
  const std::filesystem::path target(path);
  std::string temporary =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  const mode_t mode = exists ? (info.st_mode & 07777) : 0644;
  const bool written = ::fchmod(fd, mode) == 0 && !WriteAll(fd, *bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
  }
}

}  // namespace orindel::settings
