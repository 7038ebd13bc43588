#include "messages.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "code_page.h"
#include "errors.h"
#include "os_error.h"
#include "path_text.h"
#include "utf8.h"
#include "windows_names.h"

namespace orindel::cli {

namespace {

std::string WithReason(std::string text, const std::error_code& error) {
  if (error) {
    text += ": " + ErrorText(error);
  }
  return text;
}

// A folder given on the command line that cannot be opened, in the words that fit the reason: a
// loop of links or a name too long is no folder that is missing.
std::string FolderProblem(const std::filesystem::path& folder, const std::error_code& error) {
  const std::string path = QuotedPath(folder);
  if (error == std::errc::not_a_directory) {
    return path + " is not a folder";
  }
  if (error == std::errc::no_such_file_or_directory) {
    return WithReason("the folder " + path + " does not exist", error);
  }
  return WithReason("cannot open the folder " + path, error);
}

std::string CodePointText(std::string_view character) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(Utf8CodePoint(character)));
  return text;
}

// Characters that a terminal takes as commands: C0, DEL and C1.
bool IsControl(std::string_view character) {
  const char32_t code = Utf8CodePoint(character);
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

struct Culprit {
  std::string shown;  // "':' (U+003A)"; empty for a byte that starts no UTF-8 character
  bool not_utf8 = false;
};

// Names the first character of `name` that the script could not hold, so that the user knows
// what to rename. Nothing when each character alone would pass.
std::optional<Culprit> UnsafeCharacter(std::string_view name, ScriptNameProblem problem) {
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = Utf8CharacterLength(name.substr(at));
    if (length == 0) {
      return Culprit{{}, true};
    }
    const std::string_view character = name.substr(at, length);
    const std::string shown = IsControl(character) ? CodePointText(character)
                                                   : "'" + std::string(character) + "' (" +
                                                         CodePointText(character) + ")";
    if (problem == ScriptNameProblem::kForbiddenCharacter && character.size() == 1 &&
        IsForbiddenInWindowsNames(character[0])) {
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
  if (error.name_problem == ScriptNameProblem::kCodePageUnavailable) {
    // Nothing is said of the name, which was never checked.
    return WithReason(
               "cannot set up the conversion into code page 932, which the join script is "
               "written in",
               error.error ? error.error : ScriptNameCodePageError()) +
           "; nothing was written";
  }
  const std::string name = Utf8FileName(error.path);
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
             ", which Windows does not allow in file names (" +
             std::string(kForbiddenCharactersShown) + "); the join script could not name the file";
    case ScriptNameProblem::kNotInCodePage:
      return "the name " + quoted + " holds" + (culprit ? which : " a character") +
             ", which the Japanese code page of the join script (932) cannot hold; the script "
             "could not name the file";
    case ScriptNameProblem::kDeviceName:
      return "the name " + quoted + " is one that Windows keeps for a device (" +
             std::string(kDeviceNamesShown) +
             ", with any extension); the join script could not rebuild the file under it";
    case ScriptNameProblem::kTrailingDotOrSpace:
      return "the name " + quoted +
             " ends in a dot or a space, which Windows drops from file names; the join script "
             "could not rebuild the file under it";
    case ScriptNameProblem::kCodePageUnavailable:
    case ScriptNameProblem::kNone:
      break;
  }
  return "the join script cannot name " + quoted;
}

// What became of the files once a run that was under way stopped, after "; ": this run's own,
// and those of the earlier split when they were removed.
std::string Aftermath(const SplitError& error) {
  std::string text;
  if (!error.left_behind.empty()) {
    text = "these files written by this run could not be removed:";
    for (const auto& path : error.left_behind) {
      text += " " + QuotedPath(path);
    }
  } else if (error.wrote_files) {
    text = "the files written by this run were removed";
  } else {
    text = "nothing was written";
  }
  if (error.earlier_split_removed) {
    text += "; the earlier split there was removed";
    if (!error.earlier_left.empty()) {
      text += ", all but:";
      for (const auto& path : error.earlier_left) {
        text += " " + QuotedPath(path);
      }
    }
  }
  return text;
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8CharacterLength(text.substr(at));
    const std::string_view character = text.substr(at, length == 0 ? 1 : length);
    if (length != 0 && !IsControl(character)) {
      shown += character;
    } else if (character == "\t") {
      shown += "\\t";
    } else if (character == "\n") {
      shown += "\\n";
    } else if (character == "\r") {
      shown += "\\r";
    } else {
      for (const char c : character) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        shown += escaped;
      }
    }
    at += character.size();
  }
  return shown;
}

std::string QuotedPath(const std::filesystem::path& path) {
  return "'" + TerminalText(Utf8FromPath(path)) + "'";
}

std::string CannotOpenMessage(const std::filesystem::path& path, const std::error_code& error) {
  if (error == EngineErrc::kSizeUnknown || error == EngineErrc::kNotARegularFile) {
    return "cannot split " + QuotedPath(path) + ": " + ErrorText(error);
  }
  return WithReason("cannot open " + QuotedPath(path), error);
}

