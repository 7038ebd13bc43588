/*
 * Turns the outcome of a split, and the refusals of a drop, into the Japanese text the user reads.
 * A failure's kind picks the headline, its error code and figures become the detail lines, and one
 * helper joins headline, path and details with blank lines. Failures that stop a run under way
 * also get an account of which files were removed and which remain. An empty detail is dropped
 * when the text is joined, so the other helpers return an empty string when they have nothing to
 * say. No state is kept between calls: each text depends on the arguments alone.
 */
#include "ui/split_messages.h"

#include <filesystem>
#include <initializer_list>

#include "base/file_errors.h"
#include "base/os_error.h"
#include "base/path_text.h"
#include "engine/errors.h"
#include "engine/failure_reason.h"

namespace orindel::ui {
namespace {

constexpr std::string_view kFilesRemoved = "書き込んだファイルは削除しました。";

// The second argument matters only for kCodePageUnavailable, where it supplies the reason on a
// line of its own. kNone gives an empty string, which Compose leaves out.
std::string NameProblemText(ScriptNameProblem problem, const std::error_code& code_page_error) {
  switch (problem) {
    case ScriptNameProblem::kForbiddenCharacter:
      return "ファイル名に使えない文字 (\" < > : | ? * \\ / など) が含まれています。";
    case ScriptNameProblem::kNotInCodePage:
      return "シフトJIS (コードページ 932) で表せない文字が含まれています。";
    case ScriptNameProblem::kEmpty:
      return "ファイル名がありません。";
    case ScriptNameProblem::kDeviceName:
      return "Windows が装置名として予約している名前 (CON, PRN, AUX, NUL, CONIN$, CONOUT$, "
             "COM1～COM9, LPT1～LPT9) です。";
    case ScriptNameProblem::kTrailingDotOrSpace:
      return "名前がピリオドまたは空白で終わっています。Windows "
             "ではこの名前のファイルを作れません。";
    case ScriptNameProblem::kCodePageUnavailable:
      // The name was never checked: the system could not set up the conversion.
      return "コードページ 932 への変換を準備できないため、ファイル名を確かめられません。\n" +
             ReasonText(code_page_error);
    case ScriptNameProblem::kNone:
      break;
  }
  return {};
}

// A message in the window's usual layout: what happened, a blank line, the file or folder, and
// further lines each after a blank one.
std::string Compose(std::string_view headline, const std::filesystem::path& path,
                    std::initializer_list<std::string_view> details) {
  // The details are views, often of strings made in the caller's argument list. Those live until
  // the call's full expression ends, and everything is copied into `text` before then.
  std::string text(headline);
  // A cancelled split passes an empty path, and its headline is then followed directly by the
  // details.
  if (!path.empty()) {
    text += "\n\n";
    text += Utf8FromPath(path);
  }
  for (std::string_view detail : details) {
    // Skipping an empty detail together with its blank line lets callers pass Aftermath or
    // ReasonBeyond without checking the result: details of "" and "x" after a path give headline,
    // path and "x", with no gap between.
    if (!detail.empty()) {
      text += "\n\n";
      text += detail;
    }
  }
  return text;
}

// What became of the files once a run that was under way stopped: this run's own, and those of
// the earlier split when they were removed.
std::string Aftermath(const SplitError& error) {
  std::string text;
  // Files that could not be deleted take precedence over wrote_files, so the sentence saying that
  // the written files were removed appears only when none is listed as left. A run that wrote
  // nothing adds nothing here.
  if (!error.left_behind.empty()) {
    text = "書き込んだ次のファイルを削除できませんでした:";
    for (const auto& path : error.left_behind) {
      text += "\n" + Utf8FromPath(path);
    }
  } else if (error.wrote_files) {
    text = kFilesRemoved;
  }
  if (error.earlier_split_removed) {
    // The blank line goes in only when this run's own files were spoken of first. With wrote_files
    // set, nothing left behind and the earlier split gone, the text is the two removal sentences
    // with a blank line between them.
    if (!text.empty()) {
      text += "\n\n";
    }
    if (error.earlier_left.empty()) {
      text += "前回の分割ファイルは削除済みです。";
    } else {
      text += "前回の分割ファイルは削除済みです。残っているのは次のファイルです:";
      for (const auto& path : error.earlier_left) {
        text += "\n" + Utf8FromPath(path);
      }
    }
  }
  return text;
}

// The reason for a failure whose headline already says `said`, or none when the reason would
// only say that again, as "ファイルまたはフォルダが見つかりません。" after
// "保存フォルダが見つかりません。" would. Each system has codes of its own for it; the
// comparison takes them all.
std::string ReasonBeyond(std::errc said, const std::error_code& error) {
  // std::errc is a portable condition, so this == asks the code's category whether the two are
  // equivalent instead of comparing numbers.
  return error == said ? std::string() : ReasonText(error);
}

}  // namespace

std::string DropFolderMessage(std::string_view folder) {
  return Compose("フォルダは分割できません。分割するファイルをドロップしてください。",
                 PathFromUtf8(folder), {});
}

std::string DropNotLocalMessage(std::string_view address) {
  // The address is no file system path, so it is appended as it came rather than put through
  // Compose, which takes a path.
  return "このコンピュータのファイルではないため、分割できません。\n\n" + std::string(address);
}

std::string BusyText(int percent) {
  return std::string(kBusyText) + " " + std::to_string(percent) + "%";
}

std::string ProgressText(int index, int count) {
  return std::to_string(index) + "/" + std::to_string(count);
}

std::string CompletionMessage(int count) {
  return "正常終了しました。分割数 = " + std::to_string(count) + " ";
}

std::optional<std::string> LongScriptPathNotice(const std::filesystem::path& script) {
#ifdef _WIN32
  // MAX_PATH, with the null that ends the path.
  constexpr std::size_t kLongestRunnable = 259;
  // On Windows native() holds UTF-16 units, the unit of the limit: 259 passes and 260 gets the
  // notice. The path is measured as given, so the caller has to pass the full path for the count
  // to mean anything.
  if (script.native().size() > kLongestRunnable) {
    return Compose(
        "結合用のバッチファイルのパスが 260 文字以上あるため、ダブルクリックでは実行"
        "できません。",
        script,
        {"パスの短いフォルダに移してから実行するか、orindel-split join "
         "で結合してください。"});
  }
#else
  (void)script;
#endif
  return std::nullopt;
}

std::string ReasonText(const std::error_code& error) {
  // The language is fixed here, so the messages of this namespace take their reasons through this
  // function.
  return FailureReason(error, Language::kJapanese);
}

// `needed` and `available` change meaning with the failure: sizes shown in KB for space and piece
// size, bytes of a file name for kNameTooLong, and numbers of files for kOutOfEntries. Each case
// must therefore format them itself.
std::string FailureMessage(const SplitError& error, std::string_view group_separator) {
  const std::string reason = ReasonText(error.error);
  switch (error.failure) {
    case SplitFailure::kSourceUnreadable:
      // For these two codes the obstacle is the kind of file rather than opening it, so the
      // headline says that it cannot be split.
      if (error.error == EngineErrc::kSizeUnknown || error.error == EngineErrc::kNotARegularFile) {
        return Compose("このファイルは分割できません。", error.path, {reason});
      }
      return Compose("分割するファイルを開けません。", error.path, {reason});
    case SplitFailure::kFolderMissing:
      return Compose("保存フォルダが見つかりません。", error.path,
                     {ReasonBeyond(std::errc::no_such_file_or_directory, error.error)});
    case SplitFailure::kFolderNotWritable:
      return Compose("保存フォルダに書き込めません。", error.path, {reason});
    case SplitFailure::kNotEnoughSpace: {
      const std::string sizes = "必要な容量: " + KilobyteText(error.needed, group_separator) +
                                " KB\n空き容量: " + KilobyteText(error.available, group_separator) +
                                " KB";
      return Compose("保存フォルダの空き容量が足りません。", error.path, {sizes});
    }
    case SplitFailure::kUnsafeName:
      if (error.name_problem == ScriptNameProblem::kCodePageUnavailable) {
        // Nothing is said of the name, which was never checked.
        return Compose(
            "結合用のバッチファイルの文字コード (コードページ 932) への変換を準備できないため、"
            "分割できません。",
            error.path, {reason});
      }
      return Compose("このファイル名は結合用のバッチファイルに書けないため、分割できません。",
                     error.path, {NameProblemText(error.name_problem, error.error)});
    case SplitFailure::kNameTooLong: {
      // With available 255 and needed 260 this says that names in the folder may have up to 255
      // bytes but this one would have 260.
      const std::string limit = "このフォルダのファイル名は " + std::to_string(error.available) +
                                " バイトまでですが、" + std::to_string(error.needed) +
                                " バイトになります。";
      return Compose("ファイル名が長すぎるため、分割ファイルを作れません。", error.path, {limit});
    }
    case SplitFailure::kSourceIsOutput:
      return Compose("分割するファイルが、分割で置き換えられるファイルと同じです。", error.path,
                     {});
    case SplitFailure::kSplitUnderWay:
      return Compose("同じ名前のファイルの分割が、この保存フォルダで実行中です。", error.path,
                     {"終わってからやり直してください。"});
    case SplitFailure::kFileInTheWay:
      // The specific codes are tested first, and whatever is left falls to the last text, which
      // says that this program did not make the file. A new code for this failure needs its own
      // branch above that one, or the user is told so wrongly.
      if (error.error == std::errc::is_a_directory) {
        return Compose("分割ファイルを書き込む場所にフォルダがあります。", error.path,
                       {"このフォルダは削除しないため、分割できません。"});
      }
      if (error.error == EngineErrc::kOtherOwner) {
        return Compose("保存フォルダに、ほかのユーザーの同じ名前のファイルがあります。", error.path,
                       {"このファイルは削除しないため、分割できません。"});
      }
      if (error.error == EngineErrc::kOtherNames) {
        return Compose(
            "保存フォルダに、ほかの名前 (ハードリンク) も持つ同じ名前のファイルがあります。",
            error.path, {"このファイルは削除しないため、分割できません。"});
      }
      return Compose(
          "保存フォルダに、このプログラムが作ったものではない同じ名前のファイルがあります。",
          error.path, {"このファイルは削除しないため、分割できません。"});
    case SplitFailure::kChecksumsUnusable: {
      // A join of the new pieces would read this file as their checksums and refuse it.
      constexpr std::string_view kStays =
          "新しい分割ファイルの結合でこのファイルが拒まれるため、このファイルは削除せず、分割も"
          "しません。";
      if (error.error == FileErrc::kIsALink) {
        return Compose("保存フォルダのチェックサムのファイルの場所に、リンクがあります。",
                       error.path, {kStays});
      }
      const std::string where =
          error.line == 0 ? std::string() : std::to_string(error.line) + " 行目: ";
      return Compose("保存フォルダのチェックサムのファイルが、前回の分割のものか確かめられません。",
                     error.path, {where + reason, kStays});
    }
    case SplitFailure::kCannotRemove:
      // The text tells the user that the save folder's files are as they were, so this failure
      // fits only a run that stopped before changing any of them.
      return Compose("前回の分割ファイルを削除できないため、分割できません。", error.path,
                     {reason, "保存フォルダのファイルはそのままです。"});
    case SplitFailure::kOutOfEntries: {
      const std::string counts = "必要なファイル数: " + std::to_string(error.needed) +
                                 "\n作れるファイル数: " + std::to_string(error.available);
      return Compose("保存フォルダのドライブには、これ以上ファイルを作れません。", error.path,
                     {counts});
    }
    case SplitFailure::kPieceTooLarge: {
      const std::string sizes =
          "分割ファイルの大きさ: " + KilobyteText(error.needed, group_separator) +
          " KB\n書き込める大きさ: " + KilobyteText(error.available, group_separator) + " KB";
      return Compose("分割ファイルが、このプログラムの書き込めるファイルの大きさを超えます。",
                     error.path, {sizes});
    }
    case SplitFailure::kNoCountFits:
      return Compose("どの分割数でも、分割ファイルが指定の大きさに収まりません。", error.path, {});
    case SplitFailure::kSourceChanged:
      // The headline already gives the cause, so no reason is added, unlike for a failed read or
      // write, where the system's reason comes before the account of the files.
      return Compose("分割中にファイルが変更されました。", error.path, {Aftermath(error)});
    case SplitFailure::kReadFailed:
      return Compose("分割するファイルを読み込めませんでした。", error.path,
                     {reason, Aftermath(error)});
    case SplitFailure::kSourceShrunk:
      return Compose("分割中にファイルが短くなりました。", error.path, {Aftermath(error)});
    case SplitFailure::kWriteFailed:
      return Compose("ファイルを書き込めませんでした。", error.path, {reason, Aftermath(error)});
    case SplitFailure::kCancelled:
      return Compose("分割を中止しました。", {}, {Aftermath(error)});
  }
  // The switch has no default, so a failure without a case of its own ends here with a general
  // headline and the reason.
  return Compose("分割できませんでした。", error.path, {reason});
}

}  // namespace orindel::ui
