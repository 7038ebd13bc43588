#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace orindel {

// The error a failed call of the C library left in errno. On Windows errno holds the C runtime's
// own numbers, which are no Windows error codes, so there it is in the generic category.
std::error_code LastError();

// The same, or `fallback` where the call failed without setting errno (a write to a stream of the
// C runtime may).
std::error_code LastErrorOr(std::errc fallback);

#ifdef _WIN32
// The error a failed Windows function left for GetLastError, in the system category.
std::error_code LastWindowsError();

// What an NTSTATUS (of CNG's functions, say) stands for among Windows' error codes, in the system
// category.
std::error_code NtStatusError(long status);
#endif

// The system's words for `error`, as UTF-8: on Windows from the system's message table, in the
// language of the user's Windows; elsewhere the C library's. Given as a phrase that can follow a
// colon in a sentence, without the line end and final full stop that Windows' texts carry.
std::string ErrorText(const std::error_code& error);

// What ErrorText makes of a system's text: blanks and line ends at the end dropped, then one
// final full stop ("." or "。"), and blanks before it.
std::string TrimmedErrorText(std::string_view text);

// The portable condition that `error` stands for, as its reason is told to the user: the
// library's own mapping of the system's codes, and on Windows also those it leaves out or maps
// elsewhere (a sharing violation is a file in use, a name that cannot be resolved a loop of
// links, a CRC error an I/O error).
std::error_condition CommonCondition(const std::error_code& error);

// Whether `error` says that the user's disk quota is used up, a reason that the portable error
// conditions have no name for.
bool IsDiskQuotaExceeded(const std::error_code& error);

}  // namespace orindel
