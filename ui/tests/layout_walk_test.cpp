#include "ui/layout_walk.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/layout.h"
#include "ui/layout_values.h"

namespace orindel::ui {
namespace {

// A host whose handles are "#" and the control's name, so that a parent or a tab order built
// from names rather than from the handles the makers gave shows.
class RecordingFactory : public ControlFactory<std::string> {
 public:
  using Handle = std::string;
  Handle MakeFrame(const ControlLayout& r, Handle p) override { return Record("frame", r, p); }
  Handle MakeButton(const ControlLayout& r, Handle p) override { return Record("button", r, p); }
  Handle MakeLabel(const ControlLayout& r, Handle p) override { return Record("label", r, p); }
  Handle MakeScrollBar(const ControlLayout& r, Handle p) override {
    return Record("scroll bar", r, p);
  }
  Handle MakeListView(const ControlLayout& r, Handle p) override { return Record("list", r, p); }
  void SetTabOrder(const std::vector<std::string>& order) override { tab_orders.push_back(order); }

  std::vector<std::string> made;  // "maker name in parent", one for each control made
  std::vector<std::vector<std::string>> tab_orders;

 private:
  std::string Record(const char* maker, const ControlLayout& row, const std::string& parent) {
    made.push_back(std::string(maker) + " " + NameOf(row) + " in " + parent);
    return "#" + NameOf(row);
  }
};

ControlLayout Row(ControlKind kind, std::string name, std::string parent, int tab) {
  ControlLayout row;
  row.kind = kind;
  row.name = std::move(name);
  row.parent = std::move(parent);
  row.tab_index = tab;
  return row;
}

// Two frames, one inside the other, with a button of the outer one made after the inner one and
// a button straight in the window; the table's order is not the tab order.
WindowLayout NestedFrames() {
  WindowLayout layout;
  layout.name = "Form";
  layout.controls = {
      Row(ControlKind::kShadowFrame, "Outer", "Form", 4),
      Row(ControlKind::kShadowFrame, "Inner", "Outer", 0),
      Row(ControlKind::kButton, "Later", "Outer", 5),
      Row(ControlKind::kListView, "List", "Inner", 2),
      Row(ControlKind::kLabel, "Caption", "Inner", 1),
      Row(ControlKind::kButton, "First", "Form", 1),
      Row(ControlKind::kScrollBar, "Bar", "Outer", 3),
  };
  return layout;
}

TEST(LayoutWalkTest, MakesEachRowOnceInItsParentAndSortsTheTabOrder) {
  struct Case {
    const char* label;
    WindowLayout layout;
    std::vector<std::string> made;
    std::vector<std::string> tab_order;
  };
  const std::vector<Case> cases = {
      {"the main window",
       MainWindowLayout(),
       {"frame GFXFrameX in #window", "scroll bar V_Bunsu in #GFXFrameX",
        "button ccXPButton1 in #GFXFrameX", "button ccXPButton2 in #GFXFrameX",
        "button Cmd_Bunkatu in #GFXFrameX", "button Cmd_End in #GFXFrameX",
        "list ListV in #GFXFrameX", "label lbl_Cnt2 in #GFXFrameX", "label lbl_Cnt in #GFXFrameX",
        "label lbl(7) in #GFXFrameX", "label lbl(2) in #GFXFrameX", "label lbl_Bunsu in #GFXFrameX",
        "label lbl_Bun_Folder in #GFXFrameX", "label lbl_Bun_File in #GFXFrameX"},
       {"#ccXPButton2", "#ccXPButton1", "#Cmd_Bunkatu", "#V_Bunsu", "#Cmd_End", "#ListV"}},
      {"nested frames",
       NestedFrames(),
       {"frame Outer in #window", "frame Inner in #Outer", "button Later in #Outer",
        "list List in #Inner", "label Caption in #Inner", "button First in #window",
        "scroll bar Bar in #Outer"},
       {"#First", "#List", "#Bar", "#Later"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingFactory factory;
    const std::map<std::string, std::string> controls =
        MakeControls<std::string>(c.layout, "#window", factory);
    EXPECT_EQ(factory.made, c.made);
    EXPECT_EQ(factory.tab_orders, std::vector<std::vector<std::string>>{c.tab_order});
    // Every control made, by its name in the window.
    ASSERT_EQ(controls.size(), c.layout.controls.size());
    for (const ControlLayout& row : c.layout.controls) {
      EXPECT_EQ(controls.at(NameOf(row)), "#" + NameOf(row));
    }
  }
}

}  // namespace
}  // namespace orindel::ui
