#pragma once

#include <span>
#include <string_view>

// Where the window's code meets the names of the layout table, and nowhere else: every command
// with the handler its click runs, and the labels the handlers write. Both hosts bind from these
// tables; the bindings' test holds them against the layout.
namespace orindel::ui {

class MainWindow;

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

}  // namespace orindel::ui
