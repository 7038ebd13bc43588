// The settings file's operations on Windows.

// windows.h first: the others need its types.
#include <windows.h>
//
#include "path_text.h"
#include "settings_file.h"
#include "windows_names.h"

namespace orindel {

std::error_code RemoveLink(const Folder& folder, const std::string& name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string::npos || IsWindowsDeviceName(name)) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  // The folder's path is its final one, in the long form: no length limit applies to it. The
  // link itself is opened, never what it points at, and it is that handle, once it has shown
  // itself a reparse point, that is marked for deletion: nothing put at the name meanwhile can be
  // removed in its place.
  const std::filesystem::path path = folder.path() / PathFromUtf8(name);
  const HANDLE handle =
      ::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return {static_cast<int>(::GetLastError()), std::system_category()};
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  const bool looked =
      ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag);
  const bool link = looked && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  std::error_code error;
  if (looked && !link) {
    error = std::make_error_code(std::errc::invalid_argument);
  } else if (!link || !::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                                    sizeof disposition)) {
    error = {static_cast<int>(::GetLastError()), std::system_category()};
  }
  ::CloseHandle(handle);  // the link goes as this, the last handle to it, closes
  return error;
}

}  // namespace orindel
