#include "join_script.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "code_page.h"
#include "part_plan.h"

namespace orindel {

namespace {

constexpr std::string_view kExistsText = " が存在しています。";

// Inside double quotes the command interpreter still expands "%" (before it looks at quotes).
std::string Quoted(std::string_view name) {
  std::string text = "\"";
  for (const char c : name) {
    if (c == '%') {
      text += '%';
    }
    text += c;
  }
  text += '"';
  return text;
}

// The ECHO line shows the name unquoted, where the redirection and escape characters act too.
// Every character looked at here is ASCII, and in UTF-8 an ASCII byte never stands inside
// another character, so this works on characters, not on the bytes they become in code page 932.
std::string EchoText(std::string_view name) {
  std::string text;
  for (const char c : name) {
    switch (c) {
      case '%':
        text += '%';
        break;
      case '^':
      case '&':
      case '|':
      case '<':
      case '>':
        text += '^';
        break;
      default:
        break;
    }
    text += c;
  }
  return text;
}

std::string TwoDigits(int index) {
  return {static_cast<char>('0' + index / 10), static_cast<char>('0' + index % 10)};
}

std::error_code WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return {errno, std::system_category()};
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

ScriptNameProblem CheckScriptName(std::string_view bare_name) {
  if (bare_name.empty()) {
    return ScriptNameProblem::kEmpty;
  }
  for (const char c : bare_name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || std::string_view("\"<>:|?*\\/").find(c) != std::string_view::npos) {
      return ScriptNameProblem::kForbiddenCharacter;
    }
  }
  if (!EncodeCp932(bare_name)) {
    return ScriptNameProblem::kNotInCodePage;
  }
  return ScriptNameProblem::kNone;
}

std::string JoinScriptFileName(std::string_view bare_name) {
  return std::string(bare_name) + ".bat";
}

std::string JoinScriptFirstLine(std::string_view bare_name) {
  return "IF EXIST " + Quoted(bare_name) + " GOTO ERROR";
}

std::string JoinScriptPartLine(std::string_view bare_name, int index) {
  const std::string piece = Quoted(std::string(bare_name) + "[" + TwoDigits(index) + "].bun");
  const std::string name = Quoted(bare_name);
  // The first piece becomes the file; each later one is appended to it (a COPY whose target is
  // its own first source appends in place).
  if (index == 1) {
    return "COPY /B " + piece + " " + name;
  }
  return "COPY /B " + name + "+" + piece + " " + name;
}

std::vector<std::string> JoinScriptClosingLines(std::string_view bare_name) {
  // "GOTO END" reaches ":End": the command interpreter matches labels without regard to case.
  return {"GOTO END", ":ERROR", "ECHO " + EchoText(bare_name) + std::string(kExistsText), ":End"};
}

std::optional<std::string> JoinScriptBytes(std::string_view bare_name, int count) {
  if (CheckScriptName(bare_name) != ScriptNameProblem::kNone || !IsValidPartCount(count)) {
    return std::nullopt;
  }
  std::vector<std::string> lines{JoinScriptFirstLine(bare_name)};
  for (int index = 1; index <= count; ++index) {
    lines.push_back(JoinScriptPartLine(bare_name, index));
  }
  for (auto& line : JoinScriptClosingLines(bare_name)) {
    lines.push_back(std::move(line));
  }
  std::string bytes;
  for (const auto& line : lines) {
    const auto encoded = EncodeCp932(line);
    if (!encoded) {
      return std::nullopt;
    }
    bytes += *encoded;
    bytes += "\r\n";
  }
  return bytes;
}

JoinScriptWriter::~JoinScriptWriter() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

std::error_code JoinScriptWriter::Create(const std::filesystem::path& path, std::string bare_name) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  bare_name_ = std::move(bare_name);
  // Whatever stands at the path goes first, and the script is made with O_EXCL and O_NOFOLLOW, so
  // it is always a new file and never written through a link someone left there.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return {errno, std::system_category()};
  }
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    return {errno, std::system_category()};
  }
  return WriteLine(JoinScriptFirstLine(bare_name_));
}

std::error_code JoinScriptWriter::WritePartLine(int index) {
  return WriteLine(JoinScriptPartLine(bare_name_, index));
}

std::error_code JoinScriptWriter::WriteClosingLines() {
  for (const auto& line : JoinScriptClosingLines(bare_name_)) {
    if (auto error = WriteLine(line)) {
      return error;
    }
  }
  return {};
}

std::error_code JoinScriptWriter::Close() {
  if (fd_ < 0) {
    return {};
  }
  const int result = ::close(fd_);
  fd_ = -1;
  if (result != 0) {
    return {errno, std::system_category()};
  }
  return {};
}

std::error_code JoinScriptWriter::WriteLine(std::string_view utf8_line) {
  if (fd_ < 0) {
    return std::make_error_code(std::errc::bad_file_descriptor);
  }
  auto encoded = EncodeCp932(utf8_line);
  if (!encoded) {
    return std::make_error_code(std::errc::illegal_byte_sequence);
  }
  *encoded += "\r\n";
  return WriteAll(fd_, *encoded);
}

std::optional<JoinScriptContents> ParseJoinScript(std::string_view bytes) {
  const auto text = DecodeCp932(bytes);
  if (!text) {
    return std::nullopt;
  }
  std::vector<std::string_view> lines;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 2);
  }
  constexpr std::string_view kHead = "IF EXIST \"";
  constexpr std::string_view kTail = "\" GOTO ERROR";
  if (lines.empty() || !lines[0].starts_with(kHead) || !lines[0].ends_with(kTail) ||
      lines[0].size() < kHead.size() + kTail.size()) {
    return std::nullopt;
  }
  const std::string_view quoted =
      lines[0].substr(kHead.size(), lines[0].size() - kHead.size() - kTail.size());
  std::string name;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    name += quoted[i];
    if (quoted[i] == '%' && i + 1 < quoted.size() && quoted[i + 1] == '%') {
      ++i;
    }
  }
  // Only a script exactly as Orindel writes it for this name counts: anything else may do
  // something other than join the pieces it seems to list.
  const int count = static_cast<int>(lines.size()) - 5;
  const auto expected = JoinScriptBytes(name, count);
  if (!expected || *expected != bytes) {
    return std::nullopt;
  }
  JoinScriptContents contents{name, {}};
  for (int index = 1; index <= count; ++index) {
    contents.pieces.push_back(PartFileName(name, index));
  }
  return contents;
}

}  // namespace orindel
