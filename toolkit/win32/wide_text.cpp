/*
 * Copies text unit by unit between wchar_t and char16_t strings, around base's conversions.
 */
#include "toolkit/win32/wide_text.h"

#include "base/utf8.h"

namespace orindel::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t is a UTF-16 unit on Windows");

std::wstring WideFromUtf8(std::string_view text) {
  const auto wide = Utf16FromUtf8(text);
  if (!wide) {
    // Empty input gives the same result, so a caller cannot tell the two apart.
    return {};
  }
  return std::wstring(wide->begin(), wide->end());
}

std::string Utf8FromWide(std::wstring_view text) {
  return Utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

}  // namespace orindel::win32
