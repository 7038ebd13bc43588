/*
 * Builds the forms that callers use on top of ConvertTextOrError, which does the conversion
 * itself. The functions that return an optional drop the error through TextOf, and encoding to
 * code page 932 also decodes its own result to prove it exact. EncodeEachCharacter takes any
 * encoder and writes an escape where it fails, so one bad character does not lose the rest.
 */
#include "base/code_page.h"

#include <cstdio>

#include "base/utf8.h"

namespace orindel {

namespace {

std::optional<std::string> TextOf(Converted converted) {
  if (!converted.ok()) {
    return std::nullopt;
  }
  return std::move(converted.value());
}

}  // namespace

std::string EncodeEachCharacter(
    std::string_view text,
    const std::function<std::optional<std::string>(std::string_view character)>& encode) {
  std::string converted;
  converted.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = Utf8CharacterLength(text);
    // Large enough for both escapes: even eight hex digits make "<U+...>" 12 characters and a
    // terminating null.
    char escape[16];
    if (length == 0) {
      // Through unsigned char, since a signed char holding 0xE9 would widen to a negative int and
      // print as FFFFFFE9 instead of E9.
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[0]));
      converted += escape;
      text.remove_prefix(1);
      continue;
    }
    const std::string_view character = text.substr(0, length);
    text.remove_prefix(length);
    if (static_cast<unsigned char>(character[0]) < 0x80) {
      converted += character;
    } else if (const std::optional<std::string> bytes = encode(character)) {
      converted += *bytes;
    } else {
      std::snprintf(escape, sizeof escape, "<U+%04X>",
                    static_cast<unsigned>(Utf8CodePoint(character)));
      converted += escape;
    }
  }
  return converted;
}

std::optional<std::string> ConvertText(const char* to, const char* from, std::string_view text) {
  return TextOf(ConvertTextOrError(to, from, text));
}

Converted EncodeCp932OrError(std::string_view utf8) {
  auto encoded = ConvertTextOrError("CP932", "UTF-8", utf8);
  if (!encoded.ok()) {
    return encoded;
  }
  // glibc's table also maps some characters one way only ("¥" to the byte of "\"); only a text
  // that comes back unchanged is what Windows would write.
  const auto decoded = DecodeCp932OrError(encoded.value());
  // Passed on as it is, so that a decoder that could not be set up is not mistaken for an
  // unrepresentable text.
  if (!decoded.ok()) {
    return decoded.error();
  }
  if (decoded.value() != utf8) {
    return std::make_error_code(std::errc::illegal_byte_sequence);
  }
  return encoded;
}

std::optional<std::string> EncodeCp932(std::string_view utf8) {
  return TextOf(EncodeCp932OrError(utf8));
}

Converted DecodeCp932OrError(std::string_view bytes) {
  return ConvertTextOrError("UTF-8", "CP932", bytes);
}

std::optional<std::string> DecodeCp932(std::string_view bytes) {
  return TextOf(DecodeCp932OrError(bytes));
}

}  // namespace orindel
