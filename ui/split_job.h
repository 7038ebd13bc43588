#pragma once

#include <chrono>

#include "copier.h"
#include "window_controls.h"

namespace orindel {
class SplitRun;
}

namespace orindel::ui {

struct SplitJobOptions {
  CopyOptions copy;
  // Longest stretch of a piece during which the window gets no chance to repaint; zero lets
  // events run after every chunk.
  std::chrono::milliseconds event_interval{100};
};

// The split command of the main window. The window owns one and runs it from the command's Click.
// A run takes the source (source_label), the save folder (save_folder_label) and the count
// (count_bar) once, at its start; whatever the user does while events run during the split (another
// press of the command, another count, file or folder) leaves the run as it began.
class SplitJob {
 public:
  explicit SplitJob(WindowControls& window, SplitJobOptions options = {});
  SplitJob(const SplitJob&) = delete;
  SplitJob& operator=(const SplitJob&) = delete;

  // Splits the chosen file into the save folder, showing progress, and reports the outcome. A
  // press while a run is under way (from inside its event pump) does nothing.
  void Run();
  bool running() const { return running_; }

  // For a quit during a run (the quit command, the close box, the session's end): removes the
  // piece being written and the unfinished script, so that what stays is whole pieces and no
  // script. The run stops at its next step, without a message.
  void AbandonForQuit();

 private:
  class Progress;

  void LetEventsRun();

  WindowControls& window_;
  SplitJobOptions options_;
  bool running_ = false;
  bool abandoned_ = false;
  SplitRun* run_ = nullptr;  // the run under way, while running_
  std::chrono::steady_clock::time_point last_events_{};
};

}  // namespace orindel::ui
