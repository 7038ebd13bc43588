/*
 * Turns the results of a split, a join or a check of pieces, and the faults of a command line,
 * into messages in English or Japanese. The public functions switch on the kind of failure and
 * build both wordings; Say then picks one by MessageLanguage, which is settled once for the
 * process. Small helpers put the parts together: QuotedPath makes a path fit to show, WithReason
 * adds the cause after a colon, and Then joins a second sentence, often what became of the files.
 * The text is returned, not printed, so writing it out is left to the caller.
 */
#include "cli/messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "base/code_page.h"
#include "base/os_error.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "base/windows_names.h"
#include "engine/checksum_file.h"
#include "engine/errors.h"
#include "engine/failure_reason.h"

namespace orindel::cli {

namespace {

bool InJapanese() {
  // MessageLanguage keeps its answer after the first call, so asking again for each part of a
  // message is cheap and cannot mix the two languages within one message.
  return MessageLanguage() == Language::kJapanese;
}

// The text in the user's language, of the two.
std::string Say(const std::string& english, const std::string& japanese) {
  // Both texts are built before this call, whichever is returned. An argument must therefore be
  // valid to evaluate in either language: an optional value, for example, has to be tested before
  // it is used in the wording of either.
  return InJapanese() ? japanese : english;
}

// The reason after a colon: our own words where we have them, without a final full stop.
std::string Reason(const std::error_code& error) {
  // The reason is asked for in the same language as the sentence around it. The final full stop
  // has to go because callers put more text after the reason, such as a line number or a second
  // sentence.
  return TrimmedErrorText(FailureReason(error, MessageLanguage()));
}

// Where in a file a reason was found, after the reason: nothing for no line in particular.
std::string AtLine(std::size_t line) {
  if (line == 0) {
    return {};
  }
  return Say(" (line " + std::to_string(line) + ")", " (" + std::to_string(line) + " 行目)");
}

// An error code whose value is zero adds nothing, not even the colon, so a failure that carries no
// system error can go through here as well. The text is taken by value and extended in place.
std::string WithReason(std::string text, const std::error_code& error) {
  if (error) {
    text += ": " + Reason(error);
  }
  return text;
}

// Two sentences of one message: after "; " in English, after "。" in Japanese. An empty second
// one leaves the first alone.
std::string Then(const std::string& first, const std::string& next) {
  // Callers rely on this to pass an optional remark without testing it first: NothingWritten and
  // the text on changed pieces in VerifyFailureMessage may both be empty, and no separator is then
  // left hanging.
  if (next.empty()) {
    return first;
  }
  return first + (InJapanese() ? "。" : "; ") + next;
}

// A folder given on the command line that cannot be opened, in the words that fit the reason: a
// loop of links or a name too long is no folder that is missing.
std::string FolderProblem(const std::filesystem::path& folder, const std::error_code& error) {
  // The two conditions tested below have sentences of their own that already state the cause.
  // Other errors take the general sentence at the end, which needs WithReason to say anything
  // specific.
  const std::string path = QuotedPath(folder);
  // Neither says again in the reason what the message says.
  if (CommonCondition(error) == std::errc::not_a_directory) {
    return Say(path + " is not a folder", path + " はフォルダではありません");
  }
  if (CommonCondition(error) == std::errc::no_such_file_or_directory) {
    return Say("the folder " + path + " does not exist", "フォルダ " + path + " がありません");
  }
  return WithReason(Say("cannot open the folder " + path, "フォルダ " + path + " を開けません"),
                    error);
}

// Gives the code point in hexadecimal with at least four digits: ':' becomes "U+003A", and a
// character beyond U+FFFF takes five or six. The buffer has room for eight digits with the prefix
// and the terminator. The argument must be one whole UTF-8 character.
std::string CodePointText(std::string_view character) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(Utf8CodePoint(character)));
  return text;
}

