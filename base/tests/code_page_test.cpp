#include "code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orindel {
namespace {

TEST(CodePageTest, EncodesWithWindowsTableBothWays) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"report.pdf", "report.pdf"},
      {"～", "\x81\x60"},
      {"∥", "\x81\x61"},
      {"－", "\x81\x7c"},
      {"①", "\x87\x40"},
      {"ⅰ", "\xfa\x40"},
      {"\ue000", "\xf0\x40"},
      {"ソ", "\x83\x5c"},
      {"表", "\x95\x5c"},
      {"ﾌｧｲﾙ", "\xcc\xa7\xb2\xd9"},
      {" が存在しています。",
       "\x20\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42"},
  };
  for (const auto& [text, bytes] : cases) {
    EXPECT_EQ(EncodeCp932(text), bytes) << text;
    EXPECT_EQ(DecodeCp932(bytes), text) << text;
  }
}

// Characters that the conversion table maps one way only, or not at all, and texts that are
// not UTF-8: a file name holding one of them cannot be written back as it is.
TEST(CodePageTest, RefusesWhatDoesNotComeBackUnchanged) {
  for (const std::string text : {"¥", "\u301c", "\u2016", "\u2212", "\u00a2", "\u00a3", "\u00ac",
                                 "\u2014", "é", "😀", "\xff", "a\xe3\x81"}) {
    EXPECT_EQ(EncodeCp932(text), std::nullopt) << text;
  }
  for (const std::string bytes : {"\x81", "\x82\x20", "\xa0"}) {
    EXPECT_EQ(DecodeCp932(bytes), std::nullopt);
  }
}

}  // namespace
}  // namespace orindel
