#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "test_support/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace orindel::settings {
namespace {

namespace fs = std::filesystem;

using orindel::testing::CanMakeLinks;
using orindel::testing::IsLink;
using orindel::testing::ListFolder;
using orindel::testing::MakeLink;
using orindel::testing::ReadFile;
using orindel::testing::ScratchMount;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

#ifndef _WIN32
std::uint32_t ModeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}
#endif

TEST(IniFileTest, CreatesTheFileAndReadsItBack) {
  TempDir dir;
  const std::string path = Utf8FromPath(dir / "設定 ソ表.ini");
  EXPECT_EQ(ReadIniString("Section", "k", path), "");
  WriteIniString("Section", "k", "v", path);
  EXPECT_EQ(ReadFile(PathFromUtf8(path)), "[Section]\r\nk=v\r\n");
  EXPECT_EQ(ReadIniString("Section", "k", path), "v");
  // Nothing is left beside it.
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"設定 ソ表.ini"});
}

TEST(IniFileTest, CutsSectionAndKeyNamesTo128Characters) {
  TempDir dir;
  const std::string path = Utf8FromPath(dir / "a.ini");
  const std::string long_key = std::string(127, 'k') + "表xyz";
  WriteIniString("S", long_key, "v", path);
  EXPECT_EQ(ReadIniString("S", std::string(127, 'k') + "表", path), "v");
}

