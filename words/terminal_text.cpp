/*
 * Makes text fit to print on a terminal by walking it one UTF-8 character at a time and spelling
 * out control characters and broken bytes; QuotedPath does so for paths.
 */
#include "words/terminal_text.h"

#include <cstdio>

#include "base/path_text.h"
#include "base/utf8.h"

namespace orindel::words {

bool IsControl(std::string_view character) {
  const char32_t code = Utf8CodePoint(character);
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

std::string TerminalText(std::string_view text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8CharacterLength(text.substr(at));
    // A byte that starts no character is taken alone, so the walk moves on and picks up at the
    // next byte.
    const std::string_view character = text.substr(at, length == 0 ? 1 : length);
    if (length != 0 && !IsControl(character)) {
      shown += character;
    } else if (character == "\t") {
      shown += "\\t";
    } else if (character == "\n") {
      shown += "\\n";
    } else if (character == "\r") {
      shown += "\\r";
    } else {
      // Escapes bytes, not code points: U+009B shows as "\xC2\x9B".
      for (const char c : character) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        shown += escaped;
      }
    }
    at += character.size();
  }
  return shown;
}

std::string QuotedPath(const std::filesystem::path& path) {
  return "'" + TerminalText(Utf8FromPath(path)) + "'";
}

}  // namespace orindel::words
