#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "base/code_page.h"
#include "base/console.h"
#include "base/os_error.h"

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
    converted = EncodeEachCharacter(text, [](std::string_view character) {
      return ConvertText(TerminalEncoding().c_str(), "UTF-8", character);
    });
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