// Characters that a terminal takes as commands: C0, DEL and C1.
bool IsControl(std::string_view character) {
  // The test is on the code point, not on bytes. Bytes from 0x80 to 0x9F also occur inside
  // ordinary multibyte characters, so a test byte by byte would take parts of Japanese text for C1
  // controls.
  const char32_t code = Utf8CodePoint(character);
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// What UnsafeCharacter found. When not_utf8 is set there is no character to show, and
// UnsafeNameMessage chooses its sentence by that flag before it looks at the kind of problem.
struct Culprit {
  std::string shown;  // "':' (U+003A)"; empty for a byte that starts no UTF-8 character
  bool not_utf8 = false;
};

// Names the first character of `name` that the script could not hold, so that the user knows
// what to rename. Nothing when each character alone would pass.
std::optional<Culprit> UnsafeCharacter(std::string_view name, ScriptNameProblem problem) {
  // Steps through whole characters, since a code page check on a lone byte of a multibyte
  // character would mean nothing. With kForbiddenCharacter and the name "a:b", 'a' passes and the
  // second step returns "':' (U+003A)".
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = Utf8CharacterLength(name.substr(at));
    if (length == 0) {
      // Malformed UTF-8 ends the search whatever problem was asked about. Continuing is not
      // possible either: a length of zero would never move the position forward.
      return Culprit{{}, true};
    }
    const std::string_view character = name.substr(at, length);
    // A control character is shown by its code point alone, as "U+0007", because printing it
    // between quotes would send it to the terminal.
    const std::string shown = IsControl(character) ? CodePointText(character)
                                                   : "'" + std::string(character) + "' (" +
                                                         CodePointText(character) + ")";
    // The Windows test takes a single char, so it is asked only about one-byte characters. The
    // size check keeps it from being handed the first byte of a longer one.
    if (problem == ScriptNameProblem::kForbiddenCharacter && character.size() == 1 &&
        IsForbiddenInWindowsNames(character[0])) {
      return Culprit{shown};
    }
    // Each character is converted separately, which pins down the one that fails. If each converts
    // on its own, the search ends with nothing, and the caller's wording has to work without a
    // culprit.
    if (problem == ScriptNameProblem::kNotInCodePage && !EncodeCp932(character)) {
      return Culprit{shown};
    }
    at += length;
  }
  return std::nullopt;
}

// Words for a name the join script cannot hold. The order matters: an unavailable code page is
// dealt with first, then invalid UTF-8, and only then the kind of problem, which may or may not
// have a character to point at.
std::string UnsafeNameMessage(const SplitError& error) {
  if (error.name_problem == ScriptNameProblem::kCodePageUnavailable) {
    // Nothing is said of the name, which was never checked.
    return Then(WithReason(Say("cannot set up the conversion into code page 932, which the join "
                               "script is written in",
                               "結合用のバッチファイルの文字コード (コードページ 932) への変換を"
                               "準備できません"),
                           error.error),
                Say("nothing was written", "何も書き込んでいません"));
  }
  // Two forms of the same name: the plain UTF-8 is what gets searched, and the quoted one is only
  // for showing. Searching the quoted form would find the added quotes and escapes instead of the
  // name's own characters.
  const std::string name = Utf8FileName(error.path);
  const std::string quoted = QuotedPath(error.path.filename());
  const std::optional<Culprit> culprit = UnsafeCharacter(name, error.name_problem);
  if (culprit && culprit->not_utf8) {
    return Say(
        "the name " + quoted + " is not valid UTF-8, so the join script could not name the file",
        "名前 " + quoted + " は UTF-8 として正しくないため、結合用のバッチファイルに書けません");
  }
  // Carries its own leading space, so the sentences below append it directly and read properly
  // when it is empty.
  const std::string which = culprit ? " " + culprit->shown : "";
  switch (error.name_problem) {
    case ScriptNameProblem::kEmpty:
      // Shows the whole path instead of the quoted file name, which would be a bare pair of quotes
      // here.
      return Say("the source " + QuotedPath(error.path) + " has no file name to give the pieces",
                 QuotedPath(error.path) + " には分割ファイルに付けるファイル名がありません");
    case ScriptNameProblem::kForbiddenCharacter:
      return Say("the name " + quoted + " holds the character" + which +
                     ", which Windows does not allow in file names (" +
                     std::string(kForbiddenCharactersShown) +
                     "); the join script could not name the file",
                 "名前 " + quoted + " には、Windows のファイル名に使えない文字" + which +
                     " が含まれています (" + std::string(kForbiddenCharactersShown) +
                     ")。結合用のバッチファイルに書けません");
    case ScriptNameProblem::kNotInCodePage:
      // English needs a noun after "holds", so it falls back to " a character" when no single one
      // was found. The Japanese sentence already contains the word and takes the empty text as it
      // is.
      return Say("the name " + quoted + " holds" + (culprit ? which : " a character") +
                     ", which the Japanese code page of the join script (932) cannot hold; the "
                     "script could not name the file",
                 "名前 " + quoted +
                     " には、結合用のバッチファイルの文字コード (コードページ "
                     "932) で表せない文字" +
                     which + " が含まれています");
    case ScriptNameProblem::kDeviceName:
      return Say("the name " + quoted + " is one that Windows keeps for a device (" +
                     std::string(kDeviceNamesShown) +
                     ", with any extension); the join script could not rebuild the file under it",
                 "名前 " + quoted + " は Windows が装置名として予約している名前です (" +
                     std::string(kDeviceNamesShown) +
                     "、拡張子が付いたものも)"
                     "。結合用のバッチファイルではこの名前のファイルを作れま"
                     "せん");
    case ScriptNameProblem::kTrailingDotOrSpace:
      return Say("the name " + quoted +
                     " ends in a dot or a space, which Windows drops from file names; the join "
                     "script could not rebuild the file under it",
                 "名前 " + quoted +
                     " はピリオドまたは空白で終わっています。Windows ではこの名前のファイルを作"
                     "れません");
    // The first of these was answered at the top of the function and is listed so that the switch
    // names it without a default. Both lead to the general sentence below.
    case ScriptNameProblem::kCodePageUnavailable:
    case ScriptNameProblem::kNone:
      break;
  }
  return Say("the join script cannot name " + quoted,
             "結合用のバッチファイルに " + quoted + " を書けません");
}

