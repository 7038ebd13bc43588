#include <windows.h>

#include <filesystem>
#include <string>

#include "path_text.h"
#include "program_folder.h"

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

}  // namespace orindel
