#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "base/code_page.h"
#include "base/console.h"
#include "base/os_error.h"
#include "base/utf8.h"

namespace orindel {
namespace {

std::FILE* StreamFile(StandardStream stream) {
  return stream == StandardStream::kOutput ? stdout : stderr;
}

// The system's handle behind a C runtime descriptor, which the runtime gives as an integer.
HANDLE SystemHandle(int fd) {
  const std::intptr_t handle = ::_get_osfhandle(fd);
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr): the CRT's intptr_t
}

// The console behind `stream`, or nothing when it goes elsewhere. _isatty alone also takes NUL
// and other character devices for a terminal; only a console has a console mode.
HANDLE ConsoleOf(StandardStream stream) {
  const int fd = ::_fileno(StreamFile(stream));
  if (fd < 0 || ::_isatty(fd) == 0) {
    return nullptr;
  }
  const HANDLE handle = SystemHandle(fd);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || ::GetConsoleMode(handle, &mode) == 0) {
    return nullptr;
  }
  return handle;
}

// UTF-8 as UTF-16, each byte that starts no character as U+FFFD.
std::u16string WideText(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = Utf8CharacterLength(text);
    if (length == 0) {
      valid += "\xef\xbf\xbd";
      text.remove_prefix(1);
    } else {
      valid += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return Utf16FromUtf8(valid).value_or(u"");
}

// What cmd's own commands write to a file or a pipe in: the console's output code page, or the
// OEM code page for a process without a console (GetConsoleOutputCP then gives 0).
UINT RedirectedCodePage() {
  const UINT console = ::GetConsoleOutputCP();
  return console != 0 ? console : ::GetOEMCP();
}

// One character in `code_page`, or nothing when the page lacks it. Only an exact mapping counts:
// no best fit ("é" as "e"), no default character.
std::optional<std::string> CharacterInCodePage(std::u16string_view character, UINT code_page) {
  char bytes[16];
  const auto convert = [&](DWORD flags, BOOL* used_default) {
    return ::WideCharToMultiByte(
        code_page, flags, reinterpret_cast<const wchar_t*>(character.data()),
        static_cast<int>(character.size()), bytes, sizeof bytes, nullptr, used_default);
  };
  BOOL used_default = FALSE;
  int length = convert(WC_NO_BEST_FIT_CHARS, &used_default);
  if (length <= 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
    // Pages such as the ISO-2022 ones take no flags, nor the default-character question.
    length = convert(0, nullptr);
  }
  if (length <= 0 || used_default) {
    return std::nullopt;
  }
  return std::string(bytes, static_cast<std::size_t>(length));
}

// The UTF-8 `text` in `code_page`, as EncodeEachCharacter writes it.
std::string TextInCodePage(std::string_view text, UINT code_page) {
  if (code_page == CP_UTF8) {
    return std::string(text);
  }
  return EncodeEachCharacter(text, [&](std::string_view character) {
    return CharacterInCodePage(Utf16FromUtf8(character).value_or(u""), code_page);
  });
}

}  // namespace

void PrepareStandardStreams() {
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

bool IsTerminal(StandardStream stream) {
  return ConsoleOf(stream) != nullptr;
}

bool EnableTerminalEscapes(StandardStream stream) {
  const HANDLE console = ConsoleOf(stream);
  DWORD mode = 0;
  if (console == nullptr || ::GetConsoleMode(console, &mode) == 0) {
    return false;
  }
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         ::SetConsoleMode(console,
                          mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

Result<void> WriteText(StandardStream stream, std::string_view text) {
  std::FILE* file = StreamFile(stream);
  const HANDLE console = ConsoleOf(stream);
  if (console == nullptr) {
    // A line ends as cmd's own commands end one in a file or a pipe.
    std::string bytes;
    for (const char c : TextInCodePage(text, RedirectedCodePage())) {
      if (c == '\n') {
        bytes += '\r';
      }
      bytes += c;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
      return LastErrorOr(std::errc::io_error);
    }
    return {};
  }
  // What went through the C runtime's stream before comes first.
  if (std::fflush(file) != 0) {
    return LastErrorOr(std::errc::io_error);
  }
  const std::u16string wide = WideText(text);
  std::u16string_view rest = wide;
  while (!rest.empty()) {
    // In pieces that old consoles take, never cutting a surrogate pair in two.
    std::size_t size = std::min<std::size_t>(rest.size(), 8192);
    if (size < rest.size() && rest[size - 1] >= 0xD800 && rest[size - 1] <= 0xDBFF) {
      --size;
    }
    DWORD written = 0;
    if (::WriteConsoleW(console, rest.data(), static_cast<DWORD>(size), &written, nullptr) == 0) {
      const std::error_code error = LastWindowsError();
      return error ? error : std::make_error_code(std::errc::io_error);
    }
    if (written == 0) {
      return std::make_error_code(std::errc::io_error);
    }
    rest.remove_prefix(std::min<std::size_t>(written, rest.size()));
  }
  return {};
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    return {argv, argv + argc};
  }
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    arguments.push_back(Utf8FromUtf16(reinterpret_cast<const char16_t*>(wide[i])));
  }
  ::LocalFree(wide);
  return arguments;
}

}  // namespace orindel
