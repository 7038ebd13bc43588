#include <unistd.h>

#include <cstdio>

#include "console.h"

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

bool WriteText(StandardStream stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), StreamFile(stream)) == text.size();
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return {argv, argv + argc};
}

}  // namespace orindel
