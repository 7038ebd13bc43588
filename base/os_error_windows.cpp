#include <windows.h>

#include <cerrno>

#include "os_error.h"
#include "utf8.h"

namespace orindel {

std::error_code LastError() {
  return {errno, std::generic_category()};
}

std::error_code LastWindowsError() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

std::string ErrorText(const std::error_code& error) {
  // The library's own text of a Windows error is in the ANSI code page; the wide one is taken
  // instead and made UTF-8.
  if (error.category() != std::system_category()) {
    return TrimmedErrorText(error.message());
  }
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
      nullptr);
  if (length == 0 || buffer == nullptr) {
    return "Windows error " + std::to_string(static_cast<DWORD>(error.value()));
  }
  const std::string text =
      Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
  ::LocalFree(buffer);
  return TrimmedErrorText(text);
}

bool IsDiskQuotaExceeded(const std::error_code& error) {
  // ERROR_DISK_QUOTA_EXCEEDED, which mingw's headers lack.
  constexpr int kDiskQuotaExceeded = 1295;
  return error.category() == std::system_category() && error.value() == kDiskQuotaExceeded;
}

}  // namespace orindel
