#include "toolkit/headless/headless.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace orindel::headless {
namespace {

struct ScrollCase {
  const char* name;
  int min, max, start;
  int set;
  bool accepted;
  std::vector<int> changes_seen;  // Value as each Change handler saw it
  friend void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }
};

class ScrollBarTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollBarTest, KeepsValueWithinEitherOrderOfEnds) {
  const ScrollCase& c = GetParam();
  ScrollBar bar(c.min, c.max, c.start);
  std::vector<int> seen;
  // Reads the bar from inside the handler, so the recorded number shows that the new value is
  // already in place when Change is raised.
  bar.on_change = [&] { seen.push_back(bar.Value()); };

  EXPECT_EQ(bar.SetValue(c.set), c.accepted);
  // A refused value leaves the bar where it was: with ends 99 and 2, setting 100 keeps 3.
  EXPECT_EQ(bar.Value(), c.accepted ? c.set : c.start);
  EXPECT_EQ(seen, c.changes_seen);
}

INSTANTIATE_TEST_SUITE_P(Values, ScrollBarTest,
                         ::testing::Values(
                             // The count bar: Min 99 above Max 2.
                             ScrollCase{"InsideInvertedRange", 99, 2, 3, 10, true, {10}},
                             ScrollCase{"TopEndOfInvertedRange", 99, 2, 3, 99, true, {99}},
                             ScrollCase{"BottomEndOfInvertedRange", 99, 2, 3, 2, true, {2}},
                             ScrollCase{"AboveInvertedRange", 99, 2, 3, 100, false, {}},
                             ScrollCase{"BelowInvertedRange", 99, 2, 3, 1, false, {}},
                             ScrollCase{"SameValueRaisesNoChange", 99, 2, 3, 3, true, {}},
                             ScrollCase{"InsideUsualRange", 0, 10, 0, 7, true, {7}},
                             ScrollCase{"AboveUsualRange", 0, 10, 0, 11, false, {}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ScrollBar, StartsWithinItsRange) {
  // A start outside the range moves to the nearer end, where SetValue would refuse it: 150 becomes
  // 99 and 0 becomes 2.
  EXPECT_EQ(ScrollBar(99, 2, 150).Value(), 99);
  EXPECT_EQ(ScrollBar(99, 2, 0).Value(), 2);
}

TEST(ListView, ShowsSubItemsInTheColumnAfterTheirNumber) {
  ListView list;
  list.AddColumn("A", "a", 100, toolkit::ColumnAlignment::kLeft);
  list.AddColumn("B", "b", 100, toolkit::ColumnAlignment::kRight);
  list.AddColumn("C", "c", 100, toolkit::ColumnAlignment::kRight);
  ASSERT_EQ(list.AddRow("one"), 1);
  ASSERT_EQ(list.AddRow("two"), 2);
  list.SetSubItem(1, 2, "1c");
  list.SetSubItem(2, 1, "2b");
  // Beyond the columns, no sub-item 0 and no such row: refused.
  list.SetSubItem(1, 3, "x");
  list.SetSubItem(1, 0, "x");
  list.SetSubItem(3, 1, "x");

  // Sub-item n is cell n counted from 0, the row's own text being cell 0, so "1c" is the third
  // cell. Cells that were not set read as empty.
  EXPECT_EQ(list.Rows(), (ListView::Table{{"one", "", "1c"}, {"two", "2b", ""}}));
  EXPECT_EQ(list.ColumnKey(2), "B");
  EXPECT_EQ(list.ColumnKey(4), "");

  list.ClearRows();
  EXPECT_TRUE(list.Rows().empty());
  EXPECT_EQ(list.ColumnCount(), 3);
}

TEST(Application, MessageIsUpWhileTheUserAnswersIt) {
  Application app;
  std::vector<std::string> answered;
  app.on_message = [&](const Application::Message& m) {
    answered.push_back(m.text);
    // Only the first message raises another, so the nesting ends after one level.
    if (m.text == "first") {
      app.ShowMessage("second", toolkit::MessageStyle::kWarning, "t");
    }
  };
  app.ShowMessage("first", toolkit::MessageStyle::kInformation, "t");

  EXPECT_EQ(answered, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(app.messages(),
            (std::vector<Application::Message>{{"first", toolkit::MessageStyle::kInformation, "t"},
                                               {"second", toolkit::MessageStyle::kWarning, "t"}}));
}

}  // namespace
}  // namespace orindel::headless
