#include "ini_file.h"

#include <gtest/gtest.h>

#include <string>

#include "path_text.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace orindel::settings {
namespace {

using orindel::testing::ListFolder;
using orindel::testing::ReadFile;
using orindel::testing::ScratchMount;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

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

#ifndef _WIN32
// Windows files have no permission bits; what a file may be, its access list says.
TEST(IniFileTest, KeepsTheFilesPermissions) {
  TempDir dir;
  const std::string path = Utf8FromPath(dir / "a.ini");
  WriteFile(path, "[S]\r\nk=1\r\n");
  ::chmod(path.c_str(), 0600);
  WriteIniString("S", "k", "2", path);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}
#endif

}  // namespace
}  // namespace orindel::settings
