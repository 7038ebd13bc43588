#include "base/path_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orindel {
namespace {

// A name goes into a path and comes back as the same UTF-8, Japanese and separators included.
TEST(PathTextTest, NamesComeBackAsTheyWent) {
  const std::vector<std::string> names = {
      "",
      "plain.txt",
      "分割するﾌｧｲﾙ.bin",
      "表ソ能.dat",
      "a b&c(1),d;e=f+g%h^i!j",
      "\xf0\x9f\x98\x80.bin",
  };
  for (const std::string& name : names) {
    const std::filesystem::path path = PathFromUtf8(name);
    EXPECT_EQ(Utf8FromPath(path), name);
    EXPECT_EQ(Utf8FileName(PathFromUtf8("folder") / path), name);
  }
}

#ifndef _WIN32
// On Linux a name is bytes, and bytes that are not UTF-8 must still name the same file.
TEST(PathTextTest, BytesThatAreNotUtf8PassUnchangedOnLinux) {
  const std::string name = "caf\xe9\xff.txt";
  EXPECT_EQ(PathFromUtf8(name).native(), name);
  EXPECT_EQ(Utf8FromPath(std::filesystem::path(name)), name);
}
#else
// On Windows the path holds the same characters as wide text.
TEST(PathTextTest, JapaneseIsWideTextOnWindows) {
  EXPECT_EQ(PathFromUtf8("分割.bin").native(), L"分割.bin");
}
#endif

}  // namespace
}  // namespace orindel
