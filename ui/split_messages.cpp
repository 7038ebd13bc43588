#include "split_messages.h"

#include <cerrno>
#include <filesystem>
#include <initializer_list>

#include "errors.h"

namespace orindel::ui {
namespace {

constexpr std::string_view kFilesRemoved = "書き込んだファイルは削除しました。";

std::string NameProblemText(ScriptNameProblem problem) {
  switch (problem) {
    case ScriptNameProblem::kForbiddenCharacter:
      return "ファイル名に使えない文字 (\" < > : | ? * \\ / など) が含まれています。";
    case ScriptNameProblem::kNotInCodePage:
      return "シフトJIS (コードページ 932) で表せない文字が含まれています。";
    case ScriptNameProblem::kEmpty:
      return "ファイル名がありません。";
    case ScriptNameProblem::kNone:
      break;
  }
  return {};
}

// A message in the window's usual layout: what happened, a blank line, the file or folder, and
// further lines each after a blank one.
std::string Compose(std::string_view headline, const std::filesystem::path& path,
                    std::initializer_list<std::string_view> details) {
  std::string text(headline);
  if (!path.empty()) {
    text += "\n\n";
    text += path.string();
  }
  for (std::string_view detail : details) {
    if (!detail.empty()) {
      text += "\n\n";
      text += detail;
    }
  }
  return text;
}

}  // namespace

std::string ProgressText(int index, int count) {
  return std::to_string(index) + "/" + std::to_string(count);
}

std::string CompletionMessage(int count) {
  return "正常終了しました。分割数 = " + std::to_string(count) + " ";
}

std::string ReasonText(const std::error_code& error) {
  if (error == EngineErrc::kSourceShrunk) {
    return "読み込み中にファイルが短くなりました。";
  }
  if (error == EngineErrc::kNotARegularFile) {
    return "通常のファイルではありません。";
  }
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    switch (error.value()) {
      case ENOENT:
        return "ファイルまたはフォルダが見つかりません。";
      case EACCES:
      case EPERM:
        return "アクセスが拒否されました。";
      case ENOSPC:
        return "ディスクの空き容量が不足しています。";
      case EDQUOT:
        return "ディスクの使用量が上限に達しました。";
      case EROFS:
        return "読み取り専用のドライブです。";
      case EIO:
        return "読み書き中にエラーが発生しました。";
      case ENOTDIR:
        return "フォルダではありません。";
      case EISDIR:
        return "ファイルではなくフォルダです。";
      case EFBIG:
        return "ファイルが大きすぎます。";
      default:
        break;
    }
  }
  return error ? error.message() : std::string();
}

std::string FailureMessage(const SplitError& error, std::string_view group_separator) {
  const std::string reason = ReasonText(error.error);
  switch (error.failure) {
    case SplitFailure::kSourceUnreadable:
      return Compose("分割するファイルを開けません。", error.path, {reason});
    case SplitFailure::kFolderMissing:
      return Compose("保存フォルダが見つかりません。", error.path, {reason});
    case SplitFailure::kFolderNotWritable:
      return Compose("保存フォルダに書き込めません。", error.path, {reason});
    case SplitFailure::kNotEnoughSpace: {
      const std::string sizes = "必要な容量: " + KilobyteText(error.needed, group_separator) +
                                " KB\n空き容量: " + KilobyteText(error.available, group_separator) +
                                " KB";
      return Compose("保存フォルダの空き容量が足りません。", error.path, {sizes});
    }
    case SplitFailure::kUnsafeName:
      return Compose("このファイル名は結合用のバッチファイルに書けないため、分割できません。",
                     error.path, {NameProblemText(error.name_problem)});
    case SplitFailure::kReadFailed:
      return Compose("分割するファイルを読み込めませんでした。", error.path,
                     {reason, kFilesRemoved});
    case SplitFailure::kSourceShrunk:
      return Compose("分割中にファイルが短くなりました。", error.path, {kFilesRemoved});
    case SplitFailure::kWriteFailed:
      return Compose("ファイルを書き込めませんでした。", error.path, {reason, kFilesRemoved});
    case SplitFailure::kCancelled:
      return Compose("分割を中止しました。", error.path, {});
  }
  return Compose("分割できませんでした。", error.path, {reason});
}

}  // namespace orindel::ui