// What became of the files once a run that was under way stopped, after "; ": this run's own,
// and those of the earlier split when they were removed.
std::string Aftermath(const SplitError& error) {
  // Two independent facts are told in turn: what happened to this run's files, then what happened
  // to an earlier split. With files written and cleaned up after an earlier split was removed, it
  // reads "the files written by this run were removed; the earlier split there was removed".
  std::string text;
  // Files that could not be removed are tested before wrote_files, since claiming that this run's
  // files were removed would be untrue while some are left.
  if (!error.left_behind.empty()) {
    text = Say("these files written by this run could not be removed:",
               "この実行で書き込んだ次のファイルを削除できませんでした:");
    for (const auto& path : error.left_behind) {
      text += " " + QuotedPath(path);
    }
  } else if (error.wrote_files) {
    text = Say("the files written by this run were removed",
               "この実行で書き込んだファイルは削除しました");
  } else {
    text = Say("nothing was written", "何も書き込んでいません");
  }
  // earlier_left is looked at only when the earlier split was removed, because it lists the
  // exceptions to that removal. The paths follow one another with a space between them; their
  // quotes show where each one ends.
  if (error.earlier_split_removed) {
    text =
        Then(text, Say("the earlier split there was removed", "前回の分割ファイルは削除済みです"));
    if (!error.earlier_left.empty()) {
      text += Say(", all but:", "。残っているのは次のファイルです:");
      for (const auto& path : error.earlier_left) {
        text += " " + QuotedPath(path);
      }
    }
  }
  return text;
}

}  // namespace

// Makes text fit to show on a terminal. Printable characters, Japanese ones included, pass
// unchanged; tab, newline and carriage return become two-character escapes; other control
// characters and bytes that are not UTF-8 become "\xHH" for each byte. A newline in a file name
// therefore cannot break a message into two lines.
std::string TerminalText(std::string_view text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8CharacterLength(text.substr(at));
    // A byte that starts no character is taken alone, so the loop moves on by at least one byte
    // and picks up valid text again right after it.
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
      // Writes out the bytes of the character, not its code point: U+0085, stored as C2 85, shows
      // as "\xC2\x85". The cast to unsigned char keeps a byte above 0x7F from being sign-extended
      // into a longer number.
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

// The form in which paths appear in the messages here. TerminalText runs on the path before the
// quotes are added, so the control characters of a file name never reach the terminal as commands.
std::string QuotedPath(const std::filesystem::path& path) {
  return "'" + TerminalText(Utf8FromPath(path)) + "'";
}

// Translates by replacing known English phrases within the text, and leaves words that are not in
// the table as they are. "logging off or shutting down" becomes "ログオフ、シャットダウン": first the two
// actions are replaced, then the " or " between them. The phrases must match the English wording
// exactly, so a change of that wording has to be made in the table too.
std::string StopRequestText(std::string_view english) {
  if (!InJapanese()) {
    return std::string(english);
  }
  // The system's stop requests and the list of them, as base names them in English.
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"closing the console window", "コンソール ウィンドウを閉じる操作"},
      {"logging off", "ログオフ"},
      {"shutting down", "シャットダウン"},
      {"console event", "コンソールのイベント"},
      {" or ", "、"},
      {", ", "、"},
  };
  std::string text(english);
  for (const auto& [from, to] : kWords) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), to);
      // Goes on after the inserted text, so a replacement is not searched again for the same
      // phrase and the loop is sure to end.
      at += to.size();
    }
  }
  return text;
}

// Puts a Japanese phrase after the name of a stop request. A space goes between them only when the
// name ends in an ASCII character; after Japanese text none is wanted.
std::string StopRequestBefore(std::string_view english, std::string_view rest) {
  std::string text = StopRequestText(english);
  // The last byte is enough to tell, since the bytes of a multibyte UTF-8 character are all 0x80
  // or above. Without the cast, such a byte would be negative where char is signed and would pass
  // for ASCII. The test for empty text must come first, as back() needs a character.
  if (!text.empty() && static_cast<unsigned char>(text.back()) < 0x80) {
    text += ' ';
  }
  return text + std::string(rest);
}

Language MessageLanguage() {
  // A function-local static is set on the first call, and the language guarantees that this
  // happens once even when threads call together. A later change of the user's settings is not
  // picked up.
  static const Language language = UserLanguage();
  return language;
}

