/*
 * Builds the Japanese text the window shows: short strings for progress and completion, and longer
 * messages that BoxText joins from a headline, a path and details. The functions share no state,
 * and the wording of an error's reason comes from FailureReason.
 */
#include "words/window_words.h"

#include <filesystem>

#include "base/path_text.h"
#include "words/failure_reason.h"

namespace orindel::words {

// An empty path or detail is dropped together with its blank line, so a caller can pass an
// optional part unchecked.
std::string BoxText(std::string_view headline, const std::filesystem::path& path,
                    const std::vector<std::string>& details) {
  std::string text(headline);
  if (!path.empty()) {
    text += "\n\n";
    text += Utf8FromPath(path);
  }
  for (const std::string& detail : details) {
    if (!detail.empty()) {
      text += "\n\n";
      text += detail;
    }
  }
  return text;
}

std::string DropFolderMessage(std::string_view folder) {
  return BoxText("フォルダは分割できません。分割するファイルをドロップしてください。",
                 PathFromUtf8(folder), {});
}

// The address names no local file, so it is appended as it came, never turned into a path.
std::string DropNotLocalMessage(std::string_view address) {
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
  // Windows' native() counts UTF-16 units without the null: 259 passes, 260 gets the notice.
  if (script.native().size() > kLongestRunnable) {
    return BoxText(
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

// Success gives an empty string.
std::string ReasonText(const std::error_code& error) {
  return FailureReason(error, Language::kJapanese);
}

}  // namespace orindel::words
