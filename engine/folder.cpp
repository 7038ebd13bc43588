#include "folder.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include "errors.h"
#include "os_error.h"

namespace orindel {

std::error_code OpenFolder(const std::filesystem::path& path, UniqueFd& folder) {
  // O_PATH needs no right to list the folder, only to pass through it: a folder that may be
  // written but not read is still a save folder.
  folder.reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    return LastError();
  }
  return {};
}

std::optional<struct stat> StatEntry(int folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return info;
}

std::size_t LongestNameIn(int folder) {
  const long longest = ::fpathconf(folder, _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

std::error_code ReadSmallFile(int folder, const std::string& name, std::size_t limit,
                              bool follow_links, std::string& bytes) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow_links ? 0 : O_NOFOLLOW);
  const UniqueFd fd(::openat(folder, name.c_str(), flags));
  if (!fd) {
    return errno == ELOOP && !follow_links ? std::make_error_code(std::errc::too_many_links)
                                           : LastError();
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    return LastError();
  }
  if (S_ISDIR(info.st_mode)) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  if (!S_ISREG(info.st_mode)) {
    return EngineErrc::kNotARegularFile;
  }
  if (static_cast<std::size_t>(info.st_size) > limit) {
    return std::make_error_code(std::errc::file_too_large);
  }
  // One byte more than it holds is asked for, so that a file that grew since is caught.
  bytes.assign(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t read =
        ::pread(fd.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (read < 0) {
      if (errno == EINTR) {
        continue;
      }
      return LastError();
    }
    if (read == 0) {
      break;
    }
    got += static_cast<std::size_t>(read);
  }
  if (got > limit) {
    return std::make_error_code(std::errc::file_too_large);
  }
  bytes.resize(got);
  return {};
}

std::error_code RenameNoReplace(int folder, const std::string& from, const std::string& to) {
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
    return LastError();
  }
  // File systems without RENAME_NOREPLACE: a hard link fails just as well when the name is taken.
  if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
    ::unlinkat(folder, from.c_str(), 0);
    return {};
  }
  if (errno == EEXIST) {
    return LastError();
  }
  // Nor hard links (FAT): the name is looked at first, which leaves a moment in which a file
  // made there by someone else could be replaced.
  if (StatEntry(folder, to)) {
    return std::make_error_code(std::errc::file_exists);
  }
  if (::renameat(folder, from.c_str(), folder, to.c_str()) != 0) {
    return LastError();
  }
  return {};
}

void SyncFolder(int folder) {
  const UniqueFd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) {
    ::fsync(fd.get());
  }
}

}  // namespace orindel
