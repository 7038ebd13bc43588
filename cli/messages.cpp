#include "messages.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "code_page.h"
#include "errors.h"
#include "failure_reason.h"
#include "os_error.h"
#include "path_text.h"
#include "utf8.h"
#include "windows_names.h"

namespace orindel::cli {

namespace {

bool InJapanese() {
  return MessageLanguage() == Language::kJapanese;
}

// The reason after a colon: our own words where we have them, without a final full stop.
std::string Reason(const std::error_code& error) {
  return TrimmedErrorText(FailureReason(error, MessageLanguage()));
}

std::string WithReason(std::string text, const std::error_code& error) {
  if (error) {
    text += ": " + Reason(error);
  }
  return text;
}

// Two sentences of one message: after "; " in English, after "。" in Japanese.
std::string Then(const std::string& first, const std::string& next) {
  return first + (InJapanese() ? "。" : "; ") + next;
}

// A folder given on the command line that cannot be opened, in the words that fit the reason: a
// loop of links or a name too long is no folder that is missing.
std::string FolderProblem(const std::filesystem::path& folder, const std::error_code& error) {
  const std::string path = QuotedPath(folder);
  const bool ja = InJapanese();
  // Neither says again in the reason what the message says.
  if (CommonCondition(error) == std::errc::not_a_directory) {
    return ja ? path + " はフォルダではありません" : path + " is not a folder";
  }
  if (CommonCondition(error) == std::errc::no_such_file_or_directory) {
    return ja ? "フォルダ " + path + " がありません" : "the folder " + path + " does not exist";
  }
  return WithReason(ja ? "フォルダ " + path + " を開けません" : "cannot open the folder " + path,
                    error);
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
  const bool ja = InJapanese();
  if (error.name_problem == ScriptNameProblem::kCodePageUnavailable) {
    // Nothing is said of the name, which was never checked.
    return Then(WithReason(ja ? "結合用のバッチファイルの文字コード (コードページ 932) への変換を"
                                "準備できません"
                              : "cannot set up the conversion into code page 932, which the join "
                                "script is written in",
                           error.error ? error.error : ScriptNameCodePageError()),
                ja ? "何も書き込んでいません" : "nothing was written");
  }
  const std::string name = Utf8FileName(error.path);
  const std::string quoted = QuotedPath(error.path.filename());
  const std::optional<Culprit> culprit = UnsafeCharacter(name, error.name_problem);
  if (culprit && culprit->not_utf8) {
    return ja ? "名前 " + quoted +
                    " は UTF-8 として正しくないため、結合用のバッチファイルに書けません"
              : "the name " + quoted +
                    " is not valid UTF-8, so the join script could not name the file";
  }
  const std::string which = culprit ? " " + culprit->shown : "";
  switch (error.name_problem) {
    case ScriptNameProblem::kEmpty:
      return ja ? QuotedPath(error.path) + " には分割ファイルに付けるファイル名がありません"
                : "the source " + QuotedPath(error.path) + " has no file name to give the pieces";
    case ScriptNameProblem::kForbiddenCharacter:
      return ja ? "名前 " + quoted + " には、Windows のファイル名に使えない文字" + which +
                      " が含まれています (" + std::string(kForbiddenCharactersShown) +
                      ")。結合用のバッチファイルに書けません"
                : "the name " + quoted + " holds the character" + which +
                      ", which Windows does not allow in file names (" +
                      std::string(kForbiddenCharactersShown) +
                      "); the join script could not name the file";
    case ScriptNameProblem::kNotInCodePage:
      return ja ? "名前 " + quoted +
                      " には、結合用のバッチファイルの文字コード (コードページ "
                      "932) で表せない文字" +
                      which + " が含まれています"
                : "the name " + quoted + " holds" + (culprit ? which : " a character") +
                      ", which the Japanese code page of the join script (932) cannot hold; the "
                      "script could not name the file";
    case ScriptNameProblem::kDeviceName:
      return ja ? "名前 " + quoted + " は Windows が装置名として予約している名前です (" +
                      std::string(kDeviceNamesShown) +
                      "、拡張子が付いたものも)"
                      "。結合用のバッチファイルではこの名前のファイルを作れま"
                      "せん"
                : "the name " + quoted + " is one that Windows keeps for a device (" +
                      std::string(kDeviceNamesShown) +
                      ", with any extension); the join script could not rebuild the file under it";
    case ScriptNameProblem::kTrailingDotOrSpace:
      return ja ? "名前 " + quoted +
                      " はピリオドまたは空白で終わっています。Windows ではこの名前のファイルを作"
                      "れません"
                : "the name " + quoted +
                      " ends in a dot or a space, which Windows drops from file names; the join "
                      "script could not rebuild the file under it";
    case ScriptNameProblem::kCodePageUnavailable:
    case ScriptNameProblem::kNone:
      break;
  }
  return ja ? "結合用のバッチファイルに " + quoted + " を書けません"
            : "the join script cannot name " + quoted;
}

// What became of the files once a run that was under way stopped, after "; ": this run's own,
// and those of the earlier split when they were removed.
std::string Aftermath(const SplitError& error) {
  const bool ja = InJapanese();
  std::string text;
  if (!error.left_behind.empty()) {
    text = ja ? "この実行で書き込んだ次のファイルを削除できませんでした:"
              : "these files written by this run could not be removed:";
    for (const auto& path : error.left_behind) {
      text += " " + QuotedPath(path);
    }
  } else if (error.wrote_files) {
    text = ja ? "この実行で書き込んだファイルは削除しました"
              : "the files written by this run were removed";
  } else {
    text = ja ? "何も書き込んでいません" : "nothing was written";
  }
  if (error.earlier_split_removed) {
    text =
        Then(text, ja ? "前回の分割ファイルは削除済みです" : "the earlier split there was removed");
    if (!error.earlier_left.empty()) {
      text += ja ? "。残っているのは次のファイルです:" : ", all but:";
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
      at += to.size();
    }
  }
  return text;
}

Language MessageLanguage() {
  static const Language language = UserLanguage();
  return language;
}

std::string CannotOpenMessage(const std::filesystem::path& path, const std::error_code& error) {
  const bool ja = InJapanese();
  if (error == EngineErrc::kSizeUnknown || error == EngineErrc::kNotARegularFile) {
    return (ja ? QuotedPath(path) + " は分割できません: "
               : "cannot split " + QuotedPath(path) + ": ") +
           Reason(error);
  }
  return WithReason(ja ? QuotedPath(path) + " を開けません" : "cannot open " + QuotedPath(path),
                    error);
}

std::string SplitErrorMessage(const SplitError& error) {
  const std::string path = QuotedPath(error.path);
  const std::string needed = std::to_string(error.needed);
  const std::string available = std::to_string(error.available);
  const bool ja = InJapanese();
  const std::string untouched = ja ? "何も変更していません" : "nothing was touched";
  switch (error.failure) {
    case SplitFailure::kSourceUnreadable:
      return CannotOpenMessage(error.path, error.error);
    case SplitFailure::kFolderMissing:
      return FolderProblem(error.path, error.error);
    case SplitFailure::kFolderNotWritable:
      return WithReason(
          ja ? "フォルダ " + path + " に書き込めません" : "cannot write into the folder " + path,
          error.error);
    case SplitFailure::kNotEnoughSpace:
      return ja ? path + " の空き容量が足りません: 分割ファイルには " + needed +
                      " バイト必要ですが、空きは " + available + " バイトです"
                : "not enough free space in " + path + ": the pieces need " + needed + " bytes, " +
                      available + " are free";
    case SplitFailure::kUnsafeName:
      return UnsafeNameMessage(error);
    case SplitFailure::kNameTooLong: {
      const std::string folder = QuotedPath(error.path.parent_path());
      const std::string name = QuotedPath(error.path.filename());
      return ja ? "フォルダ " + folder + " にはファイル名が長すぎます: " + name + " は " + needed +
                      " バイトで、このファイルシステムでは " + available + " バイトまでです"
                : "the name is too long for the folder " + folder + ": " + name + " takes " +
                      needed + " bytes, and its file system takes at most " + available;
    }
    case SplitFailure::kSourceIsOutput:
      return ja ? "分割するファイル " + path + " は、分割で置き換えられるファイルの一つです"
                : "the source is " + path + ", one of the files the split would replace";
    case SplitFailure::kSplitUnderWay: {
      const std::string name = QuotedPath(error.path.filename());
      const std::string folder = QuotedPath(error.path.parent_path());
      return ja ? name + " のフォルダ " + folder +
                      " への分割がほかに実行中です。終わってからやり直してください"
                : "another split of " + name + " into the folder " + folder +
                      " is under way; try again once it has ended";
    }
    case SplitFailure::kOutOfEntries:
      return Then(ja ? path + " のファイルシステムにはあと " + available +
                           " 個のファイルしか作れませんが、分割では " + needed + " 個作ります"
                     : "the file system of " + path + " can make " + available +
                           " more files, and the split makes " + needed,
                  untouched);
    case SplitFailure::kPieceTooLarge:
      return Then(ja ? path + " は " + needed +
                           " バイトになり、このプロセスが書き込める大きさ (ファイルサイズの上限 " +
                           available + " バイト) を超えます"
                     : path + " would be " + needed +
                           " bytes, more than this process may write (a file-size limit of " +
                           available + " bytes)",
                  untouched);
    case SplitFailure::kNoCountFits:
      return NoCountFitsMessage(error.path, std::nullopt, error.available, error.needed);
    case SplitFailure::kCannotRemove:
      return Then(WithReason(ja ? "前回の分割ファイル " + path + " を削除できません"
                                : "cannot remove " + path + " of the earlier split",
                             error.error),
                  untouched);
    case SplitFailure::kSourceChanged:
      return Then(ja ? path + " が分割中に変更されました" : path + " changed during the split",
                  Aftermath(error));
    case SplitFailure::kFileInTheWay:
      if (error.error == std::errc::is_a_directory) {
        return ja ? "分割ファイルを書き込む場所 " + path +
                        " にフォルダがあります。このフォルダはそのままで、何も変更していません"
                  : path + " is a folder where a piece goes; it stays, and nothing was touched";
      }
      if (error.error == EngineErrc::kOtherOwner || error.error == EngineErrc::kOtherNames) {
        return ja ? path + " は分割で書き込むバッチファイルの場所にあり、" + Reason(error.error) +
                        "。このファイルはそのままで、何も変更していません"
                  : path + " is in the way of the script the split writes, and " +
                        Reason(error.error) + "; it stays, and nothing was touched";
      }
      if (error.path.extension() == ".tmp") {
        return ja ? path +
                        " は前回の分割が残したものではありません。このファイルはそのままで、分割で"
                        "書き込むバッチファイルにこの名前を使えません"
                  : path +
                        " was not left by an earlier split; it stays, and the split cannot use "
                        "its name for the script it writes";
      }
      return ja ? path +
                      " はこのプログラムが書いた結合用のバッチファイルではありません。このファイル"
                      "はそのままで、分割のバッチファイルをここに置けません"
                : path +
                      " is not a join script that Orindel wrote; it stays, and the split cannot "
                      "put its own script there";
    case SplitFailure::kReadFailed:
      return Then(WithReason(ja ? path + " を読み込めません" : "cannot read " + path, error.error),
                  Aftermath(error));
    case SplitFailure::kSourceShrunk:
      return Then(
          ja ? path + " が分割中に短くなりました" : path + " became shorter during the split",
          Aftermath(error));
    case SplitFailure::kWriteFailed:
      return Then(WithReason(ja ? path + " に書き込めません" : "cannot write " + path, error.error),
                  Aftermath(error));
    case SplitFailure::kCancelled:
      return Then(ja ? "中止しました" : "stopped", Aftermath(error));
  }
  return WithReason(ja ? path + " の分割に失敗しました" : "the split of " + path + " failed",
                    error.error);
}

std::string NoCountFitsMessage(const std::filesystem::path& source,
                               std::optional<std::int64_t> source_length, std::int64_t max_size,
                               std::int64_t smallest_largest) {
  const std::string path = QuotedPath(source);
  const bool ja = InJapanese();
  const std::string length = source_length
                                 ? (ja ? " (" + std::to_string(*source_length) + " バイト)"
                                       : " (" + std::to_string(*source_length) + " bytes)")
                                 : std::string();
  return Then(
      ja ? "2 から 99 のどの分割数でも、" + path + length + " を " + std::to_string(max_size) +
               " バイト以下の分割ファイルにできません"
         : "no count from 2 to 99 cuts " + path + length + " into pieces of at most " +
               std::to_string(max_size) + " bytes",
      ja ? "最も大きい分割ファイルは " + std::to_string(smallest_largest) + " バイト以上になります"
         : "the largest piece is at least " + std::to_string(smallest_largest) + " bytes");
}

std::string StoppedMessage(const SplitError& error, std::string_view stopped_by) {
  return Then(InJapanese() ? StopRequestText(stopped_by) + " で中止しました"
                           : "stopped by " + std::string(stopped_by),
              Aftermath(error));
}

std::string StoppedBeforeWritingMessage(std::string_view stopped_by) {
  return InJapanese() ? StopRequestText(stopped_by) + " で中止しました。何も書き込んでいません"
                      : "stopped by " + std::string(stopped_by) + " before anything was written";
}

std::string StoppedJoinMessage(std::string_view stopped_by) {
  return Then(InJapanese() ? StopRequestText(stopped_by) + " で中止しました"
                           : "stopped by " + std::string(stopped_by),
              InJapanese() ? "何も書き込んでいません" : "nothing was written");
}

std::string StandardOutputFailure(const std::error_code& error) {
  return WithReason(InJapanese() ? "標準出力に書き込めません" : "cannot write to standard output",
                    error);
}

std::string JoinErrorMessage(const JoinError& error) {
  const std::string path = QuotedPath(error.path);
  const bool ja = InJapanese();
  const std::string nothing = ja ? "何も書き込んでいません" : "nothing was written";
  switch (error.failure) {
    case JoinFailure::kScriptUnreadable:
      if (error.error == std::errc::is_a_directory) {
        return ja ? path + " はフォルダで、結合用のバッチファイルではありません"
                  : path + " is a folder, not a join script";
      }
      if (error.error == EngineErrc::kNotARegularFile) {
        return ja ? path + " は通常のファイルではないため、結合用のバッチファイルではありません"
                  : path + " is not a regular file, so it is no join script";
      }
      return WithReason(ja ? "結合用のバッチファイル " + path + " を読み込めません"
                           : "cannot read the join script " + path,
                        error.error);
    case JoinFailure::kNotAJoinScript:
      return ja ? path + " はこのプログラムが書いた結合用のバッチファイルではありません"
                : path + " is not a join script that Orindel wrote";
    case JoinFailure::kFolderUnusable:
      return Then(FolderProblem(error.path, error.error), nothing);
    case JoinFailure::kTargetExists:
      return ja ? path + " はすでにあります。結合ではこのファイルを置き換えません"
                : path + " already exists; the join does not replace it";
    case JoinFailure::kPieceMissing:
      if (error.error == std::errc::too_many_links) {
        return ja ? "分割ファイル " + path +
                        " はリンクです。結合ではバッチファイルのフォルダにあるファイルそのものだけ"
                        "を"
                        "読みます。" +
                        nothing
                  : "the piece " + path +
                        " is a link; the join reads only files that are in the script's folder "
                        "themselves, and nothing was written";
      }
      if (error.error == std::errc::is_a_directory || error.error == EngineErrc::kNotARegularFile) {
        return Then(ja ? "分割ファイル " + path + " は通常のファイルではありません"
                       : "the piece " + path + " is not a regular file",
                    nothing);
      }
      return Then(WithReason(ja ? "分割ファイル " + path + " を開けません"
                                : "cannot open the piece " + path,
                             error.error),
                  nothing);
    case JoinFailure::kPiecesDoNotFit:
      return Then(ja ? "分割ファイル " + path + " は " + std::to_string(error.size) +
                           " バイトで、最初の分割ファイルは " + std::to_string(error.first_size) +
                           " バイトです。一度の分割ではこうなりません"
                     : "the piece " + path + " is " + std::to_string(error.size) +
                           " bytes and the first one " + std::to_string(error.first_size) +
                           ", which no single split gives",
                  nothing);
    case JoinFailure::kPieceShrunk:
      return Then(ja ? "分割ファイル " + path + " が結合中に短くなりました"
                     : "the piece " + path + " became shorter during the join",
                  nothing);
    case JoinFailure::kReadFailed:
      return Then(WithReason(ja ? "分割ファイル " + path + " を読み込めません"
                                : "cannot read the piece " + path,
                             error.error),
                  nothing);
    case JoinFailure::kWriteFailed:
      return Then(WithReason(ja ? path + " に書き込めません" : "cannot write " + path, error.error),
                  nothing);
    case JoinFailure::kCancelled:
      return Then(ja ? "中止しました" : "stopped", nothing);
  }
  return WithReason(ja ? path + " の結合に失敗しました" : "the join of " + path + " failed",
                    error.error);
}

}  // namespace orindel::cli
