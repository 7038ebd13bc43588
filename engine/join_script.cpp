#include "engine/join_script.h"

#include "base/code_page.h"
#include "base/windows_names.h"
#include "engine/part_plan.h"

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

}  // namespace

Result<void, ScriptNameError> CheckScriptName(std::string_view bare_name) {
  if (bare_name.empty()) {
    return ScriptNameError{ScriptNameProblem::kEmpty, {}};
  }
  for (const char c : bare_name) {
    if (IsForbiddenInWindowsNames(c)) {
      return ScriptNameError{ScriptNameProblem::kForbiddenCharacter, {}};
    }
  }
  if (const Converted encoded = EncodeCp932OrError(bare_name); !encoded.ok()) {
    if (encoded.error() == std::errc::illegal_byte_sequence) {
      return ScriptNameError{ScriptNameProblem::kNotInCodePage, {}};
    }
    // No name at all could be checked: saying that this one holds a character the code page
    // lacks would blame the user's name for the system's failure.
    return ScriptNameError{ScriptNameProblem::kCodePageUnavailable, encoded.error()};
  }
  if (IsWindowsDeviceName(bare_name)) {
    return ScriptNameError{ScriptNameProblem::kDeviceName, {}};
  }
  if (bare_name.back() == '.' || bare_name.back() == ' ') {
    return ScriptNameError{ScriptNameProblem::kTrailingDotOrSpace, {}};
  }
  return {};
}

std::string JoinScriptFileName(std::string_view bare_name) {
  return std::string(bare_name) + ".bat";
}

std::string JoinScriptDraftName(std::string_view bare_name) {
  return JoinScriptFileName(bare_name) + ".tmp";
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

Result<std::string> JoinScriptBytes(std::string_view bare_name, int count) {
  if (auto checked = CheckScriptName(bare_name); !checked.ok()) {
    const std::error_code reason = checked.error().code_page_error;
    return reason ? reason : std::make_error_code(std::errc::invalid_argument);
  }
  if (!IsValidPartCount(count)) {
    return std::make_error_code(std::errc::invalid_argument);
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
    const Converted encoded = EncodeCp932OrError(line);
    if (!encoded.ok()) {
      return encoded.error();
    }
    bytes += encoded.value();
    bytes += "\r\n";
  }
  return bytes;
}

std::size_t JoinScriptSizeLimit(std::size_t longest_name) {
  // Counted in UTF-8, which needs no conversion that could fail to be set up: every line of the
  // longest script is ASCII but the closing text, which takes fewer bytes in code page 932.
  const std::string name(longest_name, '%');
  std::size_t size = JoinScriptFirstLine(name).size() + 2;
  for (int index = 1; index <= kMaxPartCount; ++index) {
    size += JoinScriptPartLine(name, index).size() + 2;
  }
  for (const std::string& line : JoinScriptClosingLines(name)) {
    size += line.size() + 2;
  }
  return size;
}

bool IsJoinScriptOf(std::string_view bytes, std::string_view bare_name) {
  const auto contents = ParseJoinScript(bytes);
  if (contents) {
    return contents->name == bare_name;
  }
  // The first line and whole piece lines only, in order: a prefix of the longest script that
  // ends at a line end before the closing lines.
  const auto longest = JoinScriptBytes(bare_name, kMaxPartCount);
  if (!longest.ok() || bytes.empty() || !longest->starts_with(bytes) || !bytes.ends_with("\r\n")) {
    return false;
  }
  const std::size_t closing = longest->find("\r\nGOTO END\r\n") + 2;
  return bytes.size() <= closing;
}

bool IsJoinScriptDraftOf(std::string_view bytes, std::string_view bare_name) {
  for (int count = kMinPartCount; count <= kMaxPartCount; ++count) {
    const auto whole = JoinScriptBytes(bare_name, count);
    if (whole.ok() && whole->starts_with(bytes)) {
      return true;
    }
  }
  return false;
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
  if (!expected.ok() || expected.value() != bytes) {
    return std::nullopt;
  }
  JoinScriptContents contents{name, {}};
  for (int index = 1; index <= count; ++index) {
    contents.pieces.push_back(PartFileName(name, index));
  }
  return contents;
}

}  // namespace orindel
