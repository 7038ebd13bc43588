#pragma once

#include <optional>
#include <string>

#include "toolkit/controls.h"

// The file and folder choosers of the main window.
namespace orindel::ui {

// Every file: a "*.*" here would hide the files whose names have no dot.
inline constexpr std::string_view kOpenFilePattern = "*";

// The open-file dialog, starting in `initial_folder`: the chosen path, or nothing on a cancel.
std::optional<std::string> ChooseSourceFile(toolkit::FileDialogs& dialogs,
                                            const std::string& initial_folder);

// The folder chooser with `initial_folder` selected: the chosen folder, or the empty text when
// the user cancelled.
std::string BrowseForFolder(toolkit::FileDialogs& dialogs, const std::string& initial_folder);

}  // namespace orindel::ui
