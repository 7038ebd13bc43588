#pragma once

#include "controls.h"

namespace orindel::ui {

// The controls of the main window that the preview and the split read and write, under the names
// the window gives them. The window owns the controls; this only refers to them.
struct WindowControls {
  toolkit::Label& lbl_Bun_File;    // full path of the file to split; empty when none is chosen
  toolkit::Label& lbl_Bun_Folder;  // save folder, with or without a trailing separator
  toolkit::ScrollBar& V_Bunsu;     // piece count, 2 to 99
  toolkit::Label& lbl_Bunsu;       // the count in decimal
  toolkit::Label& lbl_Cnt;         // progress of a split: "i/N"
  toolkit::Label& lbl_Cnt2;        // "処理中" while a split runs
  toolkit::ListView& ListV;        // preview rows of the pieces
  toolkit::Command& Cmd_Bunkatu;   // the split command
  toolkit::Application& app;
};

}  // namespace orindel::ui
