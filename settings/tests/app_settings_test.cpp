#include "app_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "folders.h"
#include "ini_file.h"
#include "test_support.h"

namespace orindel::settings {
namespace {

using orindel::testing::ReadFile;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

TEST(PartCountFromTextTest, RoundsNumbersDownAndRefusesTheRest) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {" 5", "5"},
      {"5", "5"},
      {"5.9", "5"},
      {"-2.5", "-3"},
      {"-3", "-3"},
      {"0", "0"},
      {"  -0 ", "0"},
      {"-0.0", "0"},
      {"+7", "7"},
      {"007", "7"},
      {"7.", "7"},
      {".5", "0"},
      {"-.5", "-1"},
      {"-9.99", "-10"},
      {"-99.5", "-100"},
      {std::string(300, '9'), std::string(300, '9')},
      {"-" + std::string(300, '9') + ".1", "-1" + std::string(300, '0')},
      {"abc", std::nullopt},
      {"5a", std::nullopt},
      {"1e400", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"0x10", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1 2", std::nullopt},
      {"５", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(PartCountFromText(text), expected) << "'" << text << "'";
  }
}

class LoadSettingsTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string program_ = dir_.path().string();
  std::string ini_ = (dir_ / "Orindel.ini").string();
};

TEST_F(LoadSettingsTest, WithoutAFileEverythingDefaults) {
  AppSettings settings;
  LoadSettings(settings, program_);
  EXPECT_EQ(settings.last_source_folder, program_);
  EXPECT_EQ(settings.save_folder, program_);
  EXPECT_EQ(settings.part_count_text, "2");
}

TEST_F(LoadSettingsTest, TakesStoredFoldersThatExistAndCountsAsNumbers) {
  TempDir other;
  struct Case {
    std::string file;
    std::string last_source;
    std::string save;
    std::string count;
  };
  const std::string folder = other.path().string();
  const std::vector<Case> cases = {
      {"[Section]\r\n分割ファィルパス=" + folder + "\r\n分割保存フォルダ=" + folder +
           "/\r\n分割数= 7\r\n",
       folder, folder + "/", "7"},
      // A folder that is gone and an empty one give the program's folder.
      {"[Section]\r\n分割ファィルパス=" + folder + "/gone\r\n分割保存フォルダ=\r\n分割数=5.9\r\n",
       program_, program_, "5"},
      // With the large "イ" the first key is another key.
      {"[Section]\r\n分割ファイルパス=" + folder + "\r\n分割数=-2.5\r\n", program_, program_, "-3"},
      {"[Section]\r\n分割数=letters\r\n", program_, program_, ""},
      {"[Section]\r\n分割数=\r\n", program_, program_, "2"},
      // What Windows wrote: the keys in code page 932.
      {"[Section]\r\n\x95\xaa\x8a\x84\x83\x74\x83\x40\x83\x42\x83\x8b\x83\x70\x83\x58=" + folder +
           "\r\n\x95\xaa\x8a\x84\x95\xdb\x91\xb6\x83\x74\x83\x48\x83\x8b\x83\x5f=" + folder +
           "\r\n\x95\xaa\x8a\x84\x90\x94= 10\r\n",
       folder, folder, "10"},
      {std::string("\x00\x01\xff\xfe junk \x81", 10), program_, program_, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(ini_, c.file);
    AppSettings settings;
    LoadSettings(settings, program_);
    EXPECT_EQ(settings.last_source_folder, c.last_source);
    EXPECT_EQ(settings.save_folder, c.save);
    EXPECT_EQ(settings.part_count_text, c.count);
  }
}

TEST_F(LoadSettingsTest, AFolderLongerThanTheBufferIsCutAndThenFails) {
  const std::string deep = (dir_ / std::string(200, 'd')).string();
  std::filesystem::create_directories(std::filesystem::path(deep) / std::string(100, 'e'));
  const std::string stored = deep + "/" + std::string(100, 'e');
  ASSERT_GT(stored.size(), 255u);
  WriteFile(ini_, "[Section]\r\n分割保存フォルダ=" + stored + "\r\n");
  AppSettings settings;
  LoadSettings(settings, program_);
  EXPECT_EQ(settings.save_folder, program_);
}

TEST_F(LoadSettingsTest, SaveThenLoadGivesTheValuesBack) {
  TempDir source;
  const std::vector<std::string> folders = {source.path().string(), "/"};
  const std::string japanese = (source / "分割 ソ表 Données").string();
  std::filesystem::create_directory(japanese);
  SaveSettings(program_, japanese, source.path().string(), 7);
  EXPECT_EQ(ReadFile(ini_), "[Section]\r\n分割ファィルパス=" + japanese + "\r\n分割保存フォルダ=" +
                                source.path().string() + "\r\n分割数= 7\r\n");
  AppSettings settings;
  LoadSettings(settings, program_);
  EXPECT_EQ(settings.last_source_folder, japanese);
  EXPECT_EQ(settings.save_folder, source.path().string());
  EXPECT_EQ(settings.part_count_text, "7");

  // An empty save-folder label is stored as an empty value, and the next start falls back.
  SaveSettings(program_, japanese, "", 99);
  EXPECT_NE(ReadFile(ini_).find("分割保存フォルダ=\r\n"), std::string::npos);
  LoadSettings(settings, program_);
  EXPECT_EQ(settings.save_folder, program_);
  EXPECT_EQ(settings.part_count_text, "99");
}

// UTF-16LE with its byte-order mark, for text of the basic plane only.
std::string Utf16Le(std::string_view utf8) {
  std::string out = "\xff\xfe";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    std::uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1Fu : lead & 0x0Fu;
    for (std::size_t k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    }
    out += static_cast<char>(code & 0xFF);
    out += static_cast<char>(code >> 8);
    i += length;
  }
  return out;
}

// Saving rewrites only our three lines and keeps the file in the encoding it was read in, as
// long as our values can be written in it; a value that code page 932 lacks turns the whole
// file to UTF-8, which keeps what every line says though not its bytes.
TEST_F(LoadSettingsTest, SavingKeepsTheFilesEncodingAndTheBytesOfOtherSections) {
  const std::string japanese = (dir_ / "分割 ソ表").string();
  const std::string japanese_cp932 = program_ + "/\x95\xaa\x8a\x84 \x83\x5c\x95\x5c";
  const std::string latin = (dir_ / "Données").string();  // "é" is not in code page 932
  std::filesystem::create_directory(japanese);
  std::filesystem::create_directory(latin);

  // Code page 932 as Windows writes it. "纊" stands as ED 40, which converting it back would
  // write as FA 5C; 81 7F is not code page 932 text at all. A save in code page 932 keeps both.
  const std::string other_cp932 = "; \x83\x5c\x95\x5c\r\n[Other]\r\nx=\xed\x40\r\nbad=\x81\x7f\r\n";
  const std::string cp932_file = other_cp932 + "[Section]\r\n\x95\xaa\x8a\x84\x90\x94= 3\r\n";
  const std::string other_utf8 = "; ソ表\r\n[Other]\r\nx=纊\r\n";
  const std::string utf8_file = other_utf8 + "[Section]\r\n分割数= 3\r\n";
  auto ours_utf8 = [](const std::string& folder) {
    return "分割数= 4\r\n分割ファィルパス=" + folder + "\r\n分割保存フォルダ=" + folder + "\r\n";
  };

  struct Case {
    std::string label;
    std::optional<std::string> before;
    std::string folder;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"code page 932 stays code page 932", cp932_file, japanese,
       other_cp932 + "[Section]\r\n\x95\xaa\x8a\x84\x90\x94= 4\r\n" +
           "\x95\xaa\x8a\x84\x83\x74\x83\x40\x83\x42\x83\x8b\x83\x70\x83\x58=" + japanese_cp932 +
           "\r\n\x95\xaa\x8a\x84\x95\xdb\x91\xb6\x83\x74\x83\x48\x83\x8b\x83\x5f=" +
           japanese_cp932 + "\r\n"},
      {"a value code page 932 lacks turns the file to UTF-8", cp932_file, latin,
       other_utf8 + "[Section]\r\n" + ours_utf8(latin)},
      {"UTF-8 stays UTF-8", utf8_file, japanese,
       other_utf8 + "[Section]\r\n" + ours_utf8(japanese)},
      {"UTF-16LE stays UTF-16LE", Utf16Le(utf8_file), latin,
       Utf16Le(other_utf8 + "[Section]\r\n" + ours_utf8(latin))},
      {"a new file is UTF-8", std::nullopt, japanese,
       "[Section]\r\n分割ファィルパス=" + japanese + "\r\n分割保存フォルダ=" + japanese +
           "\r\n分割数= 4\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(ini_);
    if (c.before) {
      WriteFile(ini_, *c.before);
    }
    SaveSettings(program_, c.folder, c.folder, 4);
    EXPECT_EQ(ReadFile(ini_), c.after);

    AppSettings settings;
    LoadSettings(settings, program_);
    EXPECT_EQ(settings.last_source_folder, c.folder);
    EXPECT_EQ(settings.save_folder, c.folder);
    EXPECT_EQ(settings.part_count_text, "4");
    EXPECT_EQ(ReadIniString("Other", "x", ini_), c.before ? "纊" : "");
  }
}

}  // namespace
}  // namespace orindel::settings
