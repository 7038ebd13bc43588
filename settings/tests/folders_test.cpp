#include "folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace orindel::settings {
namespace {

using orindel::testing::TempDir;
using orindel::testing::WriteFile;

TEST(FoldersTest, WithTrailingSeparatorEndsInOneSeparator) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/data  ", "/data/"}, {"/data", "/data/"}, {"/data/", "/data/"},    {"/", "/"}, {"", "/"},
      {"  ", "/"},           {"/a b", "/a b/"},   {"/data\t", "/data\t/"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(WithTrailingSeparator(path), expected) << "'" << path << "'";
  }
}

TEST(FoldersTest, FolderOfPathKeepsTheRoot) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/data/movie.avi", "/data"},
      {"/movie.avi", "/"},
      {"movie.avi", ""},
      {"/data/", "/data"},
      {"//server/share/a.bin", "//server/share"},
      {"/data/sub dir/表.txt", "/data/sub dir"},
      {"relative/a.bin", "relative"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(FolderOfPath(path), expected) << path;
  }
}

TEST(FoldersTest, FolderExistsOnlyForFoldersThatCanBeListed) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  WriteFile(dir / "file.txt", "x");
  const std::string sub = (dir / "sub").string();
  const std::vector<std::pair<std::string, bool>> cases = {
      {sub, true},
      {sub + "/", true},
      {sub + "  ", true},
      {"/", true},
      {(dir / "file.txt").string(), false},
      {(dir / "missing").string(), false},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(FolderExists(path), expected) << path;
  }
}

// Root may list every folder, so the check runs as an unprivileged user in a child process.
TEST(FoldersTest, AFolderThatMayNotBeListedDoesNotCount) {
  TempDir dir;
  std::filesystem::create_directory(dir / "closed");
  std::filesystem::create_directory(dir / "open");
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir / "closed").c_str(), 0);
  ::chmod((dir / "open").c_str(), 0755);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(3);
    }
    const bool closed = FolderExists((dir / "closed").string());
    const bool open = FolderExists((dir / "open").string());
    ::_exit(closed ? 1 : open ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace orindel::settings
