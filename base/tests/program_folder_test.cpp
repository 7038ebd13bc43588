#include "program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "path_text.h"
#include "temp_folder.h"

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
  const fs::path probe = PathFromUtf8(ProgramFolder()) / PathFromUtf8(ORINDEL_BASE_PROBE_NAME);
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

    const testing::ChildResult result = testing::RunChild(copy, {"folder"});

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, Utf8FromPath(folder) + "\n");
  }
}

}  // namespace
}  // namespace orindel
