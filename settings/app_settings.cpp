#include "settings/app_settings.h"

#include <algorithm>
#include <optional>

#include "base/file_system.h"
#include "base/path_text.h"
#include "base/program_folder.h"
#include "settings/folders.h"
#include "settings/ini_file.h"

namespace orindel::settings {

namespace {

// A stored folder if it is there and can be listed, the default folder otherwise.
std::string UsableFolder(const std::string& stored, const std::string& default_folder) {
  return !stored.empty() && FolderExists(stored) ? stored : default_folder;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string SettingsFilePath(const std::string& program_folder) {
  std::string path = WithTrailingSeparator(program_folder);
  path += kSettingsFileName;
  return path;
}

namespace {

// Whether this user may make files in the folder: the system's own answer, which takes in a
// read-only mount, an immutable folder and, on Windows, the folder's access list.
bool CanWriteFolder(const std::string& path) {
  const auto folder = Folder::Open(PathFromUtf8(path));
  return folder.ok() && CheckWritable(folder.value()).ok();
}

// Whether anything at all, a link included, stands at the settings file's name in the folder.
bool SettingsFileStandsIn(const std::string& path) {
  const auto folder = Folder::Open(PathFromUtf8(path));
  return folder.ok() && EntryFacts(folder.value(), std::string(kSettingsFileName)).has_value();
}

}  // namespace

Installation ThisInstallation() {
#ifdef ORINDEL_INSTALLED
  return Installation::kInstalled;
#else
  return Installation::kBesideItsFiles;
#endif
}

SettingsPlaces SystemSettingsPlaces(const std::string& program_folder) {
  return {program_folder, UserSettingsFolder(), UserDocumentsFolder(), ThisInstallation()};
}

SettingsFiles ChooseSettingsFiles(const SettingsPlaces& places) {
  const std::string own =
      places.user_folder.empty() ? std::string() : SettingsFilePath(places.user_folder);
  if (places.installation == Installation::kInstalled) {
    return {own, own};
  }
  const std::string beside = SettingsFilePath(places.program_folder);
  if (own.empty() || CanWriteFolder(places.program_folder)) {
    return {beside, beside};
  }
  return {SettingsFileStandsIn(places.user_folder) ? own : beside, own};
}

namespace {

// How this run reaches one settings file: through its folder, opened once, or in the run's memory
// alone; neither when it cannot be reached at all.
struct Reached {
  std::string path;
  std::optional<Folder> folder{};
  bool in_memory = false;
};

// The settings file at `path` of the places, read or written. The user's folder is reached only
// when it is private; any other folder at its place (another user's, a link, one that others may
// enter) makes the file one of memory from then on. None there yet is no file.
Reached Reach(const SettingsPlaces& places, const std::string& path) {
  Reached reached{path};
  if (path.empty()) {
    return reached;
  }
  if (path == SettingsFilePath(places.program_folder)) {
    if (auto folder = Folder::Open(PathFromUtf8(places.program_folder)); folder.ok()) {
      reached.folder = std::move(folder.value());
    }
    return reached;
  }
  auto folder = Folder::OpenPrivate(PathFromUtf8(places.user_folder));
  if (folder.ok()) {
    reached.folder = std::move(folder.value());
  } else if (folder.error() != std::errc::no_such_file_or_directory) {
    KeepIniInMemory(path);
    reached.in_memory = true;
  }
  return reached;
}

std::string Read(const Reached& file, std::string_view key) {
  const std::string section(kSettingsSection);
  if (file.folder) {
    return ReadIniString(section, std::string(key), file.path, *file.folder);
  }
  return file.in_memory ? ReadIniString(section, std::string(key), file.path) : std::string();
}

void Write(const Reached& file, std::string_view key, const std::string& value) {
  const std::string section(kSettingsSection);
  if (file.folder) {
    WriteIniString(section, std::string(key), value, file.path, *file.folder);
  } else if (file.in_memory) {
    WriteIniString(section, std::string(key), value, file.path);
  }
}

}  // namespace

namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsDigit);
}

// Adds one to a number written in decimal digits, however long.
void Increment(std::string& digits) {
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') {
    digits[--i] = '0';
  }
  if (i == 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[i - 1];
  }
}

}  // namespace

std::optional<std::string> PartCountFromText(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto point = text.find('.');
  std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) {
    return std::nullopt;
  }
  if (!AllDigits(whole) || !AllDigits(fraction)) {
    return std::nullopt;
  }
  // Exact decimal arithmetic, so that no length of digits overflows: rounding down a negative
  // number with a fraction adds one to its magnitude.
  while (whole.size() > 1 && whole.front() == '0') {
    whole.remove_prefix(1);
  }
  std::string digits = whole.empty() ? "0" : std::string(whole);
  const bool has_fraction = fraction.find_first_not_of('0') != std::string_view::npos;
  if (negative && has_fraction) {
    Increment(digits);
  }
  if (negative && digits != "0") {
    digits.insert(digits.begin(), '-');
  }
  return digits;
}

AppSettings LoadSettings(const std::string& program_folder) {
  return LoadSettings(SystemSettingsPlaces(program_folder));
}

AppSettings LoadSettings(const SettingsPlaces& places) {
  const SettingsFiles files = ChooseSettingsFiles(places);
  // The program's folder is a default only for the settings kept beside it: installed, it is a
  // system folder, and where its settings go elsewhere it is one that cannot be written.
  const bool beside =
      !files.write.empty() && files.write == SettingsFilePath(places.program_folder);
  const std::string& default_folder =
      beside || places.documents_folder.empty() ? places.program_folder : places.documents_folder;
  const Reached file = Reach(places, files.read);
  AppSettings settings;
  settings.last_source_folder = UsableFolder(Read(file, kLastSourceFolderKey), default_folder);
  settings.save_folder = UsableFolder(Read(file, kSaveFolderKey), default_folder);
  const std::string count = Read(file, kPartCountKey);
  if (count.empty()) {
    settings.part_count_text = "2";
  } else if (auto whole = PartCountFromText(count)) {
    settings.part_count_text = std::move(*whole);
  }
  return settings;
}

void SaveSettings(const std::string& program_folder, const std::string& last_source_folder,
                  const std::string& shown_save_folder, int part_count) {
  SaveSettings(SystemSettingsPlaces(program_folder), last_source_folder, shown_save_folder,
               part_count);
}

void SaveSettings(const SettingsPlaces& places, const std::string& last_source_folder,
                  const std::string& shown_save_folder, int part_count) {
  const std::string path = ChooseSettingsFiles(places).write;
  if (!path.empty() && path != SettingsFilePath(places.program_folder)) {
    // Made when it is first needed; should that fail, the writes below fail too, unreported.
    (void)MakeUserFolder(places.user_folder);
  }
  const Reached file = Reach(places, path);
  Write(file, kLastSourceFolderKey, last_source_folder);
  Write(file, kSaveFolderKey, shown_save_folder);
  std::string count = " ";
  count += std::to_string(part_count);
  Write(file, kPartCountKey, count);
}

}  // namespace orindel::settings