std::string CannotOpenMessage(const std::filesystem::path& path, const std::error_code& error) {
  // These two errors say that the source is of a kind that cannot be split, so blaming the opening
  // would mislead. Other errors take the plain "cannot open" sentence.
  if (error == EngineErrc::kSizeUnknown || error == EngineErrc::kNotARegularFile) {
    return (Say("cannot split " + QuotedPath(path) + ": ",
                QuotedPath(path) + " は分割できません: ")) +
           Reason(error);
  }
  return WithReason(Say("cannot open " + QuotedPath(path), QuotedPath(path) + " を開けません"),
                    error);
}

// One case for each way a split can fail. What error.path names depends on the failure: the
// source, a folder, or a file to be written. Failures that can strike while files are being
// written end with Aftermath, while several that are found earlier end with the fixed statement
// that nothing was touched.
std::string SplitErrorMessage(const SplitError& error) {
  const std::string path = QuotedPath(error.path);
  // The unit of these two numbers changes with the failure: bytes of space, the length of a name,
  // a count of files, or the size of a piece. Each case supplies the unit in its own sentence.
  const std::string needed = std::to_string(error.needed);
  const std::string available = std::to_string(error.available);
  const std::string untouched = Say("nothing was touched", "何も変更していません");
  switch (error.failure) {
    case SplitFailure::kSourceUnreadable:
      return CannotOpenMessage(error.path, error.error);
    case SplitFailure::kFolderMissing:
      return FolderProblem(error.path, error.error);
    case SplitFailure::kFolderNotWritable:
      return WithReason(
          Say("cannot write into the folder " + path, "フォルダ " + path + " に書き込めません"),
          error.error);
    case SplitFailure::kNotEnoughSpace:
      return Say("not enough free space in " + path + ": the pieces need " + needed + " bytes, " +
                     available + " are free",
                 path + " の空き容量が足りません: 分割ファイルには " + needed +
                     " バイト必要ですが、空きは " + available + " バイトです");
    case SplitFailure::kUnsafeName:
      return UnsafeNameMessage(error);
    // Here error.path is the full path of the file whose name is too long, and it is taken apart
    // so that the folder and the name can be shown separately.
    case SplitFailure::kNameTooLong: {
      const std::string folder = QuotedPath(error.path.parent_path());
      const std::string name = QuotedPath(error.path.filename());
#ifdef _WIN32
      // Windows counts a name's length in UTF-16 characters.
      return Say("the name is too long for the folder " + folder + ": " + name + " takes " +
                     needed + " characters, and its file system takes at most " + available,
                 "フォルダ " + folder + " にはファイル名が長すぎます: " + name + " は " + needed +
                     " 文字で、このファイルシステムでは " + available + " 文字までです");
#else
      return Say("the name is too long for the folder " + folder + ": " + name + " takes " +
                     needed + " bytes, and its file system takes at most " + available,
                 "フォルダ " + folder + " にはファイル名が長すぎます: " + name + " は " + needed +
                     " バイトで、このファイルシステムでは " + available + " バイトまでです");
#endif
    }
    case SplitFailure::kSourceIsOutput:
      return Say("the source is " + path + ", one of the files the split would replace",
                 "分割するファイル " + path + " は、分割で置き換えられるファイルの一つです");
    case SplitFailure::kSplitUnderWay: {
      const std::string name = QuotedPath(error.path.filename());
      const std::string folder = QuotedPath(error.path.parent_path());
      return Say("another split of " + name + " into the folder " + folder +
                     " is under way; try again once it has ended",
                 name + " のフォルダ " + folder +
                     " への分割がほかに実行中です。終わってからやり直してください");
    }
    case SplitFailure::kOutOfEntries:
      return Then(Say("the file system of " + path + " can make " + available +
                          " more files, and the split makes " + needed,
                      path + " のファイルシステムにはあと " + available +
                          " 個のファイルしか作れませんが、分割では " + needed + " 個作ります"),
                  untouched);
    case SplitFailure::kPieceTooLarge:
      return Then(Say(path + " would be " + needed +
                          " bytes, more than this process may write (a file-size limit of " +
                          available + " bytes)",
                      path + " は " + needed +
                          " バイトになり、このプロセスが書き込める大きさ (ファイルサイズの上限 " +
                          available + " バイト) を超えます"),
                  untouched);
    case SplitFailure::kNoCountFits:
      // In this failure, available carries the size limit that was asked for and needed the
      // smallest value that the largest piece can have. The error does not bring the source's
      // length along, so that part of the sentence is left out.
      return NoCountFitsMessage(error.path, std::nullopt, error.available, error.needed);
    case SplitFailure::kCannotRemove:
      return Then(WithReason(Say("cannot remove " + path + " of the earlier split",
                                 "前回の分割ファイル " + path + " を削除できません"),
                             error.error),
                  untouched);
    case SplitFailure::kSourceChanged:
      return Then(Say(path + " changed during the split", path + " が分割中に変更されました"),
                  Aftermath(error));
    case SplitFailure::kFileInTheWay:
      // The cases run from the particular to the general: a folder first, then a script that
      // belongs to something else, then the kind of file by its extension. What remains is treated
      // as a file standing where the join script goes, so a new kind of output needs its test
      // before that last return.
      if (error.error == std::errc::is_a_directory) {
        return Say(path + " is a folder where a piece goes; it stays, and nothing was touched",
                   "分割ファイルを書き込む場所 " + path +
                       " にフォルダがあります。このフォルダはそのままで、何も変更していません");
      }
      if (error.error == EngineErrc::kOtherOwner || error.error == EngineErrc::kOtherNames) {
        return Say(path + " is in the way of the script the split writes, and " +
                       Reason(error.error) + "; it stays, and nothing was touched",
                   path + " は分割で書き込むバッチファイルの場所にあり、" + Reason(error.error) +
                       "。このファイルはそのままで、何も変更していません");
      }
      // extension() gives only the last suffix, so "photo.bin.sha256" is recognised as a checksums
      // file whatever the source's own extension was.
      if (error.path.extension() == ".sha256") {
        return Say(path +
                       " holds no checksums that Orindel wrote for this name; it stays, and the "
                       "split cannot put its own checksums there",
                   path +
                       " はこのプログラムがこの名前に書いたチェックサムではありません。このファイル"
                       "はそのままで、分割のチェックサムをここに置けません");
      }
      if (error.path.extension() == ".tmp") {
        return Say(path +
                       " was not left by an earlier split; it stays, and the split cannot use "
                       "its name for the script it writes",
                   path +
                       " は前回の分割が残したものではありません。このファイルはそのままで、分割で"
                       "書き込むバッチファイルにこの名前を使えません");
      }
      return Say(path +
                     " is not a join script that Orindel wrote; it stays, and the split cannot "
                     "put its own script there",
                 path +
                     " はこのプログラムが書いた結合用のバッチファイルではありません。このファイル"
                     "はそのままで、分割のバッチファイルをここに置けません");
    case SplitFailure::kChecksumsUnusable: {
      // Shared by the three causes below: a link, a file whose contents are at fault, and one that
      // cannot be read. It gives the reason for stopping, as the file would stay behind and spoil
      // a later join.
      const std::string stays =
          Say("it stays, and nothing was touched, since a join of the new pieces would refuse it",
              "新しい分割ファイルの結合でこのファイルが拒まれるため、このファイルはそのままで、何も"
              "変更していません");
      if (error.error == FileErrc::kIsALink) {
        return Then(
            Say(path + " is a link where the pieces' checksums go, which a join does not "
                       "follow",
                "チェックサムのファイルの場所 " + path + " はリンクで、結合ではたどりません"),
            stays);
      }
      if (IsChecksumFault(error.error)) {
        return Then(Say(path + " names pieces of this name but is no earlier split's checksums",
                        path + " はこの名前の分割ファイルを挙げていますが、前回の分割のチェックサム"
                               "ではありません") +
                        ": " + Reason(error.error) + AtLine(error.line),
                    stays);
      }
      return Then(WithReason(Say("cannot read the checksums " + path,
                                 "チェックサムのファイル " + path + " を読み込めません"),
                             error.error),
                  stays);
    }
    case SplitFailure::kReadFailed:
      return Then(WithReason(Say("cannot read " + path, path + " を読み込めません"), error.error),
                  Aftermath(error));
    case SplitFailure::kSourceShrunk:
      return Then(
          Say(path + " became shorter during the split", path + " が分割中に短くなりました"),
          Aftermath(error));
    case SplitFailure::kWriteFailed:
      return Then(WithReason(Say("cannot write " + path, path + " に書き込めません"), error.error),
                  Aftermath(error));
    case SplitFailure::kCancelled:
      return Then(Say("stopped", "中止しました"), Aftermath(error));
  }
  // Reached when failure holds a value that no case above returned for. The switch has no default,
  // so a compiler that checks enumerations can point out a new failure that still lacks its words.
  return WithReason(Say("the split of " + path + " failed", path + " の分割に失敗しました"),
                    error.error);
}

