#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 as the program reads it everywhere: strictly, so that a byte sequence counts as a
// character only when it is well formed (no stray continuation byte, overlong form, surrogate or
// code point beyond U+10FFFF).
namespace orindel {

// Length of the well-formed character at the start of `text`, 1 to 4; 0 when none starts there.
std::size_t Utf8CharacterLength(std::string_view text);

// The code point of `character`, one well-formed character as Utf8CharacterLength measures it.
char32_t Utf8CodePoint(std::string_view character);

bool IsValidUtf8(std::string_view text);

// UTF-8 to UTF-16, the text of Windows' wide functions; nothing when `text` is not valid UTF-8.
std::optional<std::u16string> Utf16FromUtf8(std::string_view text);

// UTF-16 to UTF-8. A surrogate without its partner, which a Windows file name can hold, becomes
// U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace orindel
