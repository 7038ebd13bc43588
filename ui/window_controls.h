#pragma once

#include "toolkit/controls.h"

namespace orindel::ui {

// The controls of the main window that the preview and the split read and write, under the names
// the window gives them. The window owns the controls; this only refers to them.
struct WindowControls {
  toolkit::Label& source_label;       // full path of the file to split; empty when none is chosen
  toolkit::Label& save_folder_label;  // save folder, with or without a trailing separator
  toolkit::ScrollBar& count_bar;      // piece count, 2 to 99
  toolkit::Label& count_label;        // the count in decimal
  toolkit::Label& progress_label;     // progress of a split: "i/N"
  toolkit::Label& busy_label;         // "処理中" while a split runs
  toolkit::ListView& preview;         // preview rows of the pieces
  toolkit::Command& split_command;    // the split command
  toolkit::Application& app;
};

}  // namespace orindel::ui