// The length of the source is optional because SplitErrorMessage does not have it. With a length
// of 1000, a max_size of 10 and a smallest_largest of 11, the English reads "no count from 2 to 99
// cuts 'a' (1000 bytes) into pieces of at most 10 bytes; the largest piece is at least 11 bytes".
std::string NoCountFitsMessage(const std::filesystem::path& source,
                               std::optional<std::int64_t> source_length, std::int64_t max_size,
                               std::int64_t smallest_largest) {
  const std::string path = QuotedPath(source);
  // The length is read only once it is known to be there. The test stands outside Say, because
  // both of its arguments are evaluated.
  const std::string length = source_length
                                 ? (Say(" (" + std::to_string(*source_length) + " bytes)",
                                        " (" + std::to_string(*source_length) + " バイト)"))
                                 : std::string();
  return Then(Say("no count from 2 to 99 cuts " + path + length + " into pieces of at most " +
                      std::to_string(max_size) + (max_size == 1 ? " byte" : " bytes"),
                  "2 から 99 のどの分割数でも、" + path + length + " を " +
                      std::to_string(max_size) + " バイト以下の分割ファイルにできません"),
              Say("the largest piece is at least " + std::to_string(smallest_largest) + " bytes",
                  "最も大きい分割ファイルは " + std::to_string(smallest_largest) +
                      " バイト以上になります"));
}

