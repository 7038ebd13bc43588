// Our profile routines against Windows' own, GetPrivateProfileStringW and
// WritePrivateProfileStringW, over the rows of the profile tables: a file either side writes, the
// other reads to the same values. Built on Windows only.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/path_text.h"
#include "base/utf8.h"
#include "settings/app_settings.h"
#include "settings/ini_file.h"
#include "settings/ini_text.h"
#include "settings/tests/ini_cases.h"
#include "test_support/test_support.h"

namespace orindel::settings {
namespace {

namespace fs = std::filesystem;
using orindel::testing::ReadFile;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;
using testing::ReadCases;
using testing::WriteCases;

std::wstring Wide(std::string_view utf8) {
  const std::u16string wide = Utf16FromUtf8(utf8).value();
  return {wide.begin(), wide.end()};
}

std::string Utf8(std::wstring_view wide) {
  return Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

// The value as the system reads it, into an answer buffer of as many characters as ours has bytes.
std::string SystemRead(const fs::path& file, std::string_view section, std::string_view key) {
  std::wstring buffer(kProfileBufferSize, L'\0');
  const DWORD got =
      ::GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"", buffer.data(),
                                 static_cast<DWORD>(buffer.size()), file.c_str());
  return Utf8(std::wstring_view(buffer.data(), got));
}

bool SystemWrite(const fs::path& file, std::string_view section, std::string_view key,
                 std::string_view value) {
  return ::WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                      file.c_str()) != 0;
}

// Names the system answers as a list, each ended by a NUL.
std::vector<std::string> Names(std::wstring_view list) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = std::min(list.find(L'\0', start), list.size());
    names.push_back(Utf8(list.substr(start, end - start)));
    start = end + 1;
  }
  return names;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// Every section and key the system finds in the file, with `also` besides.
Entries SystemEntries(const fs::path& file, const std::pair<std::string, std::string>& also) {
  Entries entries = {also};
  std::wstring buffer(1 << 16, L'\0');
  const auto size = static_cast<DWORD>(buffer.size());
  const DWORD sections = ::GetPrivateProfileSectionNamesW(buffer.data(), size, file.c_str());
  for (const std::string& section : Names(std::wstring_view(buffer.data(), sections))) {
    std::wstring keys(buffer.size(), L'\0');
    const DWORD got = ::GetPrivateProfileStringW(Wide(section).c_str(), nullptr, L"", keys.data(),
                                                 size, file.c_str());
    for (const std::string& key : Names(std::wstring_view(keys.data(), got))) {
      entries.emplace_back(section, key);
    }
  }
  return entries;
}

// Both sides read every entry of the file to the same value.
void ExpectSameValues(const fs::path& file, const Entries& entries) {
  const std::string path = Utf8FromPath(file);
  for (const auto& [section, key] : entries) {
    EXPECT_EQ(ReadIniString(section, key, path), SystemRead(file, section, key))
        << "[" << section << "] " << key;
  }
}

class ProfilePeerTest : public ::testing::Test {
 protected:
  // A file of its own for each row, so that what the system keeps of an earlier one never counts.
  fs::path NextFile() { return dir_ / ("row" + std::to_string(++rows_) + ".ini"); }

  TempDir dir_;
  int rows_ = 0;
};

TEST_F(ProfilePeerTest, ReadsEveryFileAsTheSystemDoes) {
  for (const auto& c : ReadCases()) {
    SCOPED_TRACE(c.label);
    const fs::path file = NextFile();
    WriteFile(file, c.file);
    const std::string value = c.windows_value.value_or(c.value);
    EXPECT_EQ(SystemRead(file, c.section, c.key), c.wine_value.value_or(value));
    EXPECT_EQ(ReadIniString(c.section, c.key, Utf8FromPath(file)), value);
  }
}

TEST_F(ProfilePeerTest, TheSystemReadsWhatWeWrite) {
  for (const auto& c : WriteCases()) {
    SCOPED_TRACE(c.label);
    const fs::path file = NextFile();
    if (!c.before.empty()) {
      WriteFile(file, c.before);
    }
    WriteIniString(c.section, c.key, c.value, Utf8FromPath(file));
    EXPECT_EQ(SystemRead(file, c.section, c.key), c.value) << ReadFile(file);
    ExpectSameValues(file, SystemEntries(file, {c.section, c.key}));
  }
}

TEST_F(ProfilePeerTest, WeReadWhatTheSystemWrites) {
  for (const auto& c : WriteCases()) {
    SCOPED_TRACE(c.label);
    const fs::path file = NextFile();
    if (!c.before.empty()) {
      WriteFile(file, c.before);
    }
    ASSERT_TRUE(SystemWrite(file, c.section, c.key, c.value));
    ExpectSameValues(file, SystemEntries(file, {c.section, c.key}));
  }
}

// The settings of an earlier run, written by the system's own functions, are the ones loaded.
TEST_F(ProfilePeerTest, LoadsTheSettingsTheSystemWrote) {
  const fs::path folder = dir_ / "分割 ソ表";
  fs::create_directory(folder);
  const fs::path file = dir_ / kSettingsFileName;
  const std::string section(kSettingsSection);
  ASSERT_TRUE(SystemWrite(file, section, kLastSourceFolderKey, Utf8FromPath(folder)));
  ASSERT_TRUE(SystemWrite(file, section, kSaveFolderKey, Utf8FromPath(folder)));
  ASSERT_TRUE(SystemWrite(file, section, kPartCountKey, " 7"));
  AppSettings settings;
  settings = LoadSettings(Utf8FromPath(dir_.path()));
  EXPECT_EQ(settings.last_source_folder, Utf8FromPath(folder));
  EXPECT_EQ(settings.save_folder, Utf8FromPath(folder));
  EXPECT_EQ(settings.part_count_text, "7");
}

}  // namespace
}  // namespace orindel::settings
