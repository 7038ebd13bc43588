#include "console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "path_text.h"
#include "program_folder.h"

namespace orindel {
namespace {

std::filesystem::path Probe() {
  return PathFromUtf8(ProgramFolder()) / PathFromUtf8(ORINDEL_BASE_PROBE_NAME);
}

// A program is given its arguments as they were typed: names outside the ANSI code page, blanks,
// quotes and backslashes included.
TEST(ConsoleTest, ArgumentsArriveAsTheyWereGiven) {
  const std::vector<std::string> arguments = {
      "plain",
      "分割.bin",
      "caf\xc3\xa9 \xf0\x9f\x98\x80 \xed\x95\x9c\xea\xb5\xad.txt",
      "a b",
      "",
      "quote\"inside",
      "back\\slash",
      "trailing\\",
      "two\\\\\"quoted\\\"",
      "50% & ^ (x) !y",
  };
  std::vector<std::string> command = {"arguments"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::string expected;
  for (const std::string& argument : arguments) {
    expected += argument + "\n";
  }

  const testing::ChildResult result = testing::RunChild(Probe(), command);

  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, expected);
}

// Output that goes to a file or a pipe is the program's UTF-8 with one byte a line end, on every
// system, so that what a command prints reads the same wherever it is read.
TEST(ConsoleTest, AFileOrPipeGetsTheBytesAsTheyAre) {
  const testing::ChildResult result = testing::RunChild(Probe(), {"lines"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, "分割\n表ソ\n");
}

// A pipe is no terminal, and nor is the null device, which the C runtime on Windows takes for
// one.
TEST(ConsoleTest, APipeAndTheNullDeviceAreNoTerminals) {
  const testing::ChildResult result = testing::RunChild(Probe(), {"terminal"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, "no no\n");
}

}  // namespace
}  // namespace orindel
