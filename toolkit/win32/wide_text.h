#pragma once

#include <string>
#include <string_view>

// Between the program's UTF-8 and the UTF-16 of Windows' wide functions. On Windows wchar_t is a
// UTF-16 unit, so these only change the unit type of base's conversions.
namespace orindel::win32 {

// Text that is not valid UTF-8 gives the empty text: nothing reaches a window half converted.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace orindel::win32
