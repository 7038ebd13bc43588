/*
 * Words what the command line tells its user, as phrases that carry an English and a Japanese
 * text. Fixed help texts come from a table searched by key; usage errors and hints are put
 * together from the words the caller passes. Names of stop requests arrive in English and are
 * turned into Japanese by replacing known phrases, which the help footer for a split also relies
 * on. Nothing here keeps state between calls.
 */
#include "words/command_line_words.h"

#include <array>
#include <string>

namespace orindel::words {

namespace {

struct HelpEntry {
  HelpText text;
  std::string_view english;
  std::string_view japanese;
};

// One row for each text; the order of the rows is free, since Help searches by key. Neighbouring
// literals join with nothing between them, so an English text cut across lines needs its space
// inside the quotes. The checksum text has a row in each branch of the #ifdef, and a build takes
// one of them, so a change to it usually belongs in both.
constexpr HelpEntry kHelp[] = {
    {HelpText::kProgram,
     "Cuts a file into 2 to 99 pieces NAME[01].bun .. NAME[NN].bun of nearly equal size and "
     "writes NAME.bat beside them, a script that rebuilds the file with COPY /B on Windows.",
     "ファイルを 2 から 99 個の、ほぼ同じ大きさの分割ファイル NAME[01].bun .. "
     "NAME[NN].bun に分け、その横に NAME.bat を書きます。NAME.bat は Windows の COPY /B "
     "で元のファイルに戻すバッチファイルです。"},
    {HelpText::kOptions, "Options", "オプション"},
    {HelpText::kHelpOption, "Print this help message and exit", "このヘルプを表示して終了します"},
    {HelpText::kCommands, "Subcommands", "コマンド"},
    {HelpText::kVersionOption, "Display program version information and exit",
     "バージョンを表示して終了します"},
    {HelpText::kExitStatus,
     "Exit status: 0 when done, 1 when the work failed (the message says why), 2 for "
     "a usage error.",
     "終了ステータス: 0 は完了、1 は失敗 (メッセージが理由を示します)、2 "
     "はコマンドラインの誤りです。"},
    {HelpText::kSplit, "Write the pieces and the join script, replacing those of an earlier split.",
     "分割ファイルと結合用のバッチファイルを書きます。前回の分割ファイルは置き換えま"
     "す。"},
    {HelpText::kSource, "The file to cut", "分割するファイル"},
    {HelpText::kParts, "How many pieces, 2 to 99", "分割数 (2 から 99)"},
    {HelpText::kMaxSize,
     "Cut into the fewest pieces (2 to 99) that are none larger than SIZE "
     "bytes; a K, M, G or T suffix counts in powers of 1024",
     "どの分割ファイルも SIZE バイト以下になる、最も少ない分割数 (2 から "
     "99) で分割します。K、M、G、T は 1024 の累乗です"},
    {HelpText::kSplitFolder, "The folder to write into (default: the current one)",
     "書き込むフォルダ (既定: 現在のフォルダ)"},
    {HelpText::kQuiet, "No progress line on a terminal", "端末に進み具合を表示しません"},
#ifdef _WIN32
    // Windows has no command that reads the file back.
    {HelpText::kChecksums,
     "Also write NAME.sha256, the SHA-256 of each piece and of the whole file, by which "
     "join and verify tell a damaged piece",
     "NAME.sha256 も書きます。分割ファイルごとと元のファイル全体の SHA-256 で、"
     "join と verify は壊れた分割ファイルを見分けます"},
#else
    {HelpText::kChecksums,
     "Also write NAME.sha256, the SHA-256 of each piece and of the whole file, which "
     "'sha256sum -c' reads and by which join and verify tell a damaged piece",
     "NAME.sha256 も書きます。分割ファイルごとと元のファイル全体の SHA-256 で、"
     "'sha256sum -c' で確かめられ、join と verify は壊れた分割ファイルを見分けます"},
#endif
    {HelpText::kNoSync,
     "End once the files are written, without waiting for them to reach the "
     "disk (after a power cut the script may then stand beside pieces that "
     "are cut short)",
     "ファイルを書いたら、ディスクに届くのを待たずに終わります (停電のあとで"
     "は、途中までの分割ファイルの横にバッチファイルがあることがあります)"},
    {HelpText::kPlan, "Show each piece's file name, size in bytes and size in KB.",
     "分割ファイルごとに、ファイル名、バイト数、KB 単位の大きさを表示します。"},
    {HelpText::kJoin,
     "Rebuild the file that a join script names from its pieces, without a command "
     "interpreter. Refuses when the file already exists.",
     "結合用のバッチファイルが名指すファイルを、コマンドインタープリターを使わずに分割"
     "ファイルから元に戻します。そのファイルがすでにあるときは戻しません。"},
    {HelpText::kJoinScript, "NAME.bat, beside its pieces", "分割ファイルの横にある NAME.bat"},
    {HelpText::kJoinFolder, "The folder to write the file into (default: the script's folder)",
     "元に戻したファイルを書くフォルダ (既定: バッチファイルのフォルダ)"},
    {HelpText::kVerify,
     "Check every piece that a join script lists against the checksums beside it "
     "(NAME.sha256), without joining: each is good, damaged or missing. Exit status "
     "0 only when all are good.",
     "結合用のバッチファイルが挙げる分割ファイルを、結合せずに、横にあるチェックサム "
     "(NAME.sha256) と照らし合わせます。それぞれ正常、破損、見つからない、のどれか"
     "です。すべて正常のときだけ終了ステータスは 0 です。"},
    {HelpText::kVerifyScript, "NAME.bat, beside its pieces and NAME.sha256",
     "分割ファイルと NAME.sha256 の横にある NAME.bat"},
    {HelpText::kEmptyFolder,
     "an empty name is no folder; leave the option out for the "
     "default",
     "空の名前はフォルダではありません。既定のフォルダにするには、"
     "このオプションを省いてください"},
    {HelpText::kUnexpectedFailure, "an unexpected failure ended the work",
     "予期しない失敗で処理が終わりました"},
};

// The array's size is written out: a ninth row does not compile until the 8 is raised, and a row
// taken out without lowering it leaves an empty pair at the end.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kJapaneseHelpLabels = {{
    {"Usage", "使い方"},
    {"OPTIONS", "オプション"},
    {"SUBCOMMAND", "コマンド"},
    {"SUBCOMMANDS", "コマンド"},
    {"Positionals", "引数"},
    {"REQUIRED", "(必須)"},
    {"Excludes", "併用不可"},
    {"Needs", "必要なもの"},
}};

