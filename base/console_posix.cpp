/*
 * Passes text and arguments on as the bytes they are, with no conversion and no check that they
 * are UTF-8.
 */
#include <unistd.h>

#include <cstdio>

#include "console.h"
#include "os_error.h"

namespace orindel {
namespace {

std::FILE* StreamFile(StandardStream stream) {
  return stream == StandardStream::kOutput ? stdout : stderr;
}

}  // namespace

void PrepareStandardStreams() {}

bool IsTerminal(StandardStream stream) {
  return ::isatty(::fileno(StreamFile(stream))) == 1;
}

bool EnableTerminalEscapes(StandardStream /*stream*/) {
  return true;
}

Result<void> WriteText(StandardStream stream, std::string_view text) {
  // A short count is the only sign of failure; empty text writes 0 of 0 and succeeds.
  if (std::fwrite(text.data(), 1, text.size(), StreamFile(stream)) != text.size()) {
    return LastErrorOr(std::errc::io_error);
  }
  return {};
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return {argv, argv + argc};
}

}  // namespace orindel
