#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orindel {
namespace {

// Every reader of UTF-8 in the program takes the same characters: only well-formed ones.
TEST(Utf8Test, TakesWellFormedCharactersOnly) {
  struct Case {
    std::string bytes;
    std::size_t length;  // of the character at the start; 0 for none
    char32_t code = 0;
  };
  const std::vector<Case> cases = {
      {"a", 1, U'a'},
      {"\x7f", 1, 0x7F},
      {"\xc2\x80", 2, 0x80},
      {"é", 2, U'é'},
      {"\xdf\xbf", 2, 0x7FF},
      {"表", 3, U'表'},
      {"\xef\xbd\xb1", 3, 0xFF71},  // ｱ
      {"\xf0\x9f\x98\x80", 4, 0x1F600},
      {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"", 0},
      {"\x80", 0},              // a continuation byte alone
      {"\xc0\xaf", 0},          // an overlong "/"
      {"\xc1\xbf", 0},          // overlong
      {"\xe0\x80\xaf", 0},      // overlong
      {"\xed\xa0\x80", 0},      // a surrogate
      {"\xf0\x8f\xbf\xbf", 0},  // overlong
      {"\xf4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"\xf5\x80\x80\x80", 0},
      {"\xff", 0},
      {"\xe8\xa1", 0},  // cut short
      {"\xe8\x41\x41", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(Utf8CharacterLength(c.bytes), c.length);
    if (c.length != 0) {
      EXPECT_EQ(Utf8CodePoint(std::string_view(c.bytes).substr(0, c.length)), c.code);
    }
    EXPECT_EQ(IsValidUtf8(c.bytes), c.length == c.bytes.size());
  }
  EXPECT_TRUE(IsValidUtf8("report 表ソ.pdf"));
  EXPECT_FALSE(IsValidUtf8("report\xff.pdf"));
}

// Wide text for Windows' functions: every plane, and a lone surrogate from a Windows name shown
// as U+FFFD rather than dropped or passed on as bytes no reader takes.
TEST(Utf8Test, ConvertsToAndFromUtf16) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const std::vector<Case> cases = {
      {"", u""},
      {"a/b.txt", u"a/b.txt"},
      {"分割するﾌｧｲﾙ表.bin", u"分割するﾌｧｲﾙ表.bin"},
      {"\xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", u"\U0001F600 \U0010FFFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8) << c.utf8;
  }
  EXPECT_EQ(Utf16FromUtf8("a\xff"), std::nullopt);
  EXPECT_EQ(Utf16FromUtf8("\xed\xa0\x80"), std::nullopt);  // a surrogate written as UTF-8
  EXPECT_EQ(Utf8FromUtf16(std::u16string(u"a") + char16_t{0xD800} + u"b"),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t{0xDC00})), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace orindel
