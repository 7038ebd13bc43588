#include "ui/window_bindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/layout.h"
#include "ui/layout_values.h"
#include "ui/main_window.h"

namespace orindel::ui {
namespace {

using Problems = std::vector<std::string>;

// What the handlers need bound, each once, by the names a problem calls them.
struct NamedHandler {
  CommandHandler handler;
  const char* name;
};
constexpr NamedHandler kClickHandlers[] = {
    {&MainWindow::OnChooseFileClicked, "OnChooseFileClicked"},
    {&MainWindow::OnChooseFolderClicked, "OnChooseFolderClicked"},
    {&MainWindow::OnSplitClicked, "OnSplitClicked"},
    {&MainWindow::OnQuitClicked, "OnQuitClicked"},
};

struct NamedLabel {
  WindowLabel label;
  const char* name;
};
constexpr NamedLabel kWindowLabels[] = {
    {WindowLabel::kSource, "the source label"}, {WindowLabel::kSaveFolder, "the folder label"},
    {WindowLabel::kCount, "the count label"},   {WindowLabel::kProgress, "the progress label"},
    {WindowLabel::kBusy, "the busy label"},
};

// What a problem calls a control of each kind.
constexpr std::pair<ControlKind, const char*> kKindNames[] = {
    {ControlKind::kShadowFrame, "a frame"}, {ControlKind::kButton, "a button"},
    {ControlKind::kLabel, "a label"},       {ControlKind::kScrollBar, "a scroll bar"},
    {ControlKind::kListView, "a list"},
};

const char* KindName(ControlKind kind) {
  for (const auto& [named, name] : kKindNames) {
    if (named == kind) {
      return name;
    }
  }
  return "a control";
}

// Each name the tables bind, held against the kind the layout gives it and counted.
class BindingCheck {
 public:
  explicit BindingCheck(const WindowLayout& layout) {
    for (const ControlLayout& row : layout.controls) {
      kinds_.emplace(NameOf(row), row.kind);
    }
  }

  void Bind(std::string_view control, ControlKind wanted) {
    const std::string name(control);
    if (++bound_[name] == 2) {
      problems_.push_back("\"" + name + "\" is bound twice");
    }
    bound_as_.emplace(name, wanted);
    const auto found = kinds_.find(name);
    if (found == kinds_.end()) {
      problems_.push_back("\"" + name + "\" is bound as " + KindName(wanted) +
                          " but the layout has no such control");
    } else if (found->second != wanted) {
      problems_.push_back("\"" + name + "\" is bound as " + KindName(wanted) + " but the layout " +
                          "makes it " + KindName(found->second));
    }
  }

  // Every control of `kind` in the layout must be bound.
  void RequireBound(ControlKind kind, const char* what) {
    for (const auto& [name, found] : kinds_) {
      if (found == kind && bound_as_.count({name, kind}) == 0) {
        problems_.push_back("\"" + name + "\" has no " + what + " bound to it");
      }
    }
  }

  void Add(std::string problem) { problems_.push_back(std::move(problem)); }
  std::vector<std::string> Problems() && { return std::move(problems_); }

 private:
  std::map<std::string, ControlKind> kinds_;
  std::map<std::string, int> bound_;
  std::set<std::pair<std::string, ControlKind>> bound_as_;
  std::vector<std::string> problems_;
};

// What does not match between the tables and `layout`, one line each, empty when all match: a
// binding that names no control of its kind, a control bound twice, a button with no command
// (a click on it would do nothing), and a handler or label without a control.
std::vector<std::string> BindingProblems(const WindowLayout& layout,
                                         std::span<const CommandBinding> commands,
                                         std::span<const LabelBinding> labels) {
  BindingCheck check(layout);
  for (const CommandBinding& b : commands) {
    check.Bind(b.control, ControlKind::kButton);
  }
  for (const LabelBinding& b : labels) {
    check.Bind(b.control, ControlKind::kLabel);
  }
  check.RequireBound(ControlKind::kButton, "command");
  for (const NamedHandler& h : kClickHandlers) {
    if (std::none_of(commands.begin(), commands.end(),
                     [&](const CommandBinding& b) { return b.on_click == h.handler; })) {
      check.Add(std::string(h.name) + " is bound to no command");
    }
  }
  for (const NamedLabel& l : kWindowLabels) {
    if (std::none_of(labels.begin(), labels.end(),
                     [&](const LabelBinding& b) { return b.label == l.label; })) {
      check.Add(std::string(l.name) + " is bound to no label");
    }
  }
  return std::move(check).Problems();
}

// The pointer leads into the layout's own controls, so it holds only while that layout lives and
// its list does not grow. It is null when no name matches, and the first match wins.
const ControlLayout* Find(const WindowLayout& layout, std::string_view name) {
  const auto found = std::find_if(layout.controls.begin(), layout.controls.end(),
                                  [&](const ControlLayout& c) { return NameOf(c) == name; });
  return found == layout.controls.end() ? nullptr : &*found;
}

// Every command the hosts bind is a button of the layout, every button has a command, and every
// label the handlers write is a label of the layout. The window does not check this when it starts:
// a binding out of step with the layout is found here, before any window is built on it.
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
}

// Edits a copy and returns it. The plain function pointer takes only lambdas that capture nothing.
WindowLayout Changed(void (*change)(WindowLayout&)) {
  WindowLayout layout = MainWindowLayout();
  change(layout);
  return layout;
}

// Casting const away is sound because the caller's layout is itself not const. The name must be in
// the layout, as a null from Find would be dereferenced.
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
      {"a label that the layout makes a button",
       Changed([](WindowLayout& l) { Row(l, "lbl_Cnt2").kind = ControlKind::kButton; }),
       commands,
       labels,
       {"\"lbl_Cnt2\" is bound as a label but the layout makes it a button",
        "\"lbl_Cnt2\" has no command bound to it"}},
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

}  // namespace
}  // namespace orindel::ui
