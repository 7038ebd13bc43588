// windows.h first: the others need its types.
#include <windows.h>
//
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "base/path_text.h"
#include "base/program_folder.h"

namespace orindel {

std::string ProgramFolder() {
  // A program unpacked deep down a folder tree has a path beyond MAX_PATH: the buffer grows
  // until the whole path fits, up to the longest path Windows has.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD capacity = static_cast<DWORD>(buffer.size());
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), capacity);
    if (length == 0) {
      return {};
    }
    if (length < capacity) {
      buffer.resize(length);
      break;
    }
    // A path that filled the buffer may have been cut short.
    if (buffer.size() >= 65536) {
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
  return Utf8FromPath(std::filesystem::path(buffer).parent_path());
}

namespace {

// The folder the system names `id`; empty when it names none.
std::filesystem::path KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR known = nullptr;
  const HRESULT found = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &known);
  std::filesystem::path folder;
  if (SUCCEEDED(found) && known != nullptr && known[0] != L'\0') {
    folder = known;
  }
  ::CoTaskMemFree(known);
  return folder;
}

}  // namespace

std::string UserSettingsFolder() {
  // The folder the system names, not %APPDATA%: the variable is only a copy of it, which any
  // parent process may have changed.
  const std::filesystem::path roaming = KnownFolder(FOLDERID_RoamingAppData);
  return roaming.empty() ? std::string() : Utf8FromPath(roaming / L"Orindel");
}

std::string UserDocumentsFolder() {
  return Utf8FromPath(KnownFolder(FOLDERID_Documents));
}

Result<void> MakeUserFolder(const std::string& path) {
  const std::filesystem::path target = PathFromUtf8(path).lexically_normal();
  if (!target.is_absolute()) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  // One folder at a time from the drive down; each new one takes its parent's access list, which
  // for the user's profile is the user's own.
  std::filesystem::path made;
  for (const auto& part : target) {
    if (part.empty()) {
      continue;
    }
    made /= part;
    if (made == made.root_path() || made == made.root_name()) {
      continue;
    }
    if (::CreateDirectoryW(made.c_str(), nullptr)) {
      continue;
    }
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(made.c_str());
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      continue;
    }
    if (error == ERROR_ALREADY_EXISTS) {
      return std::make_error_code(std::errc::not_a_directory);
    }
    return std::error_code(static_cast<int>(error), std::system_category());
  }
  return {};
}

}  // namespace orindel
