#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "code_page.h"
#include "console.h"
#include "os_error.h"
#include "utf8.h"

namespace orindel {
namespace {

std::FILE* StreamFile(StandardStream stream) {
  return stream == StandardStream::kOutput ? stdout : stderr;
}

// The encoding of the user's terminal, as the locale names it; empty where the text stays UTF-8.
std::string& TerminalEncoding() {
  static std::string encoding;
  return encoding;
}

// The UTF-8 `text` in `encoding`. A character it lacks is written "<U+XXXX>", as the messages name
// a character, and a byte that starts no UTF-8 character "\xNN", as they show it: a line is never
// cut short for what the terminal cannot show.
std::string TextInEncoding(std::string_view text, const std::string& encoding) {
  std::string converted;
  converted.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = Utf8CharacterLength(text);
    char escape[16];
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[0]));
      converted += escape;
      text.remove_prefix(1);
      continue;
    }
    const std::string_view character = text.substr(0, length);
    text.remove_prefix(length);
    if (static_cast<unsigned char>(character[0]) < 0x80) {
      converted += character;  // ASCII stays itself, the backslash of Shift_JIS among it
      continue;
    }
    if (const auto bytes = ConvertText(encoding.c_str(), "UTF-8", character)) {
      converted += *bytes;
    } else {
      std::snprintf(escape, sizeof escape, "<U+%04X>",
                    static_cast<unsigned>(Utf8CodePoint(character)));
      converted += escape;
    }
  }
  return converted;
}

}  // namespace

void PrepareStandardStreams() {
  // The user's locale says what the terminal shows its bytes in (EUC-JP, Shift_JIS). Only long
  // enough to read that: the program's other texts stay the C locale's. The C locale itself says
  // nothing of the terminal, and UTF-8 needs no conversion: both keep the UTF-8 bytes.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const std::string encoding = ::nl_langinfo(CODESET);
    if (encoding != "UTF-8" && encoding != "ANSI_X3.4-1968") {
      TerminalEncoding() = encoding;
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

bool IsTerminal(StandardStream stream) {
  return ::isatty(::fileno(StreamFile(stream))) == 1;
}

bool EnableTerminalEscapes(StandardStream /*stream*/) {
  return true;
}

Result<void> WriteText(StandardStream stream, std::string_view text) {
  std::string converted;
  if (!TerminalEncoding().empty()) {
    converted = TextInEncoding(text, TerminalEncoding());
    text = converted;
  }
  if (std::fwrite(text.data(), 1, text.size(), StreamFile(stream)) != text.size()) {
    return LastErrorOr(std::errc::io_error);
  }
  return {};
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return {argv, argv + argc};
}

}  // namespace orindel
