/*
 * Measures, decodes and converts UTF-8, with Utf8CharacterLength as the one judge of what is well
 * formed. IsValidUtf8 and Utf16FromUtf8 measure the character at the front, remove it and go on,
 * giving up at the first length of 0. Utf8CodePoint checks nothing, so text has to be measured
 * before it gets there. The way back from UTF-16 has no failure result, because it replaces what
 * it cannot pair.
 */
#include "base/utf8.h"

namespace orindel {

std::size_t Utf8CharacterLength(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  // The second byte's range also rules out overlong forms, surrogates and code points beyond
  // U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After 0xE0, a second byte below 0xA0 would spell a code point under U+0800; after 0xED, one
    // above 0x9F would spell a surrogate.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // After 0xF0, a second byte below 0x90 would spell a code point under U+10000; after 0xF4, one
    // above 0x8F would pass U+10FFFF.
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    // Continuation bytes end here, as do 0xC0 and 0xC1, which could begin only overlong forms, and
    // 0xF5 to 0xFF.
    return 0;
  }
  // The size is tested first, so that a character cut short is not read past its end.
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) {
      return 0;
    }
  }
  return length;
}

// `character` must not be empty, as its first byte is read unconditionally.
char32_t Utf8CodePoint(std::string_view character) {
  char32_t code = static_cast<unsigned char>(character[0]);
  if (character.size() > 1) {
    // Drops the length bits of the lead byte. For E8 A1 A8 the mask is 0xFF >> 4 = 0x0F, leaving
    // 8; the loop then makes 0x221 and 0x8868, which is 表.
    code &= 0xFFu >> (character.size() + 1);
    for (std::size_t i = 1; i < character.size(); ++i) {
      code = (code << 6) | (static_cast<unsigned char>(character[i]) & 0x3Fu);
    }
  }
  return code;
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = Utf8CharacterLength(text);
    if (length == 0) {
      return false;
    }
    text.remove_prefix(length);
  }
  return true;
}

namespace {

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::optional<std::u16string> Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Enough for the whole result: no character takes more UTF-16 units than it has UTF-8 bytes.
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = Utf8CharacterLength(text);
    if (length == 0) {
      return std::nullopt;
    }
    const char32_t code = Utf8CodePoint(text.substr(0, length));
    if (code < 0x10000) {
      out += static_cast<char16_t>(code);
    } else {
      // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower ten,
      // 0x200, give 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
    text.remove_prefix(length);
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  // Only a starting size, since one unit can become three bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      AppendUtf8(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00),
                 out);
      // The low half is used up; visited again, it would count as a lone surrogate and add a
      // U+FFFD.
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendUtf8(0xFFFD, out);
    } else {
      AppendUtf8(unit, out);
    }
  }
  return out;
}

}  // namespace orindel
