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

// Which settings file a run reads and which one it writes.
//
// Where the program's folder can be written, the file beside the program is the only one, read
// and written there, so that a copy on a stick carries its settings along. Where it cannot (a
// system folder, a read-only disk), the settings are written to the file in the user's own
// folder; that file is read when anything stands at its name, and the file beside the program
// otherwise, so that the first run there starts from the settings that came with the program and
// every later one from what the user saved since. Without a user's folder (the system cannot
// tell one) the file beside the program is all there is, as where it can be written.
//
// Whether the folder can be written is asked of the file system each time (a read-only mount
// says no to root too), not judged from its name.
struct SettingsFiles {
  std::string read;
  std::string write;
};
SettingsFiles ChooseSettingsFiles(const std::string& program_folder,
                                  const std::string& user_folder);

// A stored count as a whole number in decimal: blanks around it, a sign and a fraction are
// allowed, and the number is rounded down ("5.9" gives "5", "-2.5" gives "-3", " -0 " gives
// "0"), however many digits it has. Nothing when the text is not such a number.
std::optional<std::string> PartCountFromText(std::string_view text);

// The settings in the file that ChooseSettingsFiles reads, for the program in `program_folder`
// and the user's folder `user_folder` (UserSettingsFolder() unless given). A missing or unusable
// folder value becomes the program's folder; a missing count becomes "2"; a count that is not a
// number leaves part_count_text empty.
AppSettings LoadSettings(const std::string& program_folder);
AppSettings LoadSettings(const std::string& program_folder, const std::string& user_folder);

// The three writes made when the window closes, in this order: the last source folder, the save
// folder as the window shows it (empty after a cancelled choice), and the count with one leading
// blank. Each stands alone; failures are not reported. They go to the file that
// ChooseSettingsFiles writes; the user's folder, and what is missing above it, is made first when
// that file is there.
void SaveSettings(const std::string& program_folder, const std::string& last_source_folder,
                  const std::string& shown_save_folder, int part_count);
void SaveSettings(const std::string& program_folder, const std::string& user_folder,
                  const std::string& last_source_folder, const std::string& shown_save_folder,
                  int part_count);

}  // namespace orindel::settings
