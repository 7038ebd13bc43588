/*
 * Joins the main window's handlers and label roles to the layout's control names, in two constant
 * tables. A host walks the command table to bind clicks; the two lookups go back from a handler or
 * a role to the name that finds its control.
 */
#include "ui/window_bindings.h"

#include <algorithm>
#include <iterator>

#include "ui/main_window.h"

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

}  // namespace

std::span<const CommandBinding> CommandBindings() {
  return kCommands;
}

std::span<const LabelBinding> LabelBindings() {
  return kLabels;
}

// Compares member pointers row by row; the first match wins, and a handler in no row gives an
// empty name.
std::string_view CommandControl(CommandHandler handler) {
  const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const CommandBinding& b) { return b.on_click == handler; });
  return found == std::end(kCommands) ? std::string_view() : found->control;
}

// For example, WindowLabel::kProgress gives "lbl_Cnt".
std::string_view LabelControl(WindowLabel label) {
  const auto found = std::find_if(std::begin(kLabels), std::end(kLabels),
                                  [&](const LabelBinding& b) { return b.label == label; });
  return found == std::end(kLabels) ? std::string_view() : found->control;
}

}  // namespace orindel::ui
