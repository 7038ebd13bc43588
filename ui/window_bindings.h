#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/layout.h"
#include "ui/main_window.h"

// Where the window's code meets the names of the layout table, and nowhere else: every command
// with the handler its click runs, and the labels the handlers write. Both hosts bind from these
// tables; they are held against the layout as the window is built.
namespace orindel::ui {

using CommandHandler = void (MainWindow::*)();

struct CommandBinding {
  std::string_view control;  // a button's name in the layout
  CommandHandler on_click;
};

// The labels the handlers write, each a field of WindowControls.
enum class WindowLabel { kSource, kSaveFolder, kCount, kProgress, kBusy };

struct LabelBinding {
  std::string_view control;  // a label's name in the layout
  WindowLabel label;
};

std::span<const CommandBinding> CommandBindings();
std::span<const LabelBinding> LabelBindings();

// The layout's name for the command bound to `handler`, and for `label`.
std::string_view CommandControl(CommandHandler handler);
std::string_view LabelControl(WindowLabel label);

// What does not match between the tables and `layout`, one line each, empty when all match: a
// binding that names no control of its kind, a control bound twice, a button with no command
// (a click on it would do nothing), and a handler or label without a control.
std::vector<std::string> BindingProblems(const WindowLayout& layout,
                                         std::span<const CommandBinding> commands,
                                         std::span<const LabelBinding> labels);

// Stops the window's start, throwing std::logic_error with every problem, when the tables do not
// match `layout`.
void RequireBindingsMatch(const WindowLayout& layout);

}  // namespace orindel::ui
