/*
 * Checks the main window's layout table as plain numbers, without making a control. The tests look
 * rows up by name and compare positions in twips, 15 to a pixel, with a child's position counted
 * from its parent's corner. Together they hold the nesting, the spacing, the tab order and the
 * alignment of the count's row.
 */
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orindel::ui {
namespace {

std::string Name(const ControlLayout& c) {
  // A negative index marks a control outside any array; "lbl" with index 2 becomes "lbl(2)".
  return c.index >= 0 ? c.name + "(" + std::to_string(c.index) + ")" : c.name;
}

// The result refers into the layout's own table, so it is good only while that table lives. An
// unknown name throws, which ends the test as failed.
const ControlLayout& Find(const std::string& name) {
  for (const auto& c : MainWindowLayout().controls) {
    if (Name(c) == name) {
      return c;
    }
  }
  throw std::runtime_error("no control " + name);
}

// The frame's body: its size less the shadow band (8 pixels of 15 twips) on the right and below.
constexpr int kBodyWidth = 7875 - 8 * 15;
// The body is 7755 by 4215 twips. The frame's size is written out here, not read from the table,
// so resizing the frame means changing these too.
constexpr int kBodyHeight = 4335 - 8 * 15;

TEST(LayoutTest, TheFrameIsTheOnlyChildOfTheWindowAndHoldsTheRest) {
  const auto& controls = MainWindowLayout().controls;
  ASSERT_EQ(controls.size(), 14u);
  for (const auto& c : controls) {
    SCOPED_TRACE(Name(c));
    EXPECT_EQ(c.parent, c.kind == ControlKind::kShadowFrame ? "Morvane_M" : "GFXFrameX");
    if (c.kind == ControlKind::kShadowFrame) {
      continue;
    }
    // Inside the body, clear of the shadow band.
    EXPECT_GE(c.left, 0);
    EXPECT_GE(c.top, 0);
    EXPECT_LE(c.left + c.width, kBodyWidth);
    EXPECT_LE(c.top + c.height, kBodyHeight);
  }
  const auto& frame = Find("GFXFrameX");
  EXPECT_LE(frame.left + frame.width, MainWindowLayout().client_width);
  EXPECT_LE(frame.top + frame.height, MainWindowLayout().client_height);
}

TEST(LayoutTest, NoTwoControlsOverlapAndAllSitOnWholePixels) {
  const auto& controls = MainWindowLayout().controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const auto& a = controls[i];
    for (const int value : {a.left, a.top, a.width, a.height}) {
      EXPECT_EQ(value % 15, 0) << Name(a);
    }
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const auto& b = controls[j];
      // Positions under different parents have different origins and cannot be compared.
      if (a.parent != b.parent) {
        continue;
      }
      // Touching edges count as apart: a control ending at 450 clears one that starts at 450, but
      // not one in the same row that starts at 435.
      const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                         a.top + a.height <= b.top || b.top + b.height <= a.top;
      EXPECT_TRUE(apart) << Name(a) << " overlaps " << Name(b);
    }
  }
}

TEST(LayoutTest, TabOrderRunsAsTheWindowIsUsed) {
  std::vector<std::string> order(14);
  for (const auto& c : MainWindowLayout().controls) {
    ASSERT_LT(c.tab_index, 14);
    // With 14 controls, two sharing a tab index would overwrite one slot and leave another empty,
    // so the comparison below also catches duplicates.
    order[static_cast<std::size_t>(c.tab_index)] = Name(c);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"GFXFrameX", "lbl_Bun_File", "lbl_Bun_Folder",
                                             "lbl_Bunsu", "ccXPButton2", "ccXPButton1",
                                             "Cmd_Bunkatu", "V_Bunsu", "lbl(2)", "lbl(7)",
                                             "Cmd_End", "ListV", "lbl_Cnt", "lbl_Cnt2"}));
}

// The count's caption, its bar and its number share one line.
TEST(LayoutTest, TheCountCaptionBarAndNumberShareALine) {
  const auto& bar = Find("V_Bunsu");
  for (const std::string name : {"lbl(2)", "lbl_Bunsu"}) {
    const auto& label = Find(name);
    EXPECT_GE(label.top, bar.top) << name;
    EXPECT_LE(label.top + label.height, bar.top + bar.height) << name;
  }
  // Strict comparisons demand a gap on both sides of the bar, where the overlap test would accept
  // touching edges.
  EXPECT_LT(Find("lbl(2)").left + Find("lbl(2)").width, bar.left);
  EXPECT_GT(Find("lbl_Bunsu").left, bar.left + bar.width);
}

}  // namespace
}  // namespace orindel::ui
