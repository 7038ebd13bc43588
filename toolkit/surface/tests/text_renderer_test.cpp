#include "toolkit/surface/text_renderer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace orindel::surface {
namespace {

struct PrefixCase {
  const char* caption;
  const char* text;
  std::string underlined;  // the character drawn underlined, empty for none
};

// gtest finds this through the argument's namespace and names a failing row by its caption instead
// of dumping the struct's bytes.
void PrintTo(const PrefixCase& c, std::ostream* os) {
  *os << '"' << c.caption << '"';
}

class ProcessPrefixTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(ProcessPrefixTest, DropsAmpersandsAndMarksTheCharacterAfterOne) {
  const PrefixCase& c = GetParam();
  const PrefixText out = ProcessPrefix(c.caption);
  EXPECT_EQ(out.text, c.text);
  if (c.underlined.empty()) {
    EXPECT_EQ(out.underline_offset, std::string::npos);
  } else {
    // Stops the test here, since substr with npos as its start would throw.
    ASSERT_NE(out.underline_offset, std::string::npos);
    EXPECT_EQ(out.text.substr(out.underline_offset, out.underline_length), c.underlined);
  }
}

INSTANTIATE_TEST_SUITE_P(Captions, ProcessPrefixTest,
                         ::testing::Values(PrefixCase{"&Apply", "Apply", "A"},
                                           PrefixCase{"Save && quit", "Save & quit", ""},
                                           PrefixCase{"&&&A", "&A", "A"},
                                           PrefixCase{"Open&", "Open", ""},
                                           PrefixCase{"&First &Second", "First Second", "S"},
                                           PrefixCase{"分割&実行", "分割実行", "実"},
                                           PrefixCase{"", "", ""}));

}  // namespace
}  // namespace orindel::surface
