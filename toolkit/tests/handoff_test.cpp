#include "toolkit/handoff.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orindel::toolkit {
namespace {

const std::string kPath = "/home/user/動画/旅行 2026.mp4";

// A message with the path's true length, written out here rather than made by the code under test.
std::string Message(const std::string& path) {
  return "orindel-open 1\n" + std::to_string(path.size()) + "\n" + path;
}

TEST(HandoffTest, ThePathMakesTheWholeTripAndNothingElseParses) {
  struct Case {
    const char* label;
    std::string bytes;
    std::optional<std::string> path;  // what the receiver takes; nothing for junk
  };
  const std::string longest(kHandoffPathLimit, 'a');
  const std::string path = Message(kPath);
  const std::vector<Case> cases = {
      {"a Japanese path", path, kPath},
      {"one byte", Message("/"), "/"},
      {"the longest path", Message(longest), longest},
      {"nothing", "", std::nullopt},
      {"the come-forward request", "come forward\n", std::nullopt},
      {"the first line alone", "orindel-open 1\n", std::nullopt},
      {"another version", "orindel-open 2\n5\n/a/bc", std::nullopt},
      {"the first line without its line end", "orindel-open 15\n/a/bc", std::nullopt},
      {"no length line", "orindel-open 1\n/a/bc", std::nullopt},
      {"no path", "orindel-open 1\n5\n", std::nullopt},
      {"an empty path", "orindel-open 1\n0\n", std::nullopt},
      {"cut short", path.substr(0, path.size() - 1), std::nullopt},
      {"a byte too many", path + "x", std::nullopt},
      {"a second message after it", path + path, std::nullopt},
      {"a length with a sign", "orindel-open 1\n+5\n/a/bc", std::nullopt},
      {"a negative length", "orindel-open 1\n-5\n/a/bc", std::nullopt},
      {"a leading zero", "orindel-open 1\n05\n/a/bc", std::nullopt},
      {"a length in hexadecimal", "orindel-open 1\n0x5\n/a/bc", std::nullopt},
      {"a blank in the length", "orindel-open 1\n 5\n/a/bc", std::nullopt},
      {"a carriage return after the length", "orindel-open 1\n5\r\n/a/bc", std::nullopt},
      {"a length that wraps around", "orindel-open 1\n18446744073709551621\n/a/bc", std::nullopt},
      {"over the limit", Message(longest + "a"), std::nullopt},
      {"a NUL", Message(std::string("/a/b\0c", 6)), std::nullopt},
      {"a NUL at the end", Message(std::string("/a/bc\0", 6)), std::nullopt},
      {"Latin-1, not UTF-8", Message("/tmp/caf\xe9"), std::nullopt},
      {"a character cut in half", Message("/tmp/\xe5\x8b"), std::nullopt},
      {"an overlong slash",
       Message("/tmp\xc0\xaf"
               "a"),
       std::nullopt},
      {"a surrogate", Message("/tmp/\xed\xa0\x80"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ParseHandoff(c.bytes), c.path);
  }
}

TEST(HandoffTest, AMessageMadeForAPathParsesBackToIt) {
  for (const std::string& path : {kPath, std::string("C:\\Users\\ユーザー\\デスクトップ\\a.bin"),
                                  std::string(kHandoffPathLimit, 'x')}) {
    EXPECT_EQ(HandoffMessage(path), Message(path));
    EXPECT_EQ(ParseHandoff(HandoffMessage(path)), path);
  }
  EXPECT_LE(HandoffMessage(std::string(kHandoffPathLimit, 'x')).size(), kHandoffMessageLimit);
}

}  // namespace
}  // namespace orindel::toolkit
