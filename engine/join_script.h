#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace orindel {

// The join script rebuilds the source in the save folder with COPY /B:
//   IF EXIST "NAME" GOTO ERROR
//   COPY /B "NAME[01].bun" "NAME"
//   COPY /B "NAME"+"NAME[ii].bun" "NAME"      one line for each piece from 2 on
//   GOTO END
//   :ERROR
//   ECHO NAME が存在しています。
//   :End
// in code page 932, each line ended by CR LF. Names come from the user's disk, so they are escaped
// for the command interpreter ("%" doubled everywhere; "^ & | < >" preceded by "^" in the unquoted
// ECHO line). Escaping works on characters, before encoding, never on bytes.

enum class ScriptNameProblem {
  kNone,
  kEmpty,
  kForbiddenCharacter,  // a character that Windows does not allow in a file name
  kNotInCodePage,       // a character that code page 932 cannot hold exactly (or not UTF-8)
};

// Whether a script can name the source and its pieces; anything but kNone means it cannot.
ScriptNameProblem CheckScriptName(std::string_view bare_name);

// "report.pdf" gives "report.pdf.bat".
std::string JoinScriptFileName(std::string_view bare_name);

// The script's lines in UTF-8, escaped, without line ends.
std::string JoinScriptFirstLine(std::string_view bare_name);
std::string JoinScriptPartLine(std::string_view bare_name, int index);
std::vector<std::string> JoinScriptClosingLines(std::string_view bare_name);

// The whole script for `count` pieces as it lands on disk (code page 932, CR LF); nothing when the
// name cannot be written (CheckScriptName).
std::optional<std::string> JoinScriptBytes(std::string_view bare_name, int count);

// Writes a script line by line while a split runs: each line reaches the file as soon as it is
// written, so a run that ends early leaves the lines of the pieces it finished.
class JoinScriptWriter {
 public:
  JoinScriptWriter() = default;
  JoinScriptWriter(const JoinScriptWriter&) = delete;
  JoinScriptWriter& operator=(const JoinScriptWriter&) = delete;
  ~JoinScriptWriter();

  // Removes what stands at `path` (a link is removed, never followed), creates the script anew and
  // writes its first line. The name must pass CheckScriptName.
  std::error_code Create(const std::filesystem::path& path, std::string bare_name);
  std::error_code WritePartLine(int index);
  std::error_code WriteClosingLines();
  std::error_code Close();

 private:
  std::error_code WriteLine(std::string_view utf8_line);

  int fd_ = -1;
  std::string bare_name_;
};

// What a join script that Orindel wrote says: the name it rebuilds and the pieces in their order.
struct JoinScriptContents {
  std::string name;                 // UTF-8, unescaped
  std::vector<std::string> pieces;  // UTF-8, unescaped, in the order they are joined
  bool operator==(const JoinScriptContents&) const = default;
};

// Reads the bytes of a script back; nothing when they are not exactly what JoinScriptBytes writes
// for some name and count.
std::optional<JoinScriptContents> ParseJoinScript(std::string_view bytes);

}  // namespace orindel
