#include "app_settings.h"

#include <algorithm>

#include "file_system.h"
#include "folders.h"
#include "ini_file.h"
#include "path_text.h"
#include "program_folder.h"

namespace orindel::settings {

namespace {

// A stored folder if it is there and can be listed, the program's folder otherwise.
std::string UsableFolder(const std::string& stored, const std::string& program_folder) {
  return !stored.empty() && FolderExists(stored) ? stored : program_folder;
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

SettingsFiles ChooseSettingsFiles(const std::string& program_folder,
                                  const std::string& user_folder) {
  const std::string beside = SettingsFilePath(program_folder);
  if (user_folder.empty() || CanWriteFolder(program_folder)) {
    return {beside, beside};
  }
  const std::string own = SettingsFilePath(user_folder);
  return {SettingsFileStandsIn(user_folder) ? own : beside, own};
}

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
  return LoadSettings(program_folder, UserSettingsFolder());
}

AppSettings LoadSettings(const std::string& program_folder, const std::string& user_folder) {
  AppSettings settings;
  const std::string file = ChooseSettingsFiles(program_folder, user_folder).read;
  const std::string section(kSettingsSection);
  settings.last_source_folder =
      UsableFolder(ReadIniString(section, std::string(kLastSourceFolderKey), file), program_folder);
  settings.save_folder =
      UsableFolder(ReadIniString(section, std::string(kSaveFolderKey), file), program_folder);
  const std::string count = ReadIniString(section, std::string(kPartCountKey), file);
  if (count.empty()) {
    settings.part_count_text = "2";
  } else if (auto whole = PartCountFromText(count)) {
    settings.part_count_text = std::move(*whole);
  }
  return settings;
}

void SaveSettings(const std::string& program_folder, const std::string& last_source_folder,
                  const std::string& shown_save_folder, int part_count) {
  SaveSettings(program_folder, UserSettingsFolder(), last_source_folder, shown_save_folder,
               part_count);
}

void SaveSettings(const std::string& program_folder, const std::string& user_folder,
                  const std::string& last_source_folder, const std::string& shown_save_folder,
                  int part_count) {
  const std::string file = ChooseSettingsFiles(program_folder, user_folder).write;
  if (file != SettingsFilePath(program_folder)) {
    // Made when it is first needed; should that fail, the writes below fail too, unreported.
    (void)MakeUserFolder(user_folder);
  }
  const std::string section(kSettingsSection);
  WriteIniString(section, std::string(kLastSourceFolderKey), last_source_folder, file);
  WriteIniString(section, std::string(kSaveFolderKey), shown_save_folder, file);
  std::string count = " ";
  count += std::to_string(part_count);
  WriteIniString(section, std::string(kPartCountKey), count, file);
}

}  // namespace orindel::settings
