/*
 * Turns a failed split into the text of the message box and the command line's line. WordsOf
 * gathers the facts that the entries share, finds the failure in kEntries and calls the function
 * that words it. That function returns both forms at once; SplitFailureBox keeps the headline and
 * details, SplitFailureLine the Phrase. Failures once a run was under way go through UnderWay,
 * which adds what AftermathOf tells of the files. The error's `path`, `needed` and `available`
 * change their meaning with the failure, so an entry must read them as its own failure sets them.
 */
#include "words/split_words.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "base/code_page.h"
#include "base/file_errors.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "base/windows_names.h"
#include "engine/checksum_file.h"
#include "engine/errors.h"
#include "engine/part_plan.h"
#include "words/command_line_words.h"
#include "words/failure_reason.h"
#include "words/line_words.h"
#include "words/terminal_text.h"
#include "words/window_words.h"

namespace orindel::words {
namespace {

// One failure in both of its forms.
struct Worded {
  std::string headline;              // the box's first line
  std::vector<std::string> details;  // the box's lines after the file or folder
  Phrase line;                       // the command line's
  bool names_path = true;            // whether the box names the file or folder
};

// What each entry reads of the failure.
struct Facts {
  // A reference, and the separator below a view: both have to outlive the entry's call. They do,
  // as WordsOf keeps the facts on its stack and the entries return strings of their own.
  const SplitError& error;
  std::string_view group_separator;
  std::string path;    // quoted, for the line
  std::string reason;  // the box's reason, a sentence
};

// What became of the files once a run that was under way stopped: this run's own, and those of
// the earlier split when they were removed. The box lists the files a line each; the line names
// them after a blank, and says so when nothing was written.
struct Aftermath {
  std::string box;
  Phrase line;
};

// The sentence that leads in must already be in `said`, since the first path begins with a line
// break in the box and a blank in the line. The box takes the path as plain UTF-8, the line takes
// it quoted and with control characters escaped.
void ListFiles(Aftermath& said, const std::vector<std::filesystem::path>& files) {
  for (const auto& path : files) {
    said.box += "\n" + Utf8FromPath(path);
    // operator+ takes its left side by value, so moving the line in and assigning the result back
    // lengthens it without copying what is there.
    said.line = std::move(said.line) + (" " + QuotedPath(path));
  }
}

// The sentences that both forms say alike, the box with a full stop of its own.
constexpr std::string_view kNotRemoved = "書き込んだ次のファイルを削除できませんでした:";
constexpr std::string_view kEarlierRemoved = "前回の分割ファイルは削除済みです";
constexpr std::string_view kEarlierLeft = "残っているのは次のファイルです:";

// Tells first of this run's files, then of the earlier split's. The box stays empty when nothing
// was written and no earlier split was removed, while the line has a sentence in each case.
Aftermath AftermathOf(const SplitError& error) {
  Aftermath said;
  // Tested before wrote_files: once something is left behind, the sentence that the written files
  // were removed would be untrue, and the user needs the names of the leftovers.
  if (!error.left_behind.empty()) {
    said.box = kNotRemoved;
    said.line = Say("these files written by this run could not be removed:",
                    "この実行で" + std::string(kNotRemoved));
    ListFiles(said, error.left_behind);
  } else if (error.wrote_files) {
    said.box = "書き込んだファイルは削除しました。";
    said.line = Say("the files written by this run were removed",
                    "この実行で書き込んだファイルは削除しました");
  } else {
    said.line = Say("nothing was written", "何も書き込んでいません");
  }
  if (error.earlier_split_removed) {
    // A blank line parts the two accounts. With nothing written there is no first account, and the
    // box text must not begin with empty lines.
    if (!said.box.empty()) {
      said.box += "\n\n";
    }
    said.box += std::string(kEarlierRemoved) + "。";
    said.line = Then(std::move(said.line),
                     Say("the earlier split there was removed", std::string(kEarlierRemoved)));
    if (!error.earlier_left.empty()) {
      said.box += kEarlierLeft;
      // English carries the sentence on, Japanese ends it and starts another. With 'a.001' left
      // over, the line ends "; the earlier split there was removed, all but: 'a.001'".
      said.line = std::move(said.line) + Say(", all but:", "。" + std::string(kEarlierLeft));
      ListFiles(said, error.earlier_left);
    }
  }
  return said;
}

// What a failure before anything was written adds: the files are as they were.
Phrase Untouched() {
  return Say("nothing was touched", "何も変更していません");
}

// A source that is there but that no split can read through: a folder, a device, a /proc file.
bool CannotBeSplit(const std::error_code& error) {
  return error == EngineErrc::kSizeUnknown || error == EngineErrc::kNotARegularFile;
}

// The reason for a failure whose headline already says `said`, or none when the reason would
// only say that again, as a file or folder not found would after the headline that the save
// folder is not found. Each system has codes of its own for it; the comparison takes them all.
std::string ReasonBeyond(std::errc said, const std::error_code& error) {
  return error == said ? std::string() : FailureReason(error, Language::kJapanese);
}

// The headline and CannotOpenLine both ask CannotBeSplit, so that the two forms agree on whether
// the file could not be opened or is of a kind that cannot be split. A new code of that kind
// belongs in CannotBeSplit, where it changes both.
Worded SourceUnreadable(const Facts& f) {
  return {CannotBeSplit(f.error.error) ? "このファイルは分割できません。"
                                       : "分割するファイルを開けません。",
          {f.reason},
          CannotOpenLine(f.error.path, f.error.error)};
}

// The box drops the reason when it would repeat the headline; the line, through FolderProblem,
// gets the error in full and chooses its own words.
Worded FolderMissing(const Facts& f) {
  return {"保存フォルダが見つかりません。",
          {ReasonBeyond(std::errc::no_such_file_or_directory, f.error.error)},
          FolderProblem(f.error.path, f.error.error)};
}

Worded FolderNotWritable(const Facts& f) {
  return {"保存フォルダに書き込めません。",
          {f.reason},
          WithReason(Say("cannot write into the folder " + f.path,
                         "フォルダ " + f.path + " に書き込めません"),
                     f.error.error)};
}

// `needed` and `available` are bytes here. The box shows them as KB with grouped digits, the line
// as exact byte counts without grouping.
Worded NotEnoughSpace(const Facts& f) {
  const std::string needed = std::to_string(f.error.needed);
  const std::string available = std::to_string(f.error.available);
  return {"保存フォルダの空き容量が足りません。",
          {"必要な容量: " + KilobyteText(f.error.needed, f.group_separator) +
           " KB\n空き容量: " + KilobyteText(f.error.available, f.group_separator) + " KB"},
          Say("not enough free space in " + f.path + ": the pieces need " + needed + " bytes, " +
                  available + " are free",
              f.path + " の空き容量が足りません: 分割ファイルには " + needed +
                  " バイト必要ですが、空きは " + available + " バイトです")};
}

// `needed` and `available` count files here, not bytes, so they are printed as they are, without
// KilobyteText.
Worded OutOfEntries(const Facts& f) {
  const std::string needed = std::to_string(f.error.needed);
  const std::string available = std::to_string(f.error.available);
  return {"保存フォルダのドライブには、これ以上ファイルを作れません。",
          {"必要なファイル数: " + needed + "\n作れるファイル数: " + available},
          Then(Say("the file system of " + f.path + " can make " + available +
                       " more files, and the split makes " + needed,
                   f.path + " のファイルシステムにはあと " + available +
                       " 個のファイルしか作れませんが、分割では " + needed + " 個作ります"),
               Untouched())};
}

// `path` is the piece that would grow too large, `needed` its size in bytes and `available` the
// largest file this process may write. This is a limit on one file, apart from the free space that
// NotEnoughSpace tells of.
Worded PieceTooLarge(const Facts& f) {
  const std::string needed = std::to_string(f.error.needed);
  const std::string available = std::to_string(f.error.available);
  return {"分割ファイルが、このプログラムの書き込めるファイルの大きさを超えます。",
          {"分割ファイルの大きさ: " + KilobyteText(f.error.needed, f.group_separator) +
           " KB\n書き込める大きさ: " + KilobyteText(f.error.available, f.group_separator) + " KB"},
          Then(Say(f.path + " would be " + needed +
                       " bytes, more than this process may write (a file-size limit of " +
                       available + " bytes)",
                   f.path + " は " + needed +
                       " バイトになり、このプロセスが書き込める大きさ (ファイルサイズの上限 " +
                       available + " バイト) を超えます"),
               Untouched())};
}

// `available` holds the piece size that was asked for and `needed` the least size the largest
// piece can have. They go in that order as max_size and smallest_largest; swapping them would turn
// the message round. No source length is passed, so the line leaves out its bracket.
Worded NoCountFits(const Facts& f) {
  return {"どの分割数でも、分割ファイルが指定の大きさに収まりません。",
          {},
          NoCountFitsLine(f.error.path, std::nullopt, f.error.available, f.error.needed)};
}

// Pads to four hex digits and grows beyond them: ':' gives "U+003A", U+1F600 gives "U+1F600". Even
// eight digits with "U+" and the final zero take 11 of the 16 bytes.
std::string CodePointText(std::string_view character) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(Utf8CodePoint(character)));
  return text;
}

