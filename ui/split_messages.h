#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/split_run.h"

// Every text the split command shows the user, in one place.
namespace orindel::ui {

inline constexpr std::string_view kMessageTitle = "Orindel";

inline constexpr std::string_view kChooseSourceMessage = "分割するファイルを選択してください。";
inline constexpr std::string_view kChooseFolderMessage = "保存フォルダを選択してください。";
inline constexpr std::string_view kBusyText = "処理中";
// The busy label once every byte is written, while the run waits for the pieces to reach the disk.
inline constexpr std::string_view kSavingText = "ディスク保存中…";

// Why a drop chose no file.
inline constexpr std::string_view kDropSeveralMessage =
    "分割できるのは 1 つのファイルです。ファイルを 1 つだけドロップしてください。";
std::string DropFolderMessage(std::string_view folder);
std::string DropNotLocalMessage(std::string_view address);

// "処理中 37%": the busy label while pieces are written, with the whole run's percentage.
std::string BusyText(int percent);

// "3/12": the piece being cut and the count, plain decimal.
std::string ProgressText(int index, int count);

// "正常終了しました。分割数 = 5 ", the trailing blank included.
std::string CompletionMessage(int count);

// What is said beside the completion message of a split whose join script cannot be run by a
// double click, the script named: Windows' command interpreter refuses a script whose full path
// is 260 UTF-16 units or longer ("ファイル名が長すぎます", error 123). Nothing for a script that
// runs so, and nothing on other systems, whose paths say nothing of where the pieces are joined.
std::optional<std::string> LongScriptPathNotice(const std::filesystem::path& script);

// The system's reason for a failure in a few Japanese words, for the errors a user meets;
// the library's own text for any other.
std::string ReasonText(const std::error_code& error);

// What the user is told when a split stops: what failed, the file or folder concerned, why, and,
// for a failure during the run, that the files it had written were removed again.
// `group_separator` groups the digits of the sizes a lack of space names.
std::string FailureMessage(const SplitError& error, std::string_view group_separator);

}  // namespace orindel::ui
