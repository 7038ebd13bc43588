#include "settings/folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "test_support/child_process.h"
#include "test_support/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orindel::settings {
namespace {

using orindel::testing::RunsHere;
using orindel::testing::Systems;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

// A row's path with the system's separator for each "/".
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', kSeparator);
  return path;
}

struct PathCase {
  std::string path;
  std::string expected;
  // Rows with "/" hold on both systems with the system's separator; rows with a drive only on
  // Windows, where "\\" is no separator on Linux.
  Systems systems = Systems::kBoth;
};

TEST(FoldersTest, WithTrailingSeparatorEndsInOneSeparator) {
  const std::vector<PathCase> cases = {
      {"/data  ", "/data/"},
      {"/data", "/data/"},
      {"/data/", "/data/"},
      {"/", "/"},
      {"", "/"},
      {"  ", "/"},
      {"/a b", "/a b/"},
      {"/data\t", "/data\t/"},
      {"C:\\Data  ", "C:\\Data\\", Systems::kWindows},
      {"C:\\", "C:\\", Systems::kWindows},
  };
  for (const auto& c : cases) {
    if (RunsHere(c.systems)) {
      EXPECT_EQ(WithTrailingSeparator(Native(c.path)), Native(c.expected)) << "'" << c.path << "'";
    }
  }
}

TEST(FoldersTest, FolderOfPathKeepsTheRoot) {
  const std::vector<PathCase> cases = {
      {"/data/movie.avi", "/data"},
      {"/movie.avi", "/"},
      {"movie.avi", ""},
      {"/data/", "/data"},
      {"//server/share/a.bin", "//server/share"},
      {"/data/sub dir/表.txt", "/data/sub dir"},
      {"relative/a.bin", "relative"},
      {"C:\\movie.avi", "C:\\", Systems::kWindows},
      {"C:\\data\\movie.avi", "C:\\data", Systems::kWindows},
  };
  for (const auto& c : cases) {
    if (RunsHere(c.systems)) {
      EXPECT_EQ(FolderOfPath(Native(c.path)), Native(c.expected)) << c.path;
    }
  }
}

TEST(FoldersTest, FolderExistsOnlyForFoldersThatCanBeListed) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_directory(dir / "表 sub");
  WriteFile(dir / "file.txt", "x");
  const std::string sub = Utf8FromPath(dir / "sub");
  const std::vector<std::pair<std::string, bool>> cases = {
      {sub, true},
      {sub + kSeparator, true},
      {sub + "  ", true},
      {Utf8FromPath(dir / "表 sub"), true},
      {Utf8FromPath(dir.path().root_path()), true},
      {Utf8FromPath(dir / "file.txt"), false},
      {Utf8FromPath(dir / "missing"), false},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(FolderExists(path), expected) << path;
  }
}

#ifndef _WIN32
// Whether FolderExists takes "open" and not "closed" in the folder args[0], asked as a user
// without privileges: 0 when it does.
ORINDEL_CHILD_MAIN(FolderExistsAsNobody) {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
    return 3;
  }
  const bool closed = FolderExists(args.at(0) + "/closed");
  const bool open = FolderExists(args.at(0) + "/open");
  return closed ? 1 : open ? 0 : 2;
}

// Root may list every folder, so the check runs as an unprivileged user in a child process.
// Windows keeps a folder from being listed through its access list, which Wine does not hold to,
// so there is no Windows counterpart to run here.
TEST(FoldersTest, AFolderThatMayNotBeListedDoesNotCount) {
  TempDir dir;
  std::filesystem::create_directory(dir / "closed");
  std::filesystem::create_directory(dir / "open");
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir / "closed").c_str(), 0);
  ::chmod((dir / "open").c_str(), 0755);
  const auto outcome = orindel::testing::RunChild("FolderExistsAsNobody", {dir.path().string()});
  ASSERT_TRUE(outcome.started);
  ASSERT_FALSE(outcome.killed);
  EXPECT_EQ(outcome.exit_status, 0);
}
#endif

}  // namespace
}  // namespace orindel::settings