TEST(IniFileTest, AFailedWriteLeavesTheOldFileAndReportsNothing) {
  // A folder that does not exist: nothing is created.
  TempDir dir;
  WriteIniString("S", "k", "v", Utf8FromPath(dir / "missing" / "a.ini"));
  EXPECT_TRUE(ListFolder(dir.path()).empty());

  // A full disk: the old file stays whole and nothing else is left.
  ScratchMount mount(64 << 10);
  if (!mount.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  const std::string path = Utf8FromPath(mount.path() / "Orindel.ini");
  WriteFile(PathFromUtf8(path), "[S]\r\nk=old\r\n");
  WriteFile(mount.path() / "filler", std::string(40 << 10, 'x'));
  WriteIniString("S", "k", std::string(30 << 10, 'n'), path);
  EXPECT_EQ(ReadFile(PathFromUtf8(path)), "[S]\r\nk=old\r\n");
  EXPECT_EQ(ListFolder(mount.path()), (std::vector<std::string>{"Orindel.ini", "filler"}));
}

TEST(IniFileTest, ReadsOnlyTheFirstMebibyteOfAHugeFile) {
  TempDir dir;
  const std::string path = Utf8FromPath(dir / "a.ini");
  WriteFile(PathFromUtf8(path),
            "[S]\r\nfirst=1\r\n" + std::string(kLargestSettingsFile, ';') + "\r\nlate=2\r\n");
  EXPECT_EQ(ReadIniString("S", "first", path), "1");
  EXPECT_EQ(ReadIniString("S", "late", path), "");
}

// The limit is the reader's: a file that it reads whole, and a save that leaves one of that size,
// are written; one byte more and the file stays as it was.
TEST(IniFileTest, WritesAFileAsLargeAsTheReaderTakesAndNoLarger) {
  const std::string head = "[S]\r\nk=";
  const std::string tail = "\r\n;";
  const std::string filler(kLargestSettingsFile - head.size() - tail.size() - 2, ';');
  const struct {
    const char* label;
    std::string before;  // k=u, then a comment that takes it to the size wanted
    std::string value;
    bool written;
  } cases[] = {
      {"a file as large as the reader takes, saved at that size", head + "u" + tail + filler + ";",
       "v", true},
      {"a save that makes it as large as the reader takes", head + "u" + tail + filler, "uv", true},
      {"a save that makes it one byte larger", head + "u" + tail + filler + ";", "uv", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const fs::path ini = dir / "Orindel.ini";
    WriteFile(ini, c.before);
    WriteIniString("S", "k", c.value, Utf8FromPath(ini));
    std::string after = c.before;
    after.replace(head.size(), 1, c.value);
    EXPECT_TRUE(ReadFile(ini) == (c.written ? after : c.before));
    EXPECT_EQ(ReadFile(ini).size(), c.written ? kLargestSettingsFile : c.before.size());
  }
}

// Whoever may write the program's folder may put a link at the settings file's name, to a file
// of the user's that nobody else may read. The link is never followed: it reads as no file, and
// a write puts a file of the user's own in its place, made as any new file is, and leaves what
// the link named as it was.
TEST(IniFileTest, ALinkAtTheNameIsReplacedAndNeverFollowed) {
  if (!CanMakeLinks()) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
#ifndef _WIN32
  // Unlike the usual 022, a mask that gives a mode no target below has.
  const testing::ScopedFileCreationMask mask(027);
#endif
  enum class Target { kPrivateFile, kNothing, kFolder };
  const struct {
    const char* name;
    Target target;
  } cases[] = {
      {"a link to a private file", Target::kPrivateFile},
      {"a link to nothing", Target::kNothing},
      {"a link to a folder", Target::kFolder},
  };
  const std::string kPrivate = "[Private]\r\nsecret=1\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path target = dir / "private";
    const fs::path link = dir / "Orindel.ini";
    switch (c.target) {
      case Target::kPrivateFile:
        WriteFile(target, kPrivate);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        MakeLink(target, link);
        break;
      case Target::kNothing:
        MakeLink(target, link);
        break;
      case Target::kFolder:
        fs::create_directory(target);
        MakeLink(target, link, true);
        break;
    }
    const std::string path = Utf8FromPath(link);
    EXPECT_EQ(ReadIniString("Private", "secret", path), "");
    WriteIniString("S", "k", "v", path);
    EXPECT_FALSE(IsLink(link));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
    EXPECT_EQ(ReadFile(link), "[S]\r\nk=v\r\n");
#ifndef _WIN32
    EXPECT_EQ(ModeOf(link), 0640u);
#endif
    // Nothing but our own file is made, and nothing is left beside it.
    EXPECT_EQ(ListFolder(dir.path()).size(), c.target == Target::kNothing ? 1u : 2u);
    switch (c.target) {
      case Target::kPrivateFile:
        EXPECT_EQ(ReadFile(target), kPrivate);
#ifndef _WIN32
        EXPECT_EQ(ModeOf(target), 0600u);
#endif
        break;
      case Target::kNothing:
        EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        break;
      case Target::kFolder:
        EXPECT_TRUE(fs::is_empty(target));
        break;
    }
  }
}

#ifndef _WIN32
// Windows files have no permission bits; what a file may be, its access list says.
//
// The user's own file keeps who may read and write it, and nothing more: an execute or set-id bit
// that stood on the settings file would make the file that replaces it a program to run.
TEST(IniFileTest, KeepsTheFilesReadAndWritePermissionsAlone) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0600, 0600}, {0640, 0640}, {0444, 0444}, {0777, 0666}, {06777, 0666}, {04755, 0644},
  };
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before);
    TempDir dir;
    const std::string path = Utf8FromPath(dir / "a.ini");
    WriteFile(path, "[S]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(path.c_str(), before), 0);
    WriteIniString("S", "k", "2", path);
    EXPECT_EQ(ReadFile(PathFromUtf8(path)), "[S]\r\nk=2\r\n");
    EXPECT_EQ(ModeOf(PathFromUtf8(path)), after);
  }
}

// A new file is made as the user's other programs make one, by the file-creation mask: one that
// keeps others out keeps them out of the settings too.
TEST(IniFileTest, ANewFileTakesItsModeFromTheCreationMask) {
  const testing::ScopedFileCreationMask mask(077);
  TempDir dir;
  WriteIniString("S", "k", "v", Utf8FromPath(dir / "a.ini"));
  EXPECT_EQ(ModeOf(dir / "a.ini"), 0600u);
}
#endif

}  // namespace
}  // namespace orindel::settings
