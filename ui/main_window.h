#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/app_settings.h"
#include "toolkit/controls.h"
#include "ui/split_job.h"
#include "ui/window_controls.h"

namespace orindel::ui {

// What the main window's handlers reach besides the controls the preview and the split use.
struct MainWindowParts {
  WindowControls controls;
  toolkit::Command& choose_file_command;    // choose the file
  toolkit::Command& choose_folder_command;  // choose the save folder
  toolkit::Form& form;
  toolkit::FileDialogs& dialogs;
};

// A path that a drag carries, as a host hands it over: local when it names a file or folder of
// this machine, not local when it is an address elsewhere (a remote URL), which cannot be split.
struct DraggedPath {
  std::string path;
  bool local = true;
};

// The behaviour of the one window: start-up, the four commands and the count's bar, and the
// saving of the settings when it unloads. Every handler runs on the user-interface thread; the
// toolkit binds the events to them.
class MainWindow {
 public:
  explicit MainWindow(MainWindowParts parts);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // What the splits run with from here on. The window's own tests, and the hooks a test build
  // gives its end-to-end tests, set them before the window loads; the program runs the defaults.
  void SetSplitOptions(SplitJobOptions options);

  // The window's Load, with the program's arguments after its name (UTF-8 text; on Linux a path's
  // bytes as they are). A second instance hands its one argument to the first one, or else brings
  // the first one's window forward, and ends the process here, before the settings are read; false
  // tells a toolkit whose EndProcess returns that the window must not be shown. The first instance
  // takes its arguments once the window is up, as a drop of those files: one file is chosen,
  // anything else (several, a folder, a name that is not there) is refused in a message over the
  // window, which then works as if started without them.
  bool OnLoad(const std::vector<std::string>& start_arguments = {});

  void OnChooseFileClicked();    // choose_file_command
  void OnChooseFolderClicked();  // choose_folder_command
  void OnCountChanged();         // count_bar
  void OnSplitClicked();         // split_command
  void OnQuitClicked();          // quit_command
  // Before every unload (the quit command, the close box, the end of the desktop session): all
  // that quitting does, in one place.
  void OnCloseRequested();
  // The one file a drag of `paths` would give, or nothing: one local file, not a folder, and not
  // while a split runs. A host asks while the drag is still under way, so that its pointer says
  // whether a drop would be taken.
  std::optional<std::string> DroppableFile(const std::vector<DraggedPath>& paths) const;
  // A drop on the window: its one droppable file is chosen as the choose-file command chooses
  // one. Anything else is refused, saying why (several files, a folder, a remote address): a host
  // that cannot refuse a drag while it is under way, as the shell's drop on Windows, hands every
  // drop over, and the user would otherwise see nothing happen. A drop during a split, or of
  // nothing, is refused without a word. Whether the drop was taken.
  bool OnDropped(const std::vector<DraggedPath>& paths);
  // A file that a later start of the program handed over: taken as a drop of that one local
  // file, refused during a split as a drop is. The host has brought the window forward first, so
  // that what the choice tells shows in front.
  void OnHandedFile(const std::string& path);
  const settings::AppSettings& app_settings() const { return settings_; }

 private:
  enum class DropVerdict { kTaken, kNothing, kBusy, kSeveral, kNotLocal, kFolder };
  DropVerdict JudgeDrop(const std::vector<DraggedPath>& paths) const;
  void Choose(const std::string& path);
  void TakeStartArguments(const std::vector<std::string>& arguments);
  void PlaceWindow();

  MainWindowParts parts_;
  SplitJob split_;
  settings::AppSettings settings_;
};

// The window's place on the screen: (screen − window) ÷ 2 across and ÷ 3 down, in twips, each
// difference rounded to whole twips (a half to even) before a division that cuts toward zero.
int CentredLeft(double screen_width, double window_width);
int ThirdTop(double screen_height, double window_height);

}  // namespace orindel::ui