std::string SplitErrorMessage(const SplitError& error) {
  const std::string path = QuotedPath(error.path);
  switch (error.failure) {
    case SplitFailure::kSourceUnreadable:
      return CannotOpenMessage(error.path, error.error);
    case SplitFailure::kFolderMissing:
      return FolderProblem(error.path, error.error);
    case SplitFailure::kFolderNotWritable:
      return WithReason("cannot write into the folder " + path, error.error);
    case SplitFailure::kNotEnoughSpace:
      return "not enough free space in " + path + ": the pieces need " +
             std::to_string(error.needed) + " bytes, " + std::to_string(error.available) +
             " are free";
    case SplitFailure::kUnsafeName:
      return UnsafeNameMessage(error);
    case SplitFailure::kNameTooLong:
      return "the name is too long for the folder " + QuotedPath(error.path.parent_path()) + ": " +
             QuotedPath(error.path.filename()) + " takes " + std::to_string(error.needed) +
             " bytes, and its file system takes at most " + std::to_string(error.available);
    case SplitFailure::kSourceIsOutput:
      return "the source is " + path + ", one of the files the split would replace";
    case SplitFailure::kSplitUnderWay:
      return "another split of " + QuotedPath(error.path.filename()) + " into the folder " +
             QuotedPath(error.path.parent_path()) + " is under way; try again once it has ended";
    case SplitFailure::kOutOfEntries:
      return "the file system of " + path + " can make " + std::to_string(error.available) +
             " more files, and the split makes " + std::to_string(error.needed) +
             "; nothing was touched";
    case SplitFailure::kPieceTooLarge:
      return path + " would be " + std::to_string(error.needed) +
             " bytes, more than this process may write (a file-size limit of " +
             std::to_string(error.available) + " bytes); nothing was touched";
    case SplitFailure::kNoCountFits:
      return "no count from 2 to 99 cuts " + path + " into pieces of at most " +
             std::to_string(error.available) + " bytes; the largest piece is at least " +
             std::to_string(error.needed) + " bytes";
    case SplitFailure::kCannotRemove:
      return WithReason("cannot remove " + path + " of the earlier split", error.error) +
             "; nothing was touched";
    case SplitFailure::kSourceChanged:
      return path + " changed during the split; " + Aftermath(error);
    case SplitFailure::kFileInTheWay:
      if (error.error == std::errc::is_a_directory) {
        return path + " is a folder where a piece goes; it stays, and nothing was touched";
      }
      if (error.error == EngineErrc::kOtherOwner || error.error == EngineErrc::kOtherNames) {
        return path + " is in the way of the script the split writes, and " +
               ErrorText(error.error) + "; it stays, and nothing was touched";
      }
      if (error.path.extension() == ".tmp") {
        return path +
               " was not left by an earlier split; it stays, and the split cannot use "
               "its name for the script it writes";
      }
      return path +
             " is not a join script that Orindel wrote; it stays, and the split cannot "
             "put its own script there";
    case SplitFailure::kReadFailed:
      return WithReason("cannot read " + path, error.error) + "; " + Aftermath(error);
    case SplitFailure::kSourceShrunk:
      return path + " became shorter during the split; " + Aftermath(error);
    case SplitFailure::kWriteFailed:
      return WithReason("cannot write " + path, error.error) + "; " + Aftermath(error);
    case SplitFailure::kCancelled:
      return "stopped; " + Aftermath(error);
  }
  return WithReason("the split of " + path + " failed", error.error);
}

std::string StoppedMessage(const SplitError& error, std::string_view stopped_by) {
  return "stopped by " + std::string(stopped_by) + "; " + Aftermath(error);
}

std::string JoinErrorMessage(const JoinError& error) {
  const std::string path = QuotedPath(error.path);
  switch (error.failure) {
    case JoinFailure::kScriptUnreadable:
      if (error.error == std::errc::is_a_directory) {
        return path + " is a folder, not a join script";
      }
      if (error.error == EngineErrc::kNotARegularFile) {
        return path + " is not a regular file, so it is no join script";
      }
      return WithReason("cannot read the join script " + path, error.error);
    case JoinFailure::kNotAJoinScript:
      return path + " is not a join script that Orindel wrote";
    case JoinFailure::kFolderUnusable:
      return FolderProblem(error.path, error.error) + "; nothing was written";
    case JoinFailure::kTargetExists:
      return path + " already exists; the join does not replace it";
    case JoinFailure::kPieceMissing:
      if (error.error == std::errc::too_many_links) {
        return "the piece " + path +
               " is a link; the join reads only files that are in the script's folder themselves, "
               "and nothing was written";
      }
      if (error.error == std::errc::is_a_directory || error.error == EngineErrc::kNotARegularFile) {
        return "the piece " + path + " is not a regular file; nothing was written";
      }
      return WithReason("cannot open the piece " + path, error.error) + "; nothing was written";
    case JoinFailure::kPiecesDoNotFit:
      return "the piece " + path + " is " + std::to_string(error.size) +
             " bytes and the first one " + std::to_string(error.first_size) +
             ", which no single split gives; nothing was written";
    case JoinFailure::kPieceShrunk:
      return "the piece " + path + " became shorter during the join; nothing was written";
    case JoinFailure::kReadFailed:
      return WithReason("cannot read the piece " + path, error.error) + "; nothing was written";
    case JoinFailure::kWriteFailed:
      return WithReason("cannot write " + path, error.error) + "; nothing was written";
    case JoinFailure::kCancelled:
      return "stopped; nothing was written";
  }
  return WithReason("the join of " + path + " failed", error.error);
}

}  // namespace orindel::cli