struct Culprit {
  std::string shown;  // "':' (U+003A)"; empty for a byte that starts no UTF-8 character
  bool not_utf8 = false;
};

// Names the first character of `name` that the script could not hold, so that the user knows
// what to rename. Nothing when each character alone would pass.
std::optional<Culprit> UnsafeCharacter(std::string_view name, ScriptNameProblem problem) {
  // Walks by whole characters, so that one of several bytes is judged and shown as one. In "a:b"
  // under kForbiddenCharacter, 'a' passes and the ':' at offset 1 comes back as "':' (U+003A)".
  // For a problem that neither test below names, such as a device name, the walk can find nothing
  // but bytes that are not UTF-8.
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = Utf8CharacterLength(name.substr(at));
    // Ends the search whatever the problem is: without a character there is nothing to show or to
    // step over, and adding a length of 0 to `at` would loop for ever.
    if (length == 0) {
      return Culprit{{}, true};
    }
    const std::string_view character = name.substr(at, length);
    // A control character is shown by its code alone, since printing it would send it to the
    // terminal.
    const std::string shown = IsControl(character) ? CodePointText(character)
                                                   : "'" + std::string(character) + "' (" +
                                                         CodePointText(character) + ")";
    // The size test lets the one byte stand for the character. Without it, the lead byte of a
    // longer character would be looked up as if it were a character itself.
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

// The name the script cannot hold, and why: the box's reason and the command line's line.
struct NameWords {
  std::string box;
  Phrase line;
};

NameWords NameProblemWords(const SplitError& error, const std::optional<Culprit>& culprit) {
  const std::string quoted = QuotedPath(error.path.filename());
  // Brings its own leading blank, so that the sentence closes up when there is no culprit: "holds
  // the character ':' (U+003A), which" becomes "holds the character, which".
  const std::string which = culprit ? " " + culprit->shown : "";
  switch (error.name_problem) {
    case ScriptNameProblem::kEmpty:
      // Names the whole path, because the file name in `quoted` is empty here.
      return {"ファイル名がありません。",
              Say("the source " + QuotedPath(error.path) + " has no file name to give the pieces",
                  QuotedPath(error.path) + " には分割ファイルに付けるファイル名がありません")};
    case ScriptNameProblem::kForbiddenCharacter:
      return {"ファイル名に使えない文字 (\" < > : | ? * \\ / など) が含まれています。",
              Say("the name " + quoted + " holds the character" + which +
                      ", which Windows does not allow in file names (" +
                      std::string(kForbiddenCharactersShown) +
                      "); the join script could not name the file",
                  "名前 " + quoted + " には、Windows のファイル名に使えない文字" + which +
                      " が含まれています (" + std::string(kForbiddenCharactersShown) +
                      ")。結合用のバッチファイルに書けません")};
    case ScriptNameProblem::kNotInCodePage:
      // Without a culprit the English needs "a character" as its object; the Japanese sentence
      // reads on without one.
      return {"シフトJIS (コードページ 932) で表せない文字が含まれています。",
              Say("the name " + quoted + " holds" + (culprit ? which : " a character") +
                      ", which the Japanese code page of the join script (932) cannot hold; the "
                      "script could not name the file",
                  "名前 " + quoted +
                      " には、結合用のバッチファイルの文字コード (コードページ 932) "
                      "で表せない文字" +
                      which + " が含まれています")};
    case ScriptNameProblem::kDeviceName:
      return {
          "Windows が装置名として予約している名前 (CON, PRN, AUX, NUL, CONIN$, CONOUT$, "
          "COM1～COM9, LPT1～LPT9) です。",
          Say("the name " + quoted + " is one that Windows keeps for a device (" +
                  std::string(kDeviceNamesShown) +
                  ", with any extension); the join script could not rebuild the file under "
                  "it",
              "名前 " + quoted + " は Windows が装置名として予約している名前です (" +
                  std::string(kDeviceNamesShown) +
                  "、拡張子が付いたものも)。結合用のバッチファイルではこの名前のファイルを作れ"
                  "ません")};
    case ScriptNameProblem::kTrailingDotOrSpace:
      return {
          "名前がピリオドまたは空白で終わっています。Windows "
          "ではこの名前のファイルを作れません。",
          Say("the name " + quoted +
                  " ends in a dot or a space, which Windows drops from file names; the join "
                  "script could not rebuild the file under it",
              "名前 " + quoted +
                  " はピリオドまたは空白で終わっています。Windows ではこの名前のファイルを作"
                  "れません")};
    // UnsafeName answers kCodePageUnavailable before it calls this. Both cases leave the switch
    // for the general sentence below, with no reason for the box. They are listed in place of a
    // default, so that a compiler that checks switches can point out a new enumerator.
    case ScriptNameProblem::kCodePageUnavailable:
    case ScriptNameProblem::kNone:
      break;
  }
  return {{},
          Say("the join script cannot name " + quoted,
              "結合用のバッチファイルに " + quoted + " を書けません")};
}

Worded UnsafeName(const Facts& f) {
  const SplitError& error = f.error;
  if (error.name_problem == ScriptNameProblem::kCodePageUnavailable) {
    // Nothing is said of the name, which was never checked.
    return {
        "結合用のバッチファイルの文字コード (コードページ 932) への変換を準備できないため、"
        "分割できません。",
        {f.reason},
        Then(WithReason(Say("cannot set up the conversion into code page 932, which the join "
                            "script is written in",
                            "結合用のバッチファイルの文字コード (コードページ 932) への変換を"
                            "準備できません"),
                        error.error),
             Say("nothing was written", "何も書き込んでいません"))};
  }
  const std::optional<Culprit> culprit =
      UnsafeCharacter(Utf8FileName(error.path), error.name_problem);
  NameWords words = NameProblemWords(error, culprit);
  // For such a name `shown` is empty, and the line from NameProblemWords would have a gap where
  // the character belongs, so the whole line is replaced. The box keeps the words chosen by
  // name_problem.
  if (culprit && culprit->not_utf8) {
    const std::string quoted = QuotedPath(error.path.filename());
    words.line = Say(
        "the name " + quoted + " is not valid UTF-8, so the join script could not name the file",
        "名前 " + quoted + " は UTF-8 として正しくないため、結合用のバッチファイルに書けません");
  }
  return {"このファイル名は結合用のバッチファイルに書けないため、分割できません。",
          {std::move(words.box)},
          std::move(words.line)};
}

Worded NameTooLong(const Facts& f) {
  const std::string needed = std::to_string(f.error.needed);
  const std::string available = std::to_string(f.error.available);
  // Folder and name are told apart because the limit belongs to the folder's file system and
  // applies to the last part of the path, not to its whole length.
  const std::string folder = QuotedPath(f.error.path.parent_path());
  const std::string name = QuotedPath(f.error.path.filename());
#ifdef _WIN32
  // Windows counts a name's length in UTF-16 characters.
  Phrase line =
      Say("the name is too long for the folder " + folder + ": " + name + " takes " + needed +
              " characters, and its file system takes at most " + available,
          "フォルダ " + folder + " にはファイル名が長すぎます: " + name + " は " + needed +
              " 文字で、このファイルシステムでは " + available + " 文字までです");
#else
  // Counted in bytes here, so a Japanese name reaches the limit with far fewer characters: 90 kana
  // at 3 bytes each in UTF-8 make 270 bytes.
  Phrase line =
      Say("the name is too long for the folder " + folder + ": " + name + " takes " + needed +
              " bytes, and its file system takes at most " + available,
          "フォルダ " + folder + " にはファイル名が長すぎます: " + name + " は " + needed +
              " バイトで、このファイルシステムでは " + available + " バイトまでです");
#endif
  return {"ファイル名が長すぎるため、分割ファイルを作れません。",
          {"このフォルダのファイル名は " + available + " バイトまでですが、" + needed +
           " バイトになります。"},
          std::move(line)};
}

Worded SourceIsOutput(const Facts& f) {
  return {"分割するファイルが、分割で置き換えられるファイルと同じです。",
          {},
          Say("the source is " + f.path + ", one of the files the split would replace",
              "分割するファイル " + f.path + " は、分割で置き換えられるファイルの一つです")};
}

// `path` is the file's name inside the save folder, taken apart so that the line can say what is
// being split and where to.
Worded SplitUnderWay(const Facts& f) {
  const std::string name = QuotedPath(f.error.path.filename());
  const std::string folder = QuotedPath(f.error.path.parent_path());
  return {"同じ名前のファイルの分割が、この保存フォルダで実行中です。",
          {"終わってからやり直してください。"},
          Say("another split of " + name + " into the folder " + folder +
                  " is under way; try again once it has ended",
              name + " のフォルダ " + folder +
                  " への分割がほかに実行中です。終わってからやり直してください")};
}

// The file in the way as the box names it: what it is.
std::string FileInTheWayHeadline(const std::error_code& error) {
  if (error == std::errc::is_a_directory) {
    return "分割ファイルを書き込む場所にフォルダがあります。";
  }
  if (error == EngineErrc::kOtherOwner) {
    return "保存フォルダに、ほかのユーザーの同じ名前のファイルがあります。";
  }
  if (error == EngineErrc::kOtherNames) {
    return "保存フォルダに、ほかの名前 (ハードリンク) も持つ同じ名前のファイルがあります。";
  }
  // Whatever other code comes gets this sentence, so a new kind of obstacle needs its own test
  // above if it is not simply a file that this program did not make.
  return "保存フォルダに、このプログラムが作ったものではない同じ名前のファイルがあります。";
}

// The file in the way as the line names it: what it is, and what it stands in the way of.
Phrase FileInTheWayLine(const Facts& f) {
  const std::string& path = f.path;
  const std::error_code& error = f.error.error;
  if (error == std::errc::is_a_directory) {
    return Say(path + " is a folder where a piece goes; it stays, and nothing was touched",
               "分割ファイルを書き込む場所 " + path +
                   " にフォルダがあります。このフォルダはそのままで、何も変更していません");
  }
  if (error == EngineErrc::kOtherOwner || error == EngineErrc::kOtherNames) {
    // The reason stands in the middle of the sentence, so its halves are placed by hand; operator+
    // could add it only at the end.
    const Phrase reason = Reason(error);
    return Say(path + " is in the way of the script the split writes, and " + reason.english +
                   "; it stays, and nothing was touched",
               path + " は分割で書き込むバッチファイルの場所にあり、" + reason.japanese +
                   "。このファイルはそのままで、何も変更していません");
  }
  // From here the error tells no more, and the extension shows which of the split's files belongs
  // in this place: the checksums, the script while it is being written, or else the join script.
  // The comparison is exact, so ".SHA256" would count as a join script.
  if (f.error.path.extension() == ".sha256") {
    return Say(path +
                   " holds no checksums that Orindel wrote for this name; it stays, and the "
                   "split cannot put its own checksums there",
               path +
                   " はこのプログラムがこの名前に書いたチェックサムではありません。このファイル"
                   "はそのままで、分割のチェックサムをここに置けません");
  }
  if (f.error.path.extension() == ".tmp") {
    return Say(path +
                   " was not left by an earlier split; it stays, and the split cannot use its "
                   "name for the script it writes",
               path +
                   " は前回の分割が残したものではありません。このファイルはそのままで、分割で"
                   "書き込むバッチファイルにこの名前を使えません");
  }
  return Say(path +
                 " is not a join script that Orindel wrote; it stays, and the split cannot put "
                 "its own script there",
             path +
                 " はこのプログラムが書いた結合用のバッチファイルではありません。このファイル"
                 "はそのままで、分割のバッチファイルをここに置けません");
}

Worded FileInTheWay(const Facts& f) {
  // Asks for a folder with the same test as the headline and the line do, so that all three speak
  // of a folder or all three of a file.
  return {FileInTheWayHeadline(f.error.error),
          {f.error.error == std::errc::is_a_directory
               ? "このフォルダは削除しないため、分割できません。"
               : "このファイルは削除しないため、分割できません。"},
          FileInTheWayLine(f)};
}

// Both forms say that the folder is as it was, so this entry fits a removal that failed before
// anything changed. A failure after the earlier split was removed has to go through UnderWay,
// which reads earlier_split_removed.
Worded CannotRemove(const Facts& f) {
  return {"前回の分割ファイルを削除できないため、分割できません。",
          {f.reason, "保存フォルダのファイルはそのままです。"},
          Then(WithReason(Say("cannot remove " + f.path + " of the earlier split",
                              "前回の分割ファイル " + f.path + " を削除できません"),
                          f.error.error),
               Untouched())};
}

// Checksums where the new ones go that a join of the new pieces would read as theirs, and refuse.
Worded ChecksumsUnusable(const Facts& f) {
  const SplitError& error = f.error;
  const std::string stays =
      "新しい分割ファイルの結合でこのファイルが拒まれるため、このファイルは削除せず、分割も"
      "しません。";
  // Begins in lower case because Then puts it after "; ", behind either of the two first halves
  // below.
  const Phrase line_stays =
      Say("it stays, and nothing was touched, since a join of the new pieces would refuse it",
          "新しい分割ファイルの結合でこのファイルが拒まれるため、このファイルはそのままで、何も"
          "変更していません");
  // A link is answered first, as its own words explain it: neither a line number nor the system's
  // reason is added.
  if (error.error == FileErrc::kIsALink) {
    return {
        "保存フォルダのチェックサムのファイルの場所に、リンクがあります。",
        {stays},
        Then(Say(f.path + " is a link where the pieces' checksums go, which a join does not "
                          "follow",
                 "チェックサムのファイルの場所 " + f.path + " はリンクで、結合ではたどりません"),
             line_stays)};
  }
  const std::string where =
      error.line == 0 ? std::string() : std::to_string(error.line) + " 行目: ";
  // Parts a file whose contents are at fault from one that could not be read. In the first case
  // the line number follows the reason, as AtLine's words are made to do; in the second the line
  // gives the reason alone.
  Phrase line = IsChecksumFault(error.error)
                    ? Say(f.path + " names pieces of this name but is no earlier split's checksums",
                          f.path +
                              " はこの名前の分割ファイルを挙げていますが、前回の分割のチェックサム"
                              "ではありません") +
                          ": " + Reason(error.error) + AtLine(error.line)
                    : WithReason(Say("cannot read the checksums " + f.path,
                                     "チェックサムのファイル " + f.path + " を読み込めません"),
                                 error.error);
  return {"保存フォルダのチェックサムのファイルが、前回の分割のものか確かめられません。",
          {where + f.reason, stays},
          Then(std::move(line), line_stays)};
}

// Whether a failure once the run was under way says the system's reason for it.
enum class Cause { kUnsaid, kSaid };

// A failure once the run was under way: what failed, then what became of the files.
Worded UnderWay(const Facts& f, std::string_view headline, Phrase what, Cause cause,
                bool names_path = true) {
  // Asked once for both forms: `box` becomes the last detail, and `line` follows what failed.
  Aftermath after = AftermathOf(f.error);
  std::vector<std::string> details;
  // kUnsaid is for failures whose headline already gives the cause, such as a source that became
  // shorter; the error's text is then left out of both forms.
  if (cause == Cause::kSaid) {
    details.push_back(f.reason);
    // Has to come before Then, so that the colon and reason follow what failed and not the fate of
    // the files: "cannot read 'a.bin': <reason>; the files written by this run were removed".
    what = WithReason(std::move(what), f.error.error);
  }
  details.push_back(std::move(after.box));
  return {std::string(headline), std::move(details), Then(std::move(what), after.line), names_path};
}

Worded ReadFailed(const Facts& f) {
  return UnderWay(f, "分割するファイルを読み込めませんでした。",
                  Say("cannot read " + f.path, f.path + " を読み込めません"), Cause::kSaid);
}

Worded SourceShrunk(const Facts& f) {
  return UnderWay(
      f, "分割中にファイルが短くなりました。",
      Say(f.path + " became shorter during the split", f.path + " が分割中に短くなりました"),
      Cause::kUnsaid);
}

// UnderWay copies the headline into a string of its own, so a view of the temporary text that
// FailureReason returns lasts long enough.
Worded SourceChanged(const Facts& f) {
  // The box's headline is the engine's reason in our words, which says it all.
  return UnderWay(f, FailureReason(EngineErrc::kSourceChanged, Language::kJapanese),
                  Say(f.path + " changed during the split", f.path + " が分割中に変更されました"),
                  Cause::kUnsaid);
}

Worded WriteFailed(const Facts& f) {
  return UnderWay(f, "ファイルを書き込めませんでした。",
                  Say("cannot write " + f.path, f.path + " に書き込めません"), Cause::kSaid);
}

Worded Cancelled(const Facts& f) {
  // The box names no file: the user stopped the run.
  return UnderWay(f, "分割を中止しました。", Say("stopped", "中止しました"), Cause::kUnsaid, false);
}

// The words of last resort, for a failure that has none of its own.
Worded Unworded(const Facts& f) {
  return {"分割できませんでした。",
          {f.reason},
          WithReason(Say("the split of " + f.path + " failed", f.path + " の分割に失敗しました"),
                     f.error.error)};
}

using Entry = Worded (*)(const Facts&);

// A new SplitFailure needs a function above and a row here. Without the row nothing breaks, but
// the user gets the general words of Unworded. The first matching row is taken.
constexpr std::pair<SplitFailure, Entry> kEntries[] = {
    {SplitFailure::kSourceUnreadable, SourceUnreadable},
    {SplitFailure::kFolderMissing, FolderMissing},
    {SplitFailure::kFolderNotWritable, FolderNotWritable},
    {SplitFailure::kNotEnoughSpace, NotEnoughSpace},
    {SplitFailure::kOutOfEntries, OutOfEntries},
    {SplitFailure::kPieceTooLarge, PieceTooLarge},
    {SplitFailure::kNoCountFits, NoCountFits},
    {SplitFailure::kUnsafeName, UnsafeName},
    {SplitFailure::kNameTooLong, NameTooLong},
    {SplitFailure::kSourceIsOutput, SourceIsOutput},
    {SplitFailure::kSplitUnderWay, SplitUnderWay},
    {SplitFailure::kFileInTheWay, FileInTheWay},
    {SplitFailure::kCannotRemove, CannotRemove},
    {SplitFailure::kChecksumsUnusable, ChecksumsUnusable},
    {SplitFailure::kReadFailed, ReadFailed},
    {SplitFailure::kSourceShrunk, SourceShrunk},
    {SplitFailure::kSourceChanged, SourceChanged},
    {SplitFailure::kWriteFailed, WriteFailed},
    {SplitFailure::kCancelled, Cancelled},
};

Worded WordsOf(const SplitError& error, std::string_view group_separator) {
  // The reason is fetched in Japanese for the box alone; the line asks for it in both languages
  // through Reason or WithReason.
  const Facts facts{error, group_separator, QuotedPath(error.path),
                    FailureReason(error.error, Language::kJapanese)};
  for (const auto& [failure, entry] : kEntries) {
    if (failure == error.failure) {
      return entry(facts);
    }
  }
  return Unworded(facts);
}

}  // namespace

