#include "program_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace orindel {
namespace {

// The program's own folder, wherever the process happens to stand: the settings live there.
TEST(ProgramFolderTest, ComesFromTheProgramNotTheCurrentFolder) {
  std::string temporary = (std::filesystem::temp_directory_path() / "orindel-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(temporary.data()), nullptr);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(temporary);
  const std::string folder = ProgramFolder();
  std::filesystem::current_path(before);
  std::filesystem::remove(temporary);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "base_tests"));
}

}  // namespace
}  // namespace orindel
