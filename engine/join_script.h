#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/result.h"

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
  kNone,  // no problem: what a SplitError of another failure holds
  kEmpty,
  kForbiddenCharacter,  // a character that Windows does not allow in a file name
  kNotInCodePage,       // a character that code page 932 cannot hold exactly (or not UTF-8)
  kDeviceName,          // one Windows keeps for a device, any extension too (IsWindowsDeviceName)
  kTrailingDotOrSpace,  // Windows drops a dot or a space at the end of a name
  // The conversion into code page 932 cannot be set up, so that no name can be checked and no
  // script written.
  kCodePageUnavailable,
};

// Why a script cannot hold a name.
struct ScriptNameError {
  ScriptNameProblem problem = ScriptNameProblem::kNone;
  // For kCodePageUnavailable, the system's reason why the conversion could not be set up (no
  // descriptor left to load its tables with, say); none otherwise.
  std::error_code code_page_error;
};

// Whether a script can name the source and its pieces, and Windows can hold the file it
// rebuilds; the problem when it cannot.
Result<void, ScriptNameError> CheckScriptName(std::string_view bare_name);

// "report.pdf" gives "report.pdf.bat".
std::string JoinScriptFileName(std::string_view bare_name);

// The name the script has while its split runs: "report.pdf.bat.tmp". It is no longer than the
// pieces' names, so a name whose pieces fit the folder fits here too.
std::string JoinScriptDraftName(std::string_view bare_name);

// The script's lines in UTF-8, escaped, without line ends.
std::string JoinScriptFirstLine(std::string_view bare_name);
std::string JoinScriptPartLine(std::string_view bare_name, int index);
std::vector<std::string> JoinScriptClosingLines(std::string_view bare_name);

// The whole script for `count` pieces as it lands on disk (code page 932, CR LF). An error when the
// name cannot be written (CheckScriptName; the conversion's reason where it could not be set
// up) or the count is no piece count (errc::invalid_argument).
Result<std::string> JoinScriptBytes(std::string_view bare_name, int count);

// The most bytes a script can take whose name is at most `longest_name` bytes of UTF-8: every
// byte of the name at most doubles ("%" becomes "%%") and code page 932 is never longer.
std::size_t JoinScriptSizeLimit(std::size_t longest_name);

// Whether `bytes` are a script this program wrote for `bare_name`: a whole one for any count, or
// the first lines of one as versions that wrote the script line by line left after a stopped run
// (the first line and the lines of the pieces they finished).
bool IsJoinScriptOf(std::string_view bytes, std::string_view bare_name);

// Whether `bytes` are the start of a whole script for `bare_name` (nothing at all included): what
// a draft holds after its run was killed while writing it.
bool IsJoinScriptDraftOf(std::string_view bytes, std::string_view bare_name);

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
