#include "base/program_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/path_text.h"
#include "base/tests/probe.h"
#include "base/tests/temp_folder.h"
#include "test_support/test_support.h"

namespace orindel {
namespace {

namespace fs = std::filesystem;

// The program's own folder, wherever the process happens to stand: the settings live there.
TEST(ProgramFolderTest, ComesFromTheProgramNotTheCurrentFolder) {
  const testing::TempFolder elsewhere;
  const fs::path before = fs::current_path();
  fs::current_path(elsewhere.path());
  const std::string folder = ProgramFolder();
  fs::current_path(before);
  EXPECT_TRUE(fs::exists(PathFromUtf8(folder) / PathFromUtf8(ORINDEL_BASE_TESTS_NAME))) << folder;
}

#ifdef _WIN32
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

// A program copied into a folder of any name, or one deeper than MAX_PATH's 260 characters,
// finds that folder, as UTF-8 and without a separator at the end.
TEST(ProgramFolderTest, FollowsTheProgramIntoAnyFolder) {
  const testing::TempFolder temporary;
  const fs::path probe = testing::ProbePath();
  std::vector<fs::path> folders = {
      temporary.path() / "plain",
      temporary.path() / PathFromUtf8("分割するﾌｧｲﾙ 表ソ"),
      temporary.path() / PathFromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80"),
  };
  // Windows starts no program from beyond MAX_PATH (CreateProcessW refuses, Wine's too).
  if (!kOnWindows) {
    folders.push_back(temporary.path() / std::string(120, 'a') / std::string(120, 'b') /
                      PathFromUtf8("深い"));
  }
  for (const fs::path& folder : folders) {
    SCOPED_TRACE(Utf8FromPath(folder));
    fs::create_directories(folder);
    const fs::path copy = folder / probe.filename();
    fs::copy_file(probe, copy);

    const testing::ProcessResult result = testing::RunProbe(copy, {"folder"});

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, Utf8FromPath(folder) + "\n");
  }
}

#ifdef _WIN32
// The roaming application data the system names, which exists for every user who has logged on.
TEST(UserSettingsFolderTest, IsOrindelInTheRoamingApplicationData) {
  const fs::path folder = PathFromUtf8(UserSettingsFolder());
  EXPECT_TRUE(folder.is_absolute()) << folder;
  EXPECT_EQ(folder.filename(), L"Orindel");
  EXPECT_TRUE(fs::is_directory(folder.parent_path())) << folder;
}

// The Documents folder the system names, where the choosers start when the settings are not kept
// beside the program.
TEST(UserDocumentsFolderTest, IsTheDocumentsFolderTheSystemNames) {
  const fs::path folder = PathFromUtf8(UserDocumentsFolder());
  EXPECT_TRUE(folder.is_absolute()) << folder;
  EXPECT_TRUE(fs::is_directory(folder)) << folder;
}
#else
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; HOME itself only when absolute.
TEST(UserSettingsFolderTest, FollowsTheBaseDirectoryRules) {
  const struct {
    const char* xdg_config_home;
    const char* home;
    std::string folder;
  } cases[] = {
      {"/srv/設定 x", "/home/u", "/srv/設定 x/orindel"},
      {"/srv/conf/", "/home/u", "/srv/conf/orindel"},
      {nullptr, "/home/u", "/home/u/.config/orindel"},
      {"", "/home/u", "/home/u/.config/orindel"},
      {"relative/conf", "/home/u", "/home/u/.config/orindel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg_config_home == nullptr ? "(unset)" : c.xdg_config_home);
    const testing::ScopedEnvironment config("XDG_CONFIG_HOME", c.xdg_config_home);
    const testing::ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(UserSettingsFolder(), c.folder);
    EXPECT_EQ(UserDocumentsFolder(), c.home);
  }
  // Without a usable HOME the user's home comes from the user database, never from the current
  // folder.
  const testing::ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
  const testing::ScopedEnvironment home("HOME", "not/absolute");
  const std::string folder = UserSettingsFolder();
  EXPECT_TRUE(folder.empty() || (folder.starts_with("/") && folder.ends_with("/.config/orindel")))
      << folder;
  EXPECT_EQ(folder,
            UserDocumentsFolder().empty() ? "" : UserDocumentsFolder() + "/.config/orindel");
}
#endif

// Made with whatever is missing above it, each new folder the user's alone; what stands is kept.
TEST(UserSettingsFolderTest, IsMadeWithItsParentsWhenFirstNeeded) {
  const testing::TempFolder temporary;
  const fs::path existing = temporary.path() / "existing";
  fs::create_directory(existing);
  const fs::path folder = existing / PathFromUtf8("設定") / "orindel";

  ASSERT_TRUE(MakeUserFolder(Utf8FromPath(folder)).ok());
  EXPECT_TRUE(fs::is_directory(folder));
  fs::create_directory(folder / "kept");
  // A second time there is nothing to do.
  EXPECT_TRUE(MakeUserFolder(Utf8FromPath(folder)).ok());
  EXPECT_TRUE(fs::is_directory(folder / "kept"));
  // What it makes is the user's alone, as the settings need of it.
  EXPECT_TRUE(Folder::OpenPrivate(folder).ok());
#ifndef _WIN32
  const auto mode = [](const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  };
  EXPECT_EQ(mode(folder.parent_path()), 0700u);
  EXPECT_EQ(mode(folder), 0700u);
  EXPECT_NE(mode(existing), 0700u) << "a folder that stood there is not changed";
  EXPECT_EQ(Folder::OpenPrivate(existing).error(), FileErrc::kNotPrivate);
  fs::create_directory_symlink(folder, temporary.path() / "link");
  EXPECT_EQ(Folder::OpenPrivate(temporary.path() / "link").error(), FileErrc::kIsALink);
  {
    // Not loosened by a strict file-creation mask, nor by a lax one.
    const testing::ScopedFileCreationMask strict(0277);
    ASSERT_TRUE(MakeUserFolder(Utf8FromPath(existing / "strict")).ok());
    EXPECT_EQ(mode(existing / "strict"), 0700u);
  }
#endif
  // A file where a folder must be is an error, and it stays.
  const fs::path file = temporary.path() / "file";
  std::ofstream(file) << "x";
  EXPECT_FALSE(MakeUserFolder(Utf8FromPath(file / "orindel")).ok());
  EXPECT_FALSE(MakeUserFolder(Utf8FromPath(file)).ok());
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(Folder::OpenPrivate(file).error(), std::errc::not_a_directory);
}

}  // namespace
}  // namespace orindel
