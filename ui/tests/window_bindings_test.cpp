#include "ui/window_bindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/layout.h"
#include "ui/layout_values.h"

namespace orindel::ui {
namespace {

using Problems = std::vector<std::string>;

const ControlLayout* Find(const WindowLayout& layout, std::string_view name) {
  const auto found = std::find_if(layout.controls.begin(), layout.controls.end(),
                                  [&](const ControlLayout& c) { return NameOf(c) == name; });
  return found == layout.controls.end() ? nullptr : &*found;
}

// Every command the hosts bind is a button of the layout, every button has a command, and every
// label the handlers write is a label of the layout.
TEST(WindowBindingsTest, EveryBindingNamesAControlOfItsKindAndEveryButtonIsBound) {
  const WindowLayout& layout = MainWindowLayout();
  for (const CommandBinding& binding : CommandBindings()) {
    SCOPED_TRACE(std::string(binding.control));
    const ControlLayout* control = Find(layout, binding.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->kind, ControlKind::kButton);
    EXPECT_NE(binding.on_click, nullptr);
  }
  for (const ControlLayout& c : layout.controls) {
    if (c.kind == ControlKind::kButton) {
      EXPECT_TRUE(std::any_of(CommandBindings().begin(), CommandBindings().end(),
                              [&](const CommandBinding& b) { return b.control == NameOf(c); }))
          << NameOf(c) << " has no handler";
    }
  }
  for (const LabelBinding& binding : LabelBindings()) {
    const ControlLayout* control = Find(layout, binding.control);
    ASSERT_NE(control, nullptr) << binding.control;
    EXPECT_EQ(control->kind, ControlKind::kLabel) << binding.control;
  }
  EXPECT_EQ(BindingProblems(layout, CommandBindings(), LabelBindings()), Problems{});
  EXPECT_NO_THROW(RequireBindingsMatch(layout));
}

WindowLayout Changed(void (*change)(WindowLayout&)) {
  WindowLayout layout = MainWindowLayout();
  change(layout);
  return layout;
}

ControlLayout& Row(WindowLayout& layout, std::string_view name) {
  return const_cast<ControlLayout&>(*Find(layout, name));
}

// A layout or a table edited out of step with the other is told, each mismatch in its own words.
TEST(WindowBindingsTest, AMismatchIsToldControlByControl) {
  const std::vector<CommandBinding> commands(CommandBindings().begin(), CommandBindings().end());
  const std::vector<LabelBinding> labels(LabelBindings().begin(), LabelBindings().end());
  struct Case {
    const char* label;
    WindowLayout layout;
    std::vector<CommandBinding> commands;
    std::vector<LabelBinding> labels;
    Problems problems;
  };
  const std::vector<Case> cases = {
      {"a button renamed in the layout",
       Changed([](WindowLayout& l) { Row(l, "ccXPButton1").name = "ccXPButton9"; }),
       commands,
       labels,
       {"\"ccXPButton1\" is bound as a button but the layout has no such control",
        "\"ccXPButton9\" has no command bound to it"}},
      {"a command that the layout makes a label",
       Changed([](WindowLayout& l) { Row(l, "Cmd_End").kind = ControlKind::kLabel; }),
       commands,
       labels,
       {"\"Cmd_End\" is bound as a button but the layout makes it a label"}},
      {"a button added without a command",
       Changed([](WindowLayout& l) {
         ControlLayout extra = *Find(l, "Cmd_End");
         extra.name = "Cmd_Help";
         l.controls.push_back(extra);
       }),
       commands,
       labels,
       {"\"Cmd_Help\" has no command bound to it"}},
      {"a command left out of the table",
       MainWindowLayout(),
       {commands.begin(), commands.end() - 1},
       labels,
       {"\"Cmd_End\" has no command bound to it", "OnQuitClicked is bound to no command"}},
      {"a label bound twice",
       MainWindowLayout(),
       commands,
       {labels[0], labels[1], labels[2], labels[3], {labels[0].control, WindowLabel::kBusy}},
       {"\"lbl_Bun_File\" is bound twice"}},
      {"a label table that names the count bar",
       MainWindowLayout(),
       commands,
       {labels[0], labels[1], {"V_Bunsu", WindowLabel::kCount}, labels[3], labels[4]},
       {"\"V_Bunsu\" is bound as a label but the layout makes it a scroll bar"}},
      {"a label of the handlers bound to none",
       MainWindowLayout(),
       commands,
       {labels[0], labels[1], labels[2], labels[4]},
       {"the progress label is bound to no label"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(BindingProblems(c.layout, c.commands, c.labels), c.problems);
  }
}

// The window does not start on a layout its bindings do not match, and says why.
TEST(WindowBindingsTest, AStartOnAMismatchedLayoutStopsWithTheProblems) {
  const WindowLayout layout =
      Changed([](WindowLayout& l) { Row(l, "lbl_Cnt2").kind = ControlKind::kButton; });
  try {
    RequireBindingsMatch(layout);
    ADD_FAILURE() << "no error";
  } catch (const std::logic_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "The window's bindings do not match its layout:\n"
              "  \"lbl_Cnt2\" is bound as a label but the layout makes it a button\n"
              "  \"lbl_Cnt2\" has no command bound to it");
  }
}

}  // namespace
}  // namespace orindel::ui
