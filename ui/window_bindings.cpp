#include "ui/window_bindings.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "ui/layout_values.h"

namespace orindel::ui {

namespace {

constexpr CommandBinding kCommands[] = {
    {"ccXPButton1", &MainWindow::OnChooseFileClicked},
    {"ccXPButton2", &MainWindow::OnChooseFolderClicked},
    {"Cmd_Bunkatu", &MainWindow::OnSplitClicked},
    {"Cmd_End", &MainWindow::OnQuitClicked},
};

constexpr LabelBinding kLabels[] = {
    {"lbl_Bun_File", WindowLabel::kSource}, {"lbl_Bun_Folder", WindowLabel::kSaveFolder},
    {"lbl_Bunsu", WindowLabel::kCount},     {"lbl_Cnt", WindowLabel::kProgress},
    {"lbl_Cnt2", WindowLabel::kBusy},
};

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

}  // namespace

std::span<const CommandBinding> CommandBindings() {
  return kCommands;
}

std::span<const LabelBinding> LabelBindings() {
  return kLabels;
}

std::string_view CommandControl(CommandHandler handler) {
  const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const CommandBinding& b) { return b.on_click == handler; });
  return found == std::end(kCommands) ? std::string_view() : found->control;
}

std::string_view LabelControl(WindowLabel label) {
  const auto found = std::find_if(std::begin(kLabels), std::end(kLabels),
                                  [&](const LabelBinding& b) { return b.label == label; });
  return found == std::end(kLabels) ? std::string_view() : found->control;
}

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

void RequireBindingsMatch(const WindowLayout& layout) {
  const std::vector<std::string> problems = BindingProblems(layout, kCommands, kLabels);
  if (problems.empty()) {
    return;
  }
  std::string text = "The window's bindings do not match its layout:";
  for (const std::string& problem : problems) {
    text += "\n  " + problem;
  }
  throw std::logic_error(text);
}

}  // namespace orindel::ui
