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

// How the program was put on the machine. kBesideItsFiles: unpacked or built where it runs (the
// zip, a stick, a build tree), where it may keep its settings beside itself. kInstalled: by a
// package, into a system folder that every user runs it from and that is no place for one user's
// settings, whoever may write it.
enum class Installation { kBesideItsFiles, kInstalled };

// This build's: kInstalled where it was configured with ORINDEL_INSTALLED (the Debian package).
Installation ThisInstallation();

// Where a run's settings may be: the program's folder, the user's own folder for them, the folder
// that the two stored folders default to where the settings live in the user's folder, and how the
// program was installed.
struct SettingsPlaces {
  std::string program_folder;
  std::string user_folder;       // UserSettingsFolder(); empty when the system cannot tell
  std::string documents_folder;  // UserDocumentsFolder(); empty when the system cannot tell
  Installation installation = Installation::kBesideItsFiles;
};

// The places this system gives this build for the program in `program_folder`.
SettingsPlaces SystemSettingsPlaces(const std::string& program_folder);

// Which settings file a run reads and which one it writes; an empty path where there is none.
//
// An installed program keeps its settings in the user's own folder only, and never reads or writes
// a file beside itself: every user runs it from the same folder, and one that root may write is
// still no place for root's settings, which every later user would start from.
//
// Otherwise, where the program's folder can be written, the file beside the program is the only
// one, read and written there, so that a copy on a stick carries its settings along. Where it
// cannot (a system folder, a read-only disk), the settings are written to the file in the user's
// own folder; that file is read when anything stands at its name, and the file beside the program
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
SettingsFiles ChooseSettingsFiles(const SettingsPlaces& places);

// A stored count as a whole number in decimal: blanks around it, a sign and a fraction are
// allowed, and the number is rounded down ("5.9" gives "5", "-2.5" gives "-3", " -0 " gives
// "0"), however many digits it has. Nothing when the text is not such a number.
std::optional<std::string> PartCountFromText(std::string_view text);

// The settings in the file that ChooseSettingsFiles reads (for SystemSettingsPlaces unless
// given). A missing or unusable folder value becomes the default folder: the program's folder
// where the settings are written beside the program, the documents folder wherever else they
// live; a missing count becomes "2"; a count that is not a number leaves part_count_text empty.
//
// The user's folder is used only when it is the user's own, no link, and closed to everyone else
// (Folder::OpenPrivate): whoever else may write there chooses what it holds. Any other folder at
// its place gives nothing and is given nothing: the run starts from the defaults, and its saved
// settings are held in memory for the run alone.
AppSettings LoadSettings(const std::string& program_folder);
AppSettings LoadSettings(const SettingsPlaces& places);

// The three writes made when the window closes, in this order: the last source folder, the save
// folder as the window shows it (empty after a cancelled choice), and the count with one leading
// blank. Each stands alone; failures are not reported. They go to the file that
// ChooseSettingsFiles writes; the user's folder, and what is missing above it, is made first when
// that file is there.
void SaveSettings(const std::string& program_folder, const std::string& last_source_folder,
                  const std::string& shown_save_folder, int part_count);
void SaveSettings(const SettingsPlaces& places, const std::string& last_source_folder,
                  const std::string& shown_save_folder, int part_count);

}  // namespace orindel::settings
