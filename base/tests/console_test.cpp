#include "base/console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/tests/probe.h"

namespace orindel {
namespace {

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

  const testing::ProcessResult result = testing::RunProbe(testing::ProbePath(), command);

  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, expected);
}

// Output that goes to a file or a pipe is in the encoding and has the line ends that the
// system's own commands write there: UTF-8 and "\n" on Linux; on Windows, for a program without a
// console, the OEM code page, 932 in the tests' prefix ("表" and "ソ" end in the byte of "\\"),
// and "\r\n".
TEST(ConsoleTest, AFileOrPipeGetsTheTextInTheSystemsEncoding) {
  const testing::ProcessResult result = testing::RunProbe(testing::ProbePath(), {"lines"});
  EXPECT_EQ(result.exit_status, 0);
#ifdef _WIN32
  EXPECT_EQ(result.out, "\x95\xaa\x8a\x84\r\n\x95\x5c\x83\x5c\r\n");
#else
  EXPECT_EQ(result.out, "分割\n表ソ\n");
#endif
}

// A pipe is no terminal, and nor is the null device, which the C runtime on Windows takes for
// one.
TEST(ConsoleTest, APipeAndTheNullDeviceAreNoTerminals) {
  const testing::ProcessResult result = testing::RunProbe(testing::ProbePath(), {"terminal"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "no no\n");
}

}  // namespace
}  // namespace orindel
