// The window's program folder is anybody's who may write it: a copy in /tmp, a shared build tree,
// a stick. Nothing planted there but the program's own settings changes how the window runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support/test_support.h"
#include "ui/qt/tests/window_program.h"

namespace orindel::ui {
namespace {

namespace fs = std::filesystem;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

// A qt.conf beside the program would choose the folders that Qt loads the window's plugins and
// translations from. The window takes Qt's own folders whatever one says, and starts as it does
// without one.
TEST(ProgramFolderTest, AQtConfBesideTheProgramChangesNothing) {
  TempDir planted;  // the folders the planter names, empty: no plugin that Qt could start with
  const struct {
    const char* name;
    std::string qt_conf;
  } cases[] = {
      {"plugins from a folder that does not exist", "[Paths]\nPlugins=/nonexistent\n"},
      {"plugins from the planter's folder", "[Paths]\nPlugins=" + planted.path().string() + "\n"},
      {"every folder under the planter's", "[Paths]\nPrefix=" + planted.path().string() + "\n"},
      {"no folders at all, which Qt 6 takes to be the program's own", ""},
  };
  for (const auto& c : cases) {
    TempDir program;
    TempDir runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(ORINDEL_PATH, program / "orindel");
    WriteFile(program / "qt.conf", c.qt_conf);
    const WindowRun run = RunWindowUntilPainted(program / "orindel", runtime.path());
    EXPECT_TRUE(run.painted) << c.name << "\n" << run.output;
    EXPECT_EQ(run.exit_status, 0) << c.name << "\n" << run.output;
  }
}

}  // namespace
}  // namespace orindel::ui