// Used in place of the bare "stopped" of SplitErrorMessage when the stop request can be named; the
// account of the files is the same Aftermath. The two languages put the name at opposite ends of
// the sentence, hence the separate helper for Japanese.
std::string StoppedMessage(const SplitError& error, std::string_view stopped_by) {
  return Then(InJapanese() ? StopRequestBefore(stopped_by, "で中止しました")
                           : "stopped by " + std::string(stopped_by),
              Aftermath(error));
}

// Takes no SplitError, as there are no files to account for: the sentence itself says that nothing
// was written.
std::string StoppedBeforeWritingMessage(std::string_view stopped_by) {
  return InJapanese() ? StopRequestBefore(stopped_by, "で中止しました。何も書き込んでいません")
                      : "stopped by " + std::string(stopped_by) + " before anything was written";
}

// What a join says of its output after a failure; a check of the pieces writes nothing anyway.
std::string NothingWritten(PiecesCommand command) {
  // For a check of the pieces the result is empty, and Then drops it together with its separator.
  // JoinErrorMessage can thus use the same cases for both commands.
  return command == PiecesCommand::kJoin ? Say("nothing was written", "何も書き込んでいません")
                                         : std::string();
}

std::string StoppedJoinMessage(std::string_view stopped_by, PiecesCommand command) {
  return Then(InJapanese() ? StopRequestBefore(stopped_by, "で中止しました")
                           : "stopped by " + std::string(stopped_by),
              NothingWritten(command));
}

std::string StandardOutputFailure(const std::error_code& error) {
  return WithReason(InJapanese() ? "標準出力に書き込めません" : "cannot write to standard output",
                    error);
}

