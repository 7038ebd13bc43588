#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orindel::settings {

// What the program remembers between runs. The window holds the one instance of the process.
struct AppSettings {
  std::string last_source_folder;  // folder of the file last chosen; where the file chooser opens
  std::string save_folder;         // the save folder last chosen; what the folder chooser selects
  std::string part_count_text;     // the stored count as loaded, used once at start-up
};

inline constexpr std::string_view kSettingsFileName = "Orindel.ini";
inline constexpr std::string_view kSettingsSection = "Section";
// The first key's fifth character is the small "ィ": files already written carry it so.
inline constexpr std::string_view kLastSourceFolderKey = "分割ファィルパス";
inline constexpr std::string_view kSaveFolderKey = "分割保存フォルダ";
inline constexpr std::string_view kPartCountKey = "分割数";

// The settings file in `program_folder`.
std::string SettingsFilePath(const std::string& program_folder);

// A stored count as a whole number in decimal: blanks around it, a sign and a fraction are
// allowed, and the number is rounded down ("5.9" gives "5", "-2.5" gives "-3", " -0 " gives
// "0"), however many digits it has. Nothing when the text is not such a number.
std::optional<std::string> PartCountFromText(std::string_view text);

// Fills `settings` from the settings file in `program_folder`. A missing or unusable folder
// value becomes the program's folder; a missing count becomes "2"; a count that is not a number
// leaves part_count_text as it was.
void LoadSettings(AppSettings& settings, const std::string& program_folder);

// The three writes made when the window closes, in this order: the last source folder, the save
// folder as the window shows it (empty after a cancelled choice), and the count with one leading
// blank. Each stands alone; failures are not reported.
void SaveSettings(const std::string& program_folder, const std::string& last_source_folder,
                  const std::string& shown_save_folder, int part_count);

}  // namespace orindel::settings
