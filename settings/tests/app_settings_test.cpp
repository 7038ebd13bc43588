#include "settings/app_settings.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#endif

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "base/path_text.h"
#include "settings/folders.h"
#include "settings/ini_file.h"
#include "settings/tests/ini_cases.h"
#include "test_support/test_support.h"

namespace orindel::settings {
namespace {

namespace fs = std::filesystem;

using orindel::testing::ReadFile;
using orindel::testing::RunsHere;
using orindel::testing::ScratchMount;
using orindel::testing::Systems;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;
using testing::Utf16BeFile;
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
  settings = LoadSettings(program_);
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
    settings = LoadSettings(program_);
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
  settings = LoadSettings(program_);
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
    settings = LoadSettings(Utf8FromPath(program.path()));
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
  settings = LoadSettings(program_);
  EXPECT_EQ(settings.last_source_folder, japanese);
  EXPECT_EQ(settings.save_folder, source_folder);
  EXPECT_EQ(settings.part_count_text, "7");

  // An empty save-folder label is stored as an empty value, and the next start falls back.
  SaveSettings(program_, japanese, "", 99);
  const std::string emptied =
      "[Section]\r\n分割ファィルパス=" + japanese + "\r\n分割保存フォルダ=\r\n分割数= 99\r\n";
  EXPECT_EQ(ReadFile(ini_), (Stored{emptied, Utf16File(emptied)}.here()));
  settings = LoadSettings(program_);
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
      // As Notepad saves "UTF-16 BE", which a save once took for code page 932 and wrote a second
      // "[Section]" after, in code page 932.
      {"UTF-16BE stays UTF-16BE",
       Utf16BeFile(utf8_file),
       latin,
       {Utf16BeFile(latin_after), Utf16BeFile(latin_after)}},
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
    settings = LoadSettings(program_);
    EXPECT_EQ(settings.last_source_folder, c.folder);
    EXPECT_EQ(settings.save_folder, c.folder);
    EXPECT_EQ(settings.part_count_text, "4");
    EXPECT_EQ(ReadIniString("Other", "x", Utf8FromPath(ini_)), c.before ? "纊" : "");
  }
}

// A file saved from Notepad as "UTF-8 with BOM" is read as UTF-8 on both systems, and a save
// keeps it so: the mark stays, the keys are found in their section rather than added again (in
// another encoding, under a second "[Section]"), and the other lines keep their bytes.
TEST_F(LoadSettingsTest, ANotepadUtf8FileKeepsItsValuesAndItsEncoding) {
  const std::string japanese = Utf8FromPath(dir_ / "分割 ソ表");
  const std::string latin = Utf8FromPath(dir_ / "Données");  // "é" is not in code page 932
  fs::create_directory(PathFromUtf8(japanese));
  fs::create_directory(PathFromUtf8(latin));
  const std::string mark = "\xef\xbb\xbf";
  // The section right after the mark, where Windows' own functions miss it.
  const std::string other = "[Other]\r\nx=纊\r\n; メモ帳\r\n";
  WriteFile(ini_, mark + "[Section]\r\n分割ファィルパス=" + japanese +
                      "\r\n分割保存フォルダ=" + latin + "\r\n分割数= 5\r\n" + other);

  AppSettings settings;
  settings = LoadSettings(program_);
  EXPECT_EQ(settings.last_source_folder, japanese);
  EXPECT_EQ(settings.save_folder, latin);
  EXPECT_EQ(settings.part_count_text, "5");

  SaveSettings(program_, latin, japanese, 8);
  EXPECT_EQ(ReadFile(ini_), mark + "[Section]\r\n分割ファィルパス=" + latin +
                                "\r\n分割保存フォルダ=" + japanese + "\r\n分割数= 8\r\n" + other);
  settings = LoadSettings(program_);
  EXPECT_EQ(settings.last_source_folder, latin);
  EXPECT_EQ(settings.save_folder, japanese);
  EXPECT_EQ(settings.part_count_text, "8");
}

