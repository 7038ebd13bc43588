#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/path_text.h"
#include "base/program_folder.h"

namespace orindel {

std::string ProgramFolder() {
  // The kernel's own link to the file the process runs, whatever folder it was started from
  // and whatever name it was started by.
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : Utf8FromPath(program.parent_path());
}

namespace {

// An environment variable that holds an absolute path, or nothing.
std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

std::string UserDocumentsFolder() {
  std::string home = AbsoluteFromEnvironment("HOME");
  if (home.empty()) {
    // A session without HOME (a service, a bare `env -i`) still has its user's home.
    if (const passwd* user = ::getpwuid(::getuid());
        user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
      home = user->pw_dir;
    }
  }
  return home;
}

std::string UserSettingsFolder() {
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
  std::filesystem::path config(AbsoluteFromEnvironment("XDG_CONFIG_HOME"));
  if (config.empty()) {
    const std::string home = UserDocumentsFolder();
    if (home.empty()) {
      return {};
    }
    config = std::filesystem::path(home) / ".config";
  }
  return Utf8FromPath((config / "orindel").lexically_normal());
}

Result<void> MakeUserFolder(const std::string& path) {
  const std::filesystem::path target = std::filesystem::path(path).lexically_normal();
  if (!target.is_absolute()) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  // One folder at a time from the root down, each made 0700 (the base directory rules ask that
  // of a folder they make), whatever the file-creation mask; what already stands is kept as it is.
  std::filesystem::path made;
  for (const auto& part : target) {
    if (part.empty()) {
      continue;  // the empty name after a trailing separator
    }
    made /= part;
    if (::mkdir(made.c_str(), 0700) == 0) {
      if (::chmod(made.c_str(), 0700) != 0) {
        return std::error_code(errno, std::system_category());
      }
      continue;
    }
    const int error = errno;
    struct stat info {};
    // A link to a folder counts as the folder: ~/.config is often one.
    if (error == EEXIST && ::stat(made.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      continue;
    }
    return error == EEXIST ? std::make_error_code(std::errc::not_a_directory)
                           : std::error_code(error, std::system_category());
  }
  return {};
}

}  // namespace orindel
