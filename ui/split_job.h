#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "base/result.h"
#include "engine/copier.h"
#include "engine/split_run.h"
#include "ui/window_controls.h"

namespace orindel::ui {

struct SplitJobOptions {
  CopyOptions copy;
  // Longest stretch of a piece during which the labels show no new percentage; zero shows one
  // after every chunk. The window's events run all the while.
  std::chrono::milliseconds event_interval{100};
  // Called on the run's thread as each piece's sync is about to start, once the labels say that
  // the pieces go to the disk. The window's own tests hold the sync here, as a slow stick holds
  // it, where no tracer can; the program gives none.
  std::function<void(int index)> before_sync = {};
};

// What the progress labels show while a run is under way; all empty when none is.
struct SplitProgress {
  std::string progress;  // the progress label: "i/N"
  std::string busy;      // the busy label: "処理中 37%", or what the run waits for
  int percent = 0;       // of the source written, 0 to 100
};

// The split command of the main window. The window owns one and runs it from the command's Click.
// A run takes the source (source_label), the save folder (save_folder_label) and the count
// (count_bar) once, at its start; whatever the user does while events run during the split (another
// press of the command, another count, file or folder) leaves the run as it began.
//
// Everything of the run that may wait on a disk or a mount (its checks, the removal of an earlier
// split, the copy and the syncs) runs on a thread of its own. The window's thread meanwhile runs
// its events, and shows what that thread reports: each report waits until the window has shown
// it, so that the labels never run behind the disk.
class SplitJob {
 public:
  explicit SplitJob(WindowControls& window, SplitJobOptions options = {});
  SplitJob(const SplitJob&) = delete;
  SplitJob& operator=(const SplitJob&) = delete;
  ~SplitJob();

  // Splits the chosen file into the save folder, showing progress, and reports the outcome; returns
  // when the run has ended. A press while a run is under way (from inside its events) does nothing.
  void Run();
  bool running() const { return running_; }
  // What the runs from the next one on go with; never while one is under way.
  void SetOptions(SplitJobOptions options) { options_ = std::move(options); }

  // For a quit during a run (the quit command, the close box, the session's end): the run stops
  // at its next step, without a message, removing the piece being written and the unfinished
  // script, so that what stays is whole pieces and no script. Returns at once; the call the run
  // has in flight (a write, a sync) goes on until it returns.
  void AbandonForQuit();
  // Waits until the run's thread has stopped, after AbandonForQuit: what a process that ends must
  // wait for before it goes.
  void WaitUntilStopped();

 private:
  class Progress;

  // On the run's thread: the whole run, from its checks on.
  Result<void, SplitError> RunOnItsThread(const SplitRequest& request);
  // On the run's thread: has the window show `shown` and run its events, and waits until it has,
  // or until the run is abandoned. Whether the run goes on.
  bool Report(const SplitProgress& shown);
  // On the run's thread: has the window show `shown` when it comes to it, without waiting.
  void Tell(const SplitProgress& shown);
  // On the window's thread: the one place the labels take a run's progress.
  void ShowProgress(const SplitProgress& shown);
  void LetEventsRun();

  WindowControls& window_;
  SplitJobOptions options_;
  bool running_ = false;
  bool finished_ = false;  // the run's thread has reported its end
  std::atomic<bool> abandoned_ = false;
  std::thread worker_;
  Result<void, SplitError> outcome_;  // written by the run's thread before its end is reported
  std::filesystem::path script_;      // likewise: where the run's join script went
  // Reports shown, against those made; guarded by the mutex.
  std::mutex reports_mutex_;
  std::condition_variable report_shown_;
  std::uint64_t reports_made_ = 0;
  std::uint64_t reports_shown_ = 0;
  // When the window last took its turn; read by the run's thread only while it waits for it.
  std::chrono::steady_clock::time_point last_events_{};
};

}  // namespace orindel::ui