// The Japanese of a stop request as base names it in English, or of a list of them.
std::string JapaneseStopRequest(std::string_view english) {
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
  // Each pair is applied to the whole text before the next one. "logging off or shutting down"
  // first becomes "ログオフ or shutting down", then "ログオフ or シャットダウン", and the " or " pair makes it
  // "ログオフ、シャットダウン". Whatever matches no pair stays in English.
  for (const auto& [from, to] : kWords) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), to);
      // The search goes on behind the text just put in, so a replacement is not searched again by
      // its own pair and the loop ends even if `to` should contain `from`.
      at += to.size();
    }
  }
  return text;
}

}  // namespace

Phrase StopRequestText(std::string_view english) {
  return {std::string(english), JapaneseStopRequest(english)};
}

// Joins the translated name to the Japanese that follows it, with a space only where the name ends
// in an ASCII character. A name left untranslated, such as "SIGTERM", gets the space; "shutting
// down" becomes "シャットダウン", which ends in a byte of 0x80 or above, and gets none.
std::string StopRequestBefore(std::string_view english, std::string_view rest) {
  std::string text = JapaneseStopRequest(english);
  // The emptiness test must come first, as back() needs a character. Without the cast, a byte of
  // 0x80 or above would be negative where char is signed, and would pass for ASCII.
  if (!text.empty() && static_cast<unsigned char>(text.back()) < 0x80) {
    text += ' ';
  }
  return text + std::string(rest);
}

Phrase StandardOutputFailure(const std::error_code& error) {
  return WithReason(Say("cannot write to standard output", "標準出力に書き込めません"), error);
}

