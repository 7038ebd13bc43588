#pragma once

#include <cstddef>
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

}  // namespace orindel
