#include "app_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "code_page.h"
#include "folders.h"
#include "ini_cases.h"
#include "ini_file.h"
#include "path_text.h"
#include "test_support.h"

namespace orindel::settings {
namespace {

namespace fs = std::filesystem;

using orindel::testing::ReadFile;
using orindel::testing::RunsHere;
using orindel::testing::Systems;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;
using testing::Utf16File;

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

// Text as this system's programs write a settings file: UTF-8 on Linux, code page 932 on Windows,
// which reads a file without a byte-order mark so.
std::string SystemText(const std::string& utf8) {
  return RunsHere(Systems::kWindows) ? EncodeCp932(utf8).value() : utf8;
}

class LoadSettingsTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string program_ = Utf8FromPath(dir_.path());
  fs::path ini_ = dir_ / "Orindel.ini";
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
  const std::string folder = Utf8FromPath(other.path());
  const std::vector<Case> cases = {
      {SystemText("[Section]\r\n分割ファィルパス=" + folder + "\r\n分割保存フォルダ=" + folder +
                  kSeparator + "\r\n分割数= 7\r\n"),
       folder, folder + kSeparator, "7"},
      // A folder that is gone and an empty one give the program's folder.
      {SystemText("[Section]\r\n分割ファィルパス=" + folder + kSeparator +
                  "gone\r\n分割保存フォルダ=\r\n分割数=5.9\r\n"),
       program_, program_, "5"},
      // With the large "イ" the first key is another key.
      {SystemText("[Section]\r\n分割ファイルパス=" + folder + "\r\n分割数=-2.5\r\n"), program_,
       program_, "-3"},
      {SystemText("[Section]\r\n分割数=letters\r\n"), program_, program_, ""},
      {SystemText("[Section]\r\n分割数=\r\n"), program_, program_, "2"},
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
  const std::string deep = Utf8FromPath(dir_ / std::string(200, 'd'));
  fs::create_directories(PathFromUtf8(deep) / std::string(100, 'e'));
  const std::string stored = deep + kSeparator + std::string(100, 'e');
  ASSERT_GT(stored.size(), 255u);
  WriteFile(ini_, SystemText("[Section]\r\n分割保存フォルダ=" + stored + "\r\n"));
  AppSettings settings;
  LoadSettings(settings, program_);
  EXPECT_EQ(settings.save_folder, program_);
}

// A file larger than the reader takes is never written: a write could keep only what was read of
// it. So is one that the save would take past that size, since the next start would not read the
// keys added at the end of its section. Either stays byte for byte as it was, and the values of
// the run are kept for the run alone: read back within it, they are what was saved.
TEST_F(LoadSettingsTest, AFileLargerThanTheReaderTakesIsNeverWritten) {
  TempDir other;
  const std::string folder = Utf8FromPath(other.path());
  const std::string head = SystemText("[Section]\r\n分割数= 7\r\n;");
  const std::string tail = "\r\n[Other]\r\nx=1\r\n";
  const struct {
    const char* label;
    std::string file;
  } cases[] = {
      {"larger than the reader takes", head + std::string(kLargestSettingsFile, ';') + tail},
      {"as large as the reader takes",
       head + std::string(kLargestSettingsFile - head.size() - tail.size(), ';') + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A program folder of its own for each row: what a run keeps of one file stays with it.
    TempDir program;
    const fs::path ini = program / "Orindel.ini";
    WriteFile(ini, c.file);
    SaveSettings(Utf8FromPath(program.path()), folder, folder, 4);
    EXPECT_TRUE(ReadFile(ini) == c.file) << "the file was rewritten";
    AppSettings settings;
    LoadSettings(settings, Utf8FromPath(program.path()));
    EXPECT_EQ(settings.last_source_folder, folder);
    EXPECT_EQ(settings.save_folder, folder);
    EXPECT_EQ(settings.part_count_text, "4");
  }
}

// What a save leaves on disk. Linux's programs read UTF-8; Windows' read code page 932 or, for
// text that does not fit it, UTF-16LE with a byte-order mark.
struct Stored {
  std::string on_linux;
  std::string on_windows;
  const std::string& here() const { return RunsHere(Systems::kWindows) ? on_windows : on_linux; }
};

TEST_F(LoadSettingsTest, SaveThenLoadGivesTheValuesBack) {
  TempDir source;
  const std::string source_folder = Utf8FromPath(source.path());
  const std::string japanese = Utf8FromPath(source / "分割 ソ表 Données");
  fs::create_directory(PathFromUtf8(japanese));
  SaveSettings(program_, japanese, source_folder, 7);
  const std::string saved = "[Section]\r\n分割ファィルパス=" + japanese +
                            "\r\n分割保存フォルダ=" + source_folder + "\r\n分割数= 7\r\n";
  // "é" is not in code page 932.
  EXPECT_EQ(ReadFile(ini_), (Stored{saved, Utf16File(saved)}.here()));
  AppSettings settings;
  LoadSettings(settings, program_);
  EXPECT_EQ(settings.last_source_folder, japanese);
  EXPECT_EQ(settings.save_folder, source_folder);
  EXPECT_EQ(settings.part_count_text, "7");

  // An empty save-folder label is stored as an empty value, and the next start falls back.
  SaveSettings(program_, japanese, "", 99);
  const std::string emptied =
      "[Section]\r\n分割ファィルパス=" + japanese + "\r\n分割保存フォルダ=\r\n分割数= 99\r\n";
  EXPECT_EQ(ReadFile(ini_), (Stored{emptied, Utf16File(emptied)}.here()));
  LoadSettings(settings, program_);
  EXPECT_EQ(settings.save_folder, program_);
  EXPECT_EQ(settings.part_count_text, "99");
}

// Saving rewrites only our three lines and keeps the file in the encoding it was read in, as
// long as our values can be written in it; a value that the encoding lacks turns the whole file
// to the system's other one (UTF-8 on Linux, UTF-16LE on Windows), which keeps what every line
// says though not its bytes.
TEST_F(LoadSettingsTest, SavingKeepsTheFilesEncodingAndTheBytesOfOtherSections) {
  const std::string japanese = Utf8FromPath(dir_ / "分割 ソ表");
  const std::string japanese_cp932 = *EncodeCp932(japanese);
  const std::string latin = Utf8FromPath(dir_ / "Données");  // "é" is not in code page 932
  fs::create_directory(PathFromUtf8(japanese));
  fs::create_directory(PathFromUtf8(latin));

  // Code page 932 as Windows writes it. "纊" stands as ED 40, which converting it back would
  // write as FA 5C; 81 7F is not code page 932 text at all. A save in code page 932 keeps both.
  const std::string other_cp932 = "; \x83\x5c\x95\x5c\r\n[Other]\r\nx=\xed\x40\r\nbad=\x81\x7f\r\n";
  const std::string cp932_file = other_cp932 + "[Section]\r\n\x95\xaa\x8a\x84\x90\x94= 3\r\n";
  const std::string other_utf8 = "; ソ表\r\n[Other]\r\nx=纊\r\n";
  const std::string utf8_file = other_utf8 + "[Section]\r\n分割数= 3\r\n";
  auto ours_utf8 = [](const std::string& folder) {
    return "分割数= 4\r\n分割ファィルパス=" + folder + "\r\n分割保存フォルダ=" + folder + "\r\n";
  };
  const std::string cp932_after =
      other_cp932 + "[Section]\r\n\x95\xaa\x8a\x84\x90\x94= 4\r\n" +
      "\x95\xaa\x8a\x84\x83\x74\x83\x40\x83\x42\x83\x8b\x83\x70\x83\x58=" + japanese_cp932 +
      "\r\n\x95\xaa\x8a\x84\x95\xdb\x91\xb6\x83\x74\x83\x48\x83\x8b\x83\x5f=" + japanese_cp932 +
      "\r\n";
  const std::string latin_after = other_utf8 + "[Section]\r\n" + ours_utf8(latin);
  const std::string japanese_after = other_utf8 + "[Section]\r\n" + ours_utf8(japanese);
  const std::string new_file = "[Section]\r\n分割ファィルパス=" + japanese +
                               "\r\n分割保存フォルダ=" + japanese + "\r\n分割数= 4\r\n";

  struct Case {
    std::string label;
    std::optional<std::string> before;
    std::string folder;
    Stored after;
    Systems systems = Systems::kBoth;
  };
  const std::vector<Case> cases = {
      {"code page 932 stays code page 932", cp932_file, japanese, {cp932_after, cp932_after}},
      {"a value code page 932 lacks turns the file to the other encoding",
       cp932_file,
       latin,
       {latin_after, Utf16File(latin_after)}},
      // On Windows a file without a byte-order mark is code page 932.
      {"UTF-8 stays UTF-8", utf8_file, japanese, {japanese_after, {}}, Systems::kLinux},
      {"UTF-16LE stays UTF-16LE",
       Utf16File(utf8_file),
       latin,
       {Utf16File(latin_after), Utf16File(latin_after)}},
      {"a new file is UTF-8 on Linux, code page 932 on Windows",
       std::nullopt,
       japanese,
       {new_file, *EncodeCp932(new_file)}},
  };
  for (const auto& c : orindel::testing::RowsHere(cases)) {
    SCOPED_TRACE(c.label);
    fs::remove(ini_);
    if (c.before) {
      WriteFile(ini_, *c.before);
    }
    SaveSettings(program_, c.folder, c.folder, 4);
    EXPECT_EQ(ReadFile(ini_), c.after.here());

    AppSettings settings;
    LoadSettings(settings, program_);
    EXPECT_EQ(settings.last_source_folder, c.folder);
    EXPECT_EQ(settings.save_folder, c.folder);
    EXPECT_EQ(settings.part_count_text, "4");
    EXPECT_EQ(ReadIniString("Other", "x", Utf8FromPath(ini_)), c.before ? "纊" : "");
  }
}

}  // namespace
}  // namespace orindel::settings