std::string SplitFailureBox(const SplitError& error, std::string_view group_separator) {
  const Worded words = WordsOf(error, group_separator);
  // An empty path stands for no file to name, as after the user stopped the run.
  return BoxText(words.headline, words.names_path ? error.path : std::filesystem::path(),
                 words.details);
}

Phrase SplitFailureLine(const SplitError& error) {
  // The entry words the box as well, and that half is dropped here. The empty separator therefore
  // has no effect, since the line does not group its digits.
  return WordsOf(error, {}).line;
}

Phrase CannotOpenLine(const std::filesystem::path& path, const std::error_code& error) {
  // These files are there, so "cannot open" would send the user looking for the wrong trouble.
  if (CannotBeSplit(error)) {
    return Say("cannot split " + QuotedPath(path) + ": ",
               QuotedPath(path) + " は分割できません: ") +
           Reason(error);
  }
  return WithReason(Say("cannot open " + QuotedPath(path), QuotedPath(path) + " を開けません"),
                    error);
}

Phrase NoCountFitsLine(const std::filesystem::path& source,
                       std::optional<std::int64_t> source_length, std::int64_t max_size,
                       std::int64_t smallest_largest) {
  const std::string path = QuotedPath(source);
  // Both halves are empty for an unknown length, so the sentence closes up around them.
  const Phrase length = source_length ? Say(" (" + std::to_string(*source_length) + " bytes)",
                                            " (" + std::to_string(*source_length) + " バイト)")
                                      : Phrase();
  // For 1000 bytes and a limit of 10, 99 pieces hold at most 990, so the largest has at least 11:
  // "no count from 2 to 99 cuts 'a.bin' (1000 bytes) into pieces of at most 10 bytes; the largest
  // piece is at least 11 bytes". The second sentence needs no singular, as that size lies above a
  // limit of 1 or more.
  return Then(
      Say("no count from 2 to 99 cuts " + path + length.english + " into pieces of at most " +
              std::to_string(max_size) + (max_size == 1 ? " byte" : " bytes"),
          "2 から 99 のどの分割数でも、" + path + length.japanese + " を " +
              std::to_string(max_size) + " バイト以下の分割ファイルにできません"),
      Say("the largest piece is at least " + std::to_string(smallest_largest) + " bytes",
          "最も大きい分割ファイルは " + std::to_string(smallest_largest) +
              " バイト以上になります"));
}

// Says which request stopped the run where the entry Cancelled says just "stopped"; the account of
// the files is the same, as both take it from AftermathOf.
Phrase StoppedSplitLine(const SplitError& error, std::string_view stopped_by) {
  return Then(StoppedBy(stopped_by), AftermathOf(error).line);
}

// Takes no SplitError: with nothing written there is no aftermath to read, and the sentence says
// so itself.
Phrase StoppedBeforeWritingLine(std::string_view stopped_by) {
  return Say("stopped by " + std::string(stopped_by) + " before anything was written",
             StopRequestBefore(stopped_by, "で中止しました。何も書き込んでいません"));
}

}  // namespace orindel::words
