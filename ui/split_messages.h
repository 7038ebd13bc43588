#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "split_run.h"

// Every text the split command shows the user, in one place.
namespace orindel::ui {

inline constexpr std::string_view kMessageTitle = "Orindel";

inline constexpr std::string_view kChooseSourceMessage = "分割するファイルを選択してください。";
inline constexpr std::string_view kChooseFolderMessage = "保存フォルダを選択してください。";
inline constexpr std::string_view kBusyText = "処理中";
// The busy label once every byte is written, while the run waits for the pieces to reach the disk.
inline constexpr std::string_view kSavingText = "ディスク保存中…";

// "処理中 37%": the busy label while pieces are written, with the whole run's percentage.
std::string BusyText(int percent);

// "3/12": the piece being cut and the count, plain decimal.
std::string ProgressText(int index, int count);

// "正常終了しました。分割数 = 5 ", the trailing blank included.
std::string CompletionMessage(int count);

// The system's reason for a failure in a few Japanese words, for the errors a user meets;
// the library's own text for any other.
std::string ReasonText(const std::error_code& error);

// What the user is told when a split stops: what failed, the file or folder concerned, why, and,
// for a failure during the run, that the files it had written were removed again.
// `group_separator` groups the digits of the sizes a lack of space names.
std::string FailureMessage(const SplitError& error, std::string_view group_separator);

}  // namespace orindel::ui
