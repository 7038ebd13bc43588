#include "messages.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "code_page.h"

namespace orindel::cli {

namespace {

std::string WithReason(std::string text, const std::error_code& error) {
  if (error) {
    text += ": " + error.message();
  }
  return text;
}

// Length of the UTF-8 sequence that starts with `lead`, 0 when it cannot start one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  return 0;
}

std::string CodePointText(std::string_view character) {
  std::uint32_t code = static_cast<unsigned char>(character[0]);
  if (character.size() > 1) {
    code &= 0xFFu >> (character.size() + 1);
    for (std::size_t i = 1; i < character.size(); ++i) {
      code = (code << 6) | (static_cast<unsigned char>(character[i]) & 0x3Fu);
    }
  }
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

bool IsForbiddenInWindowsNames(std::string_view character) {
  if (character.size() != 1) {
    return false;
  }
  const unsigned char c = static_cast<unsigned char>(character[0]);
  return c < 0x20 ||
         std::string_view("\"<>:|?*\\/").find(static_cast<char>(c)) != std::string_view::npos;
}

struct Culprit {
  std::string shown;  // "':' (U+003A)"; empty for a byte that starts no UTF-8 character
  bool not_utf8 = false;
};

// Names the first character of `name` that the script could not hold, so that the user knows
// what to rename. Nothing when each character alone would pass.
std::optional<Culprit> UnsafeCharacter(std::string_view name, ScriptNameProblem problem) {
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(name[at]));
    if (length == 0 || at + length > name.size()) {
      return Culprit{{}, true};
    }
    const std::string_view character = name.substr(at, length);
    const bool printable = static_cast<unsigned char>(character[0]) >= 0x20 && character != "\x7F";
    const std::string shown =
        printable ? "'" + std::string(character) + "' (" + CodePointText(character) + ")"
                  : CodePointText(character);
    if (problem == ScriptNameProblem::kForbiddenCharacter && IsForbiddenInWindowsNames(character)) {
      return Culprit{shown};
    }
    if (problem == ScriptNameProblem::kNotInCodePage && !EncodeCp932(character)) {
      return Culprit{shown};
    }
    at += length;
  }
  return std::nullopt;
}

std::string UnsafeNameMessage(const SplitError& error) {
  const std::string name = error.path.filename().string();
  const std::string quoted = QuotedPath(error.path.filename());
  const std::optional<Culprit> culprit = UnsafeCharacter(name, error.name_problem);
  if (culprit && culprit->not_utf8) {
    return "the name " + quoted + " is not valid UTF-8, so the join script could not name the file";
  }
  const std::string which = culprit ? " " + culprit->shown : "";
  switch (error.name_problem) {
    case ScriptNameProblem::kEmpty:
      return "the source " + QuotedPath(error.path) + " has no file name to give the pieces";
    case ScriptNameProblem::kForbiddenCharacter:
      return "the name " + quoted + " holds the character" + which +
             ", which Windows does not allow in file names (\" < > : | ? * \\ / and control "
             "characters); the join script could not name the file";
    case ScriptNameProblem::kNotInCodePage:
      return "the name " + quoted + " holds" + (culprit ? which : " a character") +
             ", which the Japanese code page of the join script (932) cannot hold; the script "
             "could not name the file";
    case ScriptNameProblem::kNone:
      break;
  }
  return "the join script cannot name " + quoted;
}

}  // namespace

std::string QuotedPath(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

std::string CannotOpenMessage(const std::filesystem::path& path, const std::error_code& error) {
  return WithReason("cannot open " + QuotedPath(path), error);
}

std::string SplitErrorMessage(const SplitError& error) {
  const std::string path = QuotedPath(error.path);
  switch (error.failure) {
    case SplitFailure::kSourceUnreadable:
      if (!error.error) {
        return "cannot split " + path + ": not a regular file";
      }
      return CannotOpenMessage(error.path, error.error);
    case SplitFailure::kFolderMissing:
      return WithReason("the folder " + path + " does not exist", error.error);
    case SplitFailure::kFolderNotWritable:
      return WithReason("cannot write into the folder " + path, error.error);
    case SplitFailure::kNotEnoughSpace:
      return "not enough free space in " + path + ": the pieces need " +
             std::to_string(error.needed) + " bytes, " + std::to_string(error.available) +
             " are free";
    case SplitFailure::kUnsafeName:
      return UnsafeNameMessage(error);
    case SplitFailure::kReadFailed:
      return WithReason("cannot read " + path, error.error) +
             "; the files written by this run were removed";
    case SplitFailure::kSourceShrunk:
      return path + " became shorter during the split; the files written by this run were removed";
    case SplitFailure::kWriteFailed:
      return WithReason("cannot write " + path, error.error) +
             "; the files written by this run were removed";
    case SplitFailure::kCancelled:
      return "stopped; the files written by this run were removed";
  }
  return WithReason("the split of " + path + " failed", error.error);
}

std::string JoinErrorMessage(const JoinError& error) {
  const std::string path = QuotedPath(error.path);
  switch (error.failure) {
    case JoinFailure::kScriptUnreadable:
      return WithReason("cannot read the join script " + path, error.error);
    case JoinFailure::kNotAJoinScript:
      return path + " is not a join script that Orindel wrote";
    case JoinFailure::kTargetExists:
      return path + " already exists; the join does not replace it";
    case JoinFailure::kPieceMissing:
      return WithReason("cannot open the piece " + path, error.error) + "; nothing was written";
    case JoinFailure::kReadFailed:
      return WithReason("cannot read " + path, error.error) + "; nothing was written";
    case JoinFailure::kWriteFailed:
      return WithReason("cannot write " + path, error.error) + "; nothing was written";
    case JoinFailure::kCancelled:
      return "stopped; nothing was written";
  }
  return WithReason("the join of " + path + " failed", error.error);
}

}  // namespace orindel::cli