// The program's folder made read-only with a settings file in it: a tmpfs, filled and then
// mounted again read-only, so that nobody, root included, may write there.
class ReadOnlyProgramFolder {
 public:
  explicit ReadOnlyProgramFolder(const std::optional<std::string>& settings_file)
      : mount_(1 << 20) {
#ifndef _WIN32
    if (!mount_.mounted()) {
      return;
    }
    if (settings_file) {
      WriteFile(mount_.path() / "Orindel.ini", *settings_file);
    }
    read_only_ =
        ::mount(nullptr, mount_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
#else
    static_cast<void>(settings_file);
#endif
  }

  bool read_only() const {
    return read_only_;
  }
  std::string folder() const {
    return Utf8FromPath(mount_.path());
  }

 private:
  ScratchMount mount_;
  bool read_only_ = false;
};

// Which file is read and which is written, by how the program was installed, whether its folder
// can be written and what stands where.
enum class Which { kBeside, kUsers, kNone };

struct ChoiceCase {
  const char* label;
  Installation installation;
  bool program_writable;
  bool file_beside;
  bool file_in_users_folder;
  bool users_folder_known;
  Which read;
  Which write;
};

constexpr auto kBeside = Installation::kBesideItsFiles;
constexpr auto kInstalled = Installation::kInstalled;

const ChoiceCase kChoiceCases[] = {
    {"a folder that can be written, no file yet", kBeside, true, false, false, true, Which::kBeside,
     Which::kBeside},
    {"a folder that can be written keeps its own file", kBeside, true, true, true, true,
     Which::kBeside, Which::kBeside},
    {"read-only, no file anywhere", kBeside, false, false, false, true, Which::kBeside,
     Which::kUsers},
    {"read-only, the file that came with the program is read first", kBeside, false, true, false,
     true, Which::kBeside, Which::kUsers},
    {"read-only, what the user saved since is read", kBeside, false, true, true, true,
     Which::kUsers, Which::kUsers},
    {"read-only, the user's file alone", kBeside, false, false, true, true, Which::kUsers,
     Which::kUsers},
    {"read-only, and no user's folder known", kBeside, false, true, false, false, Which::kBeside,
     Which::kBeside},
    // As root's window finds /usr/bin: a folder it may write, and maybe a file an earlier run left.
    {"installed, a folder that can be written and a file beside", kInstalled, true, true, false,
     true, Which::kUsers, Which::kUsers},
    {"installed, a folder that can be written", kInstalled, true, false, true, true, Which::kUsers,
     Which::kUsers},
    {"installed, read-only with a file beside", kInstalled, false, true, false, true, Which::kUsers,
     Which::kUsers},
    {"installed, and no user's folder known", kInstalled, true, true, false, false, Which::kNone,
     Which::kNone},
};

// Checks the rows whose program's folder can be written or not as `writable` says.
void CheckChoices(bool writable) {
  for (const ChoiceCase& c : kChoiceCases) {
    if (c.program_writable != writable) {
      continue;
    }
    SCOPED_TRACE(c.label);
    TempDir user;
    const std::string user_folder = c.users_folder_known ? Utf8FromPath(user.path()) : "";
    if (c.file_in_users_folder) {
      WriteFile(user / "Orindel.ini", "[Section]\r\n");
    }
    std::optional<TempDir> can_write;
    std::optional<ReadOnlyProgramFolder> read_only;
    std::string program;
    const std::optional<std::string> beside =
        c.file_beside ? std::optional<std::string>("[Section]\r\n") : std::nullopt;
    if (c.program_writable) {
      can_write.emplace();
      program = Utf8FromPath(can_write->path());
      if (beside) {
        WriteFile(can_write->path() / "Orindel.ini", *beside);
      }
    } else {
      read_only.emplace(beside);
      if (!read_only->read_only()) {
        GTEST_SKIP() << "cannot mount a read-only tmpfs here";
      }
      program = read_only->folder();
    }

    const SettingsFiles files = ChooseSettingsFiles({program, user_folder, "", c.installation});

    const auto path = [&](Which which) {
      return which == Which::kBeside  ? SettingsFilePath(program)
             : which == Which::kUsers ? SettingsFilePath(user_folder)
                                      : std::string();
    };
    EXPECT_EQ(files.read, path(c.read));
    EXPECT_EQ(files.write, path(c.write));
  }
}

// The two folders' default is the program's folder only where the settings are kept beside it;
// wherever else they live, the user's documents folder (home on Linux), where a first split may be
// written: an installed program's folder is a system folder, and a read-only one cannot be.
TEST(LoadSettingsDefaultsTest, TheProgramsFolderIsTheDefaultOnlyBesideIt) {
  TempDir documents;
  const std::string home = Utf8FromPath(documents.path());
  const struct {
    const char* label;
    Installation installation;
    bool program_writable;
    bool documents_known;
    bool defaults_to_program;
  } cases[] = {
      {"beside a program in a folder that can be written", kBeside, true, true, true},
      {"in the user's folder for an installed program", kInstalled, true, true, false},
      {"with no documents folder known", kInstalled, true, false, true},
      // Last: where no read-only folder can be had, the rows above have run.
      {"in the user's folder for a read-only program folder", kBeside, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir user;
    std::optional<TempDir> can_write;
    std::optional<ReadOnlyProgramFolder> read_only;
    std::string program;
    if (c.program_writable) {
      can_write.emplace();
      program = Utf8FromPath(can_write->path());
    } else {
      read_only.emplace(std::nullopt);
      if (!read_only->read_only()) {
        GTEST_SKIP() << "cannot mount a read-only tmpfs here";
      }
      program = read_only->folder();
    }
    const SettingsPlaces places{program, Utf8FromPath(user / "orindel"),
                                c.documents_known ? home : "", c.installation};
    const AppSettings settings = LoadSettings(places);
    const std::string& expected = c.defaults_to_program ? program : home;
    EXPECT_EQ(settings.last_source_folder, expected);
    EXPECT_EQ(settings.save_folder, expected);
    EXPECT_EQ(settings.part_count_text, "2");
  }
}

TEST(ChooseSettingsFilesTest, AProgramFolderThatCanBeWrittenHoldsTheOneFile) {
  CheckChoices(/*writable=*/true);
}

TEST(ChooseSettingsFilesTest, WhereItCannotBeWrittenTheUsersFileIsWritten) {
  CheckChoices(/*writable=*/false);
}

// With the program's folder read-only, the settings are kept in the user's folder, made when the
// first save needs it (open to the user alone on Linux), and the next start reads them back from
// there; the file beside the program gives the first start's values and stays as it was.
TEST(ChooseSettingsFilesTest, AReadOnlyProgramFolderKeepsTheSettingsInTheUsersFolder) {
  TempDir folders;
  const std::string first = Utf8FromPath(folders / "first");
  const std::string second = Utf8FromPath(folders / "二番目");
  fs::create_directory(PathFromUtf8(first));
  fs::create_directory(PathFromUtf8(second));
  const std::string beside = SystemText("[Section]\r\n分割ファィルパス=" + first +
                                        "\r\n分割保存フォルダ=" + first + "\r\n分割数= 5\r\n");
  const ReadOnlyProgramFolder program(beside);
  if (!program.read_only()) {
    GTEST_SKIP() << "cannot mount a read-only tmpfs here";
  }
  TempDir home;
  const fs::path user = home / "config" / "orindel";
  const SettingsPlaces places{program.folder(), Utf8FromPath(user), Utf8FromPath(home.path()),
                              Installation::kBesideItsFiles};

  AppSettings settings;
  settings = LoadSettings(places);
  EXPECT_EQ(settings.last_source_folder, first);
  EXPECT_EQ(settings.part_count_text, "5");
  EXPECT_FALSE(fs::exists(user)) << "the user's folder is made only when a save needs it";

  SaveSettings(places, second, second, 7);
  ASSERT_TRUE(fs::is_regular_file(user / "Orindel.ini"));
#ifndef _WIN32
  for (const fs::path& made : {user.parent_path(), user}) {
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
  }
#endif
  EXPECT_EQ(ReadFile(PathFromUtf8(program.folder()) / "Orindel.ini"), beside);

  // The next start, and a save after it, keep to the user's file.
  for (const int count : {7, 9}) {
    AppSettings next;
    next = LoadSettings(places);
    EXPECT_EQ(next.last_source_folder, second);
    EXPECT_EQ(next.save_folder, second);
    EXPECT_EQ(next.part_count_text, std::to_string(count));
    SaveSettings(places, second, second, count + 2);
  }
}

}  // namespace
}  // namespace orindel::settings