// Serves the join and the check of the pieces alike; command decides whether the remark that
// nothing was written is added. As in SplitErrorMessage, error.path names whatever the failure is
// about: the script, the folder, a piece, the checksums or the rebuilt file.
std::string JoinErrorMessage(const JoinError& error, PiecesCommand command) {
  const std::string path = QuotedPath(error.path);
  const std::string nothing = NothingWritten(command);
  switch (error.failure) {
    case JoinFailure::kScriptUnreadable:
      // A folder and other things that are not regular files get a sentence of their own, since a
      // system reason after "cannot read" would not tell the user that the wrong thing was named.
      if (error.error == std::errc::is_a_directory) {
        return Say(path + " is a folder, not a join script",
                   path + " はフォルダで、結合用のバッチファイルではありません");
      }
      if (error.error == EngineErrc::kNotARegularFile) {
        return Say(path + " is not a regular file, so it is no join script",
                   path + " は通常のファイルではないため、結合用のバッチファイルではありません");
      }
      return WithReason(Say("cannot read the join script " + path,
                            "結合用のバッチファイル " + path + " を読み込めません"),
                        error.error);
    case JoinFailure::kNotAJoinScript:
      return Say(path + " is not a join script that Orindel wrote",
                 path + " はこのプログラムが書いた結合用のバッチファイルではありません");
    case JoinFailure::kFolderUnusable:
      return Then(FolderProblem(error.path, error.error), nothing);
    case JoinFailure::kTargetExists:
      return Say(path + " already exists; the join does not replace it",
                 path + " はすでにあります。結合ではこのファイルを置き換えません");
    case JoinFailure::kPieceMissing:
      if (error.error == FileErrc::kIsALink) {
        return Say("the piece " + path +
                       " is a link; the join reads only files that are in the script's folder "
                       "themselves, and nothing was written",
                   "分割ファイル " + path +
                       " はリンクです。結合ではバッチファイルのフォルダにあるファイルそのものだけ"
                       "を"
                       "読みます。" +
                       nothing);
      }
      // Two error values lead to the same sentence: the system's own code for a directory and the
      // engine's code for other things that are not regular files.
      if (error.error == std::errc::is_a_directory || error.error == EngineErrc::kNotARegularFile) {
        return Then(Say("the piece " + path + " is not a regular file",
                        "分割ファイル " + path + " は通常のファイルではありません"),
                    nothing);
      }
      return Then(
          WithReason(Say("cannot open the piece " + path, "分割ファイル " + path + " を開けません"),
                     error.error),
          nothing);
    case JoinFailure::kPiecesDoNotFit:
      return Then(Say("the piece " + path + " is " + std::to_string(error.size) +
                          " bytes and the first one " + std::to_string(error.first_size) +
                          ", which no single split gives",
                      "分割ファイル " + path + " は " + std::to_string(error.size) +
                          " バイトで、最初の分割ファイルは " + std::to_string(error.first_size) +
                          " バイトです。一度の分割ではこうなりません"),
                  nothing);
    case JoinFailure::kPieceShrunk:
      return Then(Say("the piece " + path + " became shorter during the join",
                      "分割ファイル " + path + " が結合中に短くなりました"),
                  nothing);
    case JoinFailure::kReadFailed:
      return Then(WithReason(Say("cannot read the piece " + path,
                                 "分割ファイル " + path + " を読み込めません"),
                             error.error),
                  nothing);
    case JoinFailure::kWriteFailed:
      return Then(WithReason(Say("cannot write " + path, path + " に書き込めません"), error.error),
                  nothing);
    case JoinFailure::kChecksumsUnusable:
      // Four causes, each with a different remedy for the user: checksums that belong to other
      // pieces, contents that are not as a split wrote them, a link, and a file that cannot be
      // read. Only the second adds the line where the fault was found.
      if (error.error == EngineErrc::kNotItsChecksums) {
        return Then(
            Say(path + " holds no checksums of the pieces that the script lists",
                path + " には、バッチファイルが挙げる分割ファイルのチェックサムがありません"),
            nothing);
      }
      if (IsChecksumFault(error.error)) {
        return Then(
            Say(path + " is not the pieces' checksums as a split wrote them",
                path + " は、分割で書かれたままの分割ファイルのチェックサムではありません") +
                ": " + Reason(error.error) + AtLine(error.line),
            nothing);
      }
      if (error.error == FileErrc::kIsALink) {
        return Then(Say("the checksums " + path + " are a link, which the join does not follow",
                        "チェックサムのファイル " + path + " はリンクです。結合ではたどりません"),
                    nothing);
      }
      return Then(WithReason(Say("cannot read the checksums " + path,
                                 "チェックサムのファイル " + path + " を読み込めません"),
                             error.error),
                  nothing);
    case JoinFailure::kNoChecksums:
      return Say("there are no checksums " + path +
                     " beside the script, so the pieces cannot be checked (split with "
                     "--checksums to write them)",
                 "バッチファイルの横にチェックサムのファイル " + path +
                     " がないため、分割ファイルを確かめられません (--checksums を付けて分割すると"
                     "書かれます)");
    case JoinFailure::kPieceDamaged:
      return Then(Say("the piece " + path +
                          " does not match its checksum: it was damaged on its way since the split",
                      "分割ファイル " + path +
                          " はチェックサムと一致しません。分割のあと、コピーや転送の途中で壊れて"
                          "います"),
                  nothing);
    // Differs from a damaged piece in what it lets the user conclude: the pieces passed one by
    // one, so copying them again would not help, and the message points to the checksums instead.
    case JoinFailure::kRebuiltDamaged:
      return Then(Say("the rebuilt file " + path +
                          " does not match the whole file's checksum, though each piece matches "
                          "its own: the checksums were changed since the split",
                      "元に戻したファイル " + path +
                          " は全体のチェックサムと一致しません。分割ファイルはそれぞれ一致している"
                          "ため、チェックサムのファイルが分割のあとで書き換えられています"),
                  nothing);
    case JoinFailure::kCancelled:
      return Then(Say("stopped", "中止しました"), nothing);
  }
  return WithReason(Say("the join of " + path + " failed", path + " の結合に失敗しました"),
                    error.error);
}

// One line of the report for one piece. The name goes through TerminalText, so it stays on its
// line, but has no quotes, as the colon after it marks its end. For a good piece the line is the
// name followed by ": good".
std::string PieceCheckLine(const PieceCheck& check) {
  std::string name = TerminalText(Utf8FileName(check.path));
  switch (check.state) {
    case PieceState::kGood:
      return name + Say(": good", ": 正常");
    case PieceState::kDamaged:
      // The state says damaged both for contents that do not match and for a piece that could not
      // be read. The error tells them apart, and only the second has a system reason worth adding.
      if (check.error == EngineErrc::kChecksumMismatch) {
        return name + Say(": damaged (does not match its checksum)",
                          ": 破損 (チェックサムと一致しません)");
      }
      return WithReason(name + Say(": damaged (cannot be read)", ": 破損 (読み込めません)"),
                        check.error);
    case PieceState::kMissing:
      // Plain "missing" is kept for a file that is not there. A piece that exists but cannot be
      // opened has the same state, so the reason is added to keep the user from searching for it.
      if (CommonCondition(check.error) == std::errc::no_such_file_or_directory) {
        return name + Say(": missing", ": 見つかりません");
      }
      return WithReason(name + Say(": missing (cannot be opened)", ": 見つかりません (開けません)"),
                        check.error);
    case PieceState::kChanged:
      return name + Say(": changed while it was checked", ": 確認中に変更されました");
  }
  return name;
}