// What the words mean depends on the fault: the first is mostly the argument at fault, and the
// second is the value given, the other option or a finished message. For kUnexpected every word is
// an argument of its own.
Phrase UsageProblemLine(const UsageProblem& problem) {
  const std::vector<std::string>& words = problem.words;
  // A word that was not supplied reads as empty, so a problem with too few words still gives a
  // line and no access past the end.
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
      // The English changes with the number of words; the Japanese has one form for both.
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
      // Two words are alternatives, either of which would do: "A" and "B" give "A or B is
      // required". Words after the second are not shown.
      if (words.size() > 1) {
        return Say(word(0) + " or " + word(1) + " is required",
                   word(0) + " か " + word(1) + " を指定してください");
      }
      return Say(word(0) + " is required", word(0) + " を指定してください");
    case UsageFault::kExcluded:
      return Say(word(0) + " excludes " + word(1),
                 word(0) + " と " + word(1) + " は一緒に指定できません");
    case UsageFault::kBadValue:
      // The second word is already a message, and goes out as it came, with no translation made
      // here.
      return Same(word(0) + ": " + word(1));
    // Leaves the switch for the general message below, as a value outside the enum would. With no
    // default label, a compiler that checks switches over enums can point out a fault added
    // without a case.
    case UsageFault::kNotUnderstood:
      break;
  }
  return Say("the command line cannot be read", "コマンドラインを読み取れません");
}

// The commands are spelled out here and again under kNoCommand, in both languages, so a new
// command has to be added in each place.
Phrase UnknownCommandLine(std::string_view word) {
  const std::string quoted(word);
  return Say("unknown command " + quoted + "; the commands are split, plan, join and verify",
             quoted + " はコマンドではありません。コマンドは split、plan、join、verify です");
}

// Brings its own line end, unlike the other messages here.
Phrase HelpHint(std::string_view program) {
  const std::string name(program);
  return Say("Run '" + name + " --help' for more information.\n",
             "詳しくは '" + name + " --help' を実行してください。\n");
}

// The user's text is quoted once for both languages and the wording follows it: "1" gives "'1' is
// not a piece count: ...". The limits 2 and 99 are only words here and stand in several help texts
// too, so they have to change together.
Phrase NotAPieceCount(std::string_view text) {
  return Same("'" + std::string(text) + "'") +
         Say(" is not a piece count: a whole number from 2 to 99",
             " は分割数ではありません: 2 から 99 までの整数を指定してください");
}

Phrase NotASize(std::string_view text) {
  return Same("'" + std::string(text) + "'") +
         Say(" is not a size: a number of bytes above 0, optionally followed by K, "
             "M, G or T (powers of 1024)",
             " は大きさではありません: 1 以上のバイト数を、必要なら K、M、G、T "
             "(1024 の累乗) を付けて指定してください");
}

// A key with no row gives an empty phrase, not an error.
Phrase Help(HelpText text) {
  for (const HelpEntry& entry : kHelp) {
    if (entry.text == text) {
      return Say(std::string(entry.english), std::string(entry.japanese));
    }
  }
  return {};
}

// `stops` has to be the English wording, because the Japanese half is made by matching English
// phrases in it. The English half takes it unchanged in mid-sentence; the Japanese half goes
// through StopRequestBefore, since the text after the name follows it directly.
Phrase SplitHelpFooter(std::string_view stops) {
  return Say(
      "The script NAME.bat is put in place only once every piece is whole and on the disk, and "
      "the split ends then. A split stopped by " +
          std::string(stops) +
          ", or one that fails, removes every file it has written and leaves no script. Only one "
          "split of a name into a folder runs at a time.",
      "バッチファイル NAME.bat は、すべての分割ファイルがそろってディスクに書かれてから置かれ、"
      "分割はそこで終わります。" +
          StopRequestBefore(stops,
                            "で中止した分割や失敗した分割は、書き込んだファイルをすべて削除し、"
                            "バッチファイルを残しません。同じ名前の同じフォルダへの分割は、一度"
                            "に一つだけ実行されます。"));
}

// The span views a constant array that lasts as long as the program, so a caller may keep it.
std::span<const std::pair<std::string_view, std::string_view>> JapaneseHelpLabels() {
  return kJapaneseHelpLabels;
}

// Both texts end in a space, so that what is put after them stands apart.
Phrase ProgressPiece() {
  return Say("piece ", "分割ファイル ");
}

}  // namespace orindel::words
