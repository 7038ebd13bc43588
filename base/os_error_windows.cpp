/*
 * Turns the error numbers met on Windows (errno, GetLastError, NTSTATUS) into std::error_code, and
 * those codes into text and portable conditions. The category keeps the numberings apart: errno
 * goes into the generic one, the other two into the system one. The functions that read a code
 * look at its category first and take only system codes for Windows errors.
 */
#include <windows.h>

#include <cerrno>

#include "base/os_error.h"
#include "base/utf8.h"

namespace orindel {

std::error_code LastError() {
  return {errno, std::generic_category()};
}

std::error_code LastWindowsError() {
  // To be called straight after the failed function, since other Windows calls may overwrite the
  // thread's last error.
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

std::error_code NtStatusError(long status) {
  using StatusToError = ULONG(WINAPI*)(LONG);
  // Looked up on the first call and kept; where the function is not found, each status becomes
  // ERROR_GEN_FAILURE.
  static const auto convert = reinterpret_cast<StatusToError>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlNtStatusToDosError")));
  const DWORD code = convert != nullptr ? convert(status) : ERROR_GEN_FAILURE;
  return {static_cast<int>(code), std::system_category()};
}

std::string ErrorText(const std::error_code& error) {
  // The library's own text of a Windows error is in the ANSI code page; the wide one is taken
  // instead and made UTF-8.
  if (error.category() != std::system_category()) {
    return TrimmedErrorText(error.message());
  }
  // FormatMessageW allocates the text itself and stores its address here, hence the cast of
  // &buffer and the LocalFree once the text is copied. Inserts such as %1 stay in the text, as no
  // arguments are given for them.
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
      nullptr);
  if (length == 0 || buffer == nullptr) {
    // As a DWORD, a code with the top bit set prints unsigned: 0x80004005 gives 2147500037, not
    // -2147467259.
    return "Windows error " + std::to_string(static_cast<DWORD>(error.value()));
  }
  const std::string text =
      Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
  ::LocalFree(buffer);
  return TrimmedErrorText(text);
}

std::error_condition CommonCondition(const std::error_code& error) {
  // The same number differs by category: 5 is ERROR_ACCESS_DENIED here but EIO in the generic one,
  // which must not reach this table.
  if (error.category() == std::system_category()) {
    switch (static_cast<DWORD>(error.value())) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_DRIVE:
      case ERROR_BAD_NETPATH:
        return std::errc::no_such_file_or_directory;
      case ERROR_ACCESS_DENIED:
        return std::errc::permission_denied;
      case ERROR_DIRECTORY:  // "the directory name is invalid": a file where a folder is named
        return std::errc::not_a_directory;
      case ERROR_CANT_RESOLVE_FILENAME:
        return std::errc::too_many_symbolic_link_levels;
      case ERROR_FILENAME_EXCED_RANGE:
        return std::errc::filename_too_long;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
        return std::errc::no_space_on_device;
      case ERROR_WRITE_PROTECT:
        return std::errc::read_only_file_system;
      case ERROR_CRC:
      case ERROR_IO_DEVICE:
      case ERROR_SECTOR_NOT_FOUND:
      case ERROR_READ_FAULT:
      case ERROR_WRITE_FAULT:
        return std::errc::io_error;
      case ERROR_FILE_EXISTS:
      case ERROR_ALREADY_EXISTS:
        return std::errc::file_exists;
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION:
      case ERROR_BUSY:
        return std::errc::device_or_resource_busy;
      default:
        break;
    }
  }
  return error.default_error_condition();
}

bool IsDiskQuotaExceeded(const std::error_code& error) {
  // ERROR_DISK_QUOTA_EXCEEDED, which mingw's headers lack.
  constexpr int kDiskQuotaExceeded = 1295;
  return error.category() == std::system_category() && error.value() == kDiskQuotaExceeded;
}

}  // namespace orindel