// Call this only for a check that failed. With no piece damaged, missing or changed, it concludes
// that the checksum of the whole is what did not match, and it would say so of a successful result
// too.
std::string VerifyFailureMessage(const VerifyResult& result) {
  const auto count = [&](auto which) {
    return std::count_if(result.pieces.begin(), result.pieces.end(),
                         [&](const PieceCheck& piece) { return which(piece.state); });
  };
  // Damaged and missing pieces are counted together, since a join refuses either. Changed ones are
  // kept apart because nothing is settled about them and checking again may clear them.
  const auto bad = count([](PieceState state) {
    return state == PieceState::kDamaged || state == PieceState::kMissing;
  });
  const auto changed = count([](PieceState state) { return state == PieceState::kChanged; });
  const std::string checksums = QuotedPath(result.checksums);
  const std::string of = "/" + std::to_string(result.pieces.size());
  // Japanese counts the part within the whole, not as a fraction.
  const std::string of_pieces = std::to_string(result.pieces.size()) + " 個の分割ファイルのうち ";
  std::string changed_text =
      changed == 0 ? std::string()
                   : Say(std::to_string(changed) + of +
                             " pieces changed while they were checked; check them again",
                         of_pieces + std::to_string(changed) +
                             " 個が確認中に変更されました。もう一度確かめてください");
  if (bad == 0 && changed == 0) {
    return Say(
        "every piece matches its checksum, but together they do not match the whole "
        "file's checksum in " +
            checksums + ": the checksums were changed since the split",
        "分割ファイルはそれぞれチェックサムと一致していますが、つなげたものは " + checksums +
            " の全体のチェックサムと一致しません。チェックサムのファイルが分割のあとで書き換え"
            "られています");
  }
  if (bad == 0) {
    return changed_text;
  }
  // Both counts appear when both apply. Of five pieces with one damaged, one missing and one
  // changed, the English starts with "2/5 pieces are damaged or missing" and goes on after "; "
  // with "1/5 pieces changed". If none changed, changed_text is empty and Then leaves it out.
  return Then(
      Say(std::to_string(bad) + of + " pieces are damaged or missing; a join would refuse them",
          of_pieces + std::to_string(bad) + " 個が壊れているか、見つかりません。結合はできません"),
      changed_text);
}

// The meaning of each entry in words depends on the fault: usually the option comes first,
// followed by its value or by a second option. Whoever fills in a UsageProblem has to keep to the
// order that the matching case reads.
std::string UsageProblemMessage(const UsageProblem& problem) {
  const std::vector<std::string>& words = problem.words;
  // Gives an empty text for a word that was not supplied, so a problem with too few words yields a
  // thinner message instead of a read past the end of the vector.
  const auto word = [&](std::size_t at) { return at < words.size() ? words[at] : std::string(); };
  switch (problem.fault) {
    case UsageFault::kNoCommand:
      return Say("A subcommand is required",
                 "コマンド (split、plan、join、verify) を指定してください");
    case UsageFault::kUnexpected: {
      std::string listed;
      for (const std::string& each : words) {
        listed += (listed.empty() ? "" : " ") + each;
      }
      return Say(words.size() > 1 ? "The following arguments were not expected: " + listed
                                  : "The following argument was not expected: " + listed,
                 "次の引数は使えません: " + listed);
    }
    case UsageFault::kRepeated:
      return Say(word(0) + " may be given only once", word(0) + " は一度だけ指定してください");
    case UsageFault::kNoValue:
      return Say(word(0) + " needs a value", word(0) + " には値を指定してください");
    case UsageFault::kFlagValue:
      return Say(word(0) + " takes no value, but was given '" + word(1) + "'",
                 word(0) + " には値を付けられません ('" + word(1) + "' が付いています)");
    case UsageFault::kRequired:
      // Two words mean that either option would do: {"--parts", "--max-size"}, which Run in
      // main.cpp passes, gives "--parts or --max-size is required". A single word names the one
      // thing that is missing.
      if (words.size() > 1) {
        return Say(word(0) + " or " + word(1) + " is required",
                   word(0) + " か " + word(1) + " を指定してください");
      }
      return Say(word(0) + " is required", word(0) + " を指定してください");
    case UsageFault::kExcluded:
      return Say(word(0) + " excludes " + word(1),
                 word(0) + " と " + word(1) + " は一緒に指定できません");
    case UsageFault::kBadValue:
      // The second word is a finished explanation already in the user's language, as ValueCheck in
      // main.cpp stores it, so it is not put through Say again.
      return word(0) + ": " + word(1);
    case UsageFault::kNotUnderstood:
      break;
  }
  return Say("the command line cannot be read", "コマンドラインを読み取れません");
}

}  // namespace orindel::cli
