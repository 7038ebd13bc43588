#include "ui/split_job.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/path_text.h"
#include "engine/errors.h"
#include "words/split_words.h"
#include "words/window_words.h"

namespace orindel::ui {

using toolkit::MessageStyle;
using toolkit::PointerShape;
using words::BusyText;
using words::CompletionMessage;
using words::kBusyText;
using words::kChooseFolderMessage;
using words::kChooseSourceMessage;
using words::kMessageTitle;
using words::kSavingText;
using words::LongScriptPathNotice;
using words::ProgressText;

// On the run's thread: what each step of the run shows, and when. Each piece shows in the labels
// as soon as it starts, and a piece that takes long shows the whole run's percentage between its
// chunks, since one large piece on a slow stick can show the same "1/2" for minutes. Removing an
// earlier split's files, which takes a while on a slow stick too, shows the busy label alone.
// Once every byte is written the busy label says that the pieces are going to the disk, which on
// a stick can take a while more.
class SplitJob::Progress : public SplitObserver {
 public:
  Progress(SplitJob& job, SplitRun& run) : job_(job), run_(run), length_(run.source_length()) {}

  bool RemovingEarlierFile(int index, int) override {
    if (index == 1) {
      return Show({"", std::string(kBusyText), 0});
    }
    return ShowWhenDue(shown_);
  }

  bool PartStarted(int index, int count) override {
    count_ = count;
    const int percent = Percent(PartOffset(length_, count, index));
    return Show({ProgressText(index, count), BusyText(percent), percent});
  }

  bool PartProgress(int index, std::int64_t done, std::int64_t) override {
    const int percent = Percent(PartOffset(length_, count_, index) + done);
    return ShowWhenDue({shown_.progress, BusyText(percent), percent});
  }

  bool SavingToDisk(int index, int) override {
    if (index == 1) {
      shown_ = {shown_.progress, std::string(kSavingText), 100};
      if (!Due()) {
        // Shown without waiting for the window's turn: the first sync may take minutes.
        job_.Tell(shown_);
      }
    }
    const bool on = ShowWhenDue(shown_);
    if (on && job_.options_.before_sync) {
      job_.options_.before_sync(index);
    }
    return on;
  }

 private:
  bool Show(const SplitProgress& shown) {
    shown_ = shown;
    return Went(job_.Report(shown));
  }
  bool ShowWhenDue(const SplitProgress& shown) {
    if (job_.abandoned_) {
      return Went(false);
    }
    return Due() ? Show(shown) : true;
  }
  bool Due() const {
    return std::chrono::steady_clock::now() - job_.last_events_ >= job_.options_.event_interval;
  }
  // A run abandoned for a quit keeps its whole pieces: it is told so here, on its own thread,
  // before it stops.
  bool Went(bool on) {
    if (!on && job_.abandoned_) {
      run_.Abandon();
    }
    return on;
  }
  // Whole percent of the source written, cut toward zero: 100 only once every byte is.
  int Percent(std::int64_t written) const {
    return length_ > 0 ? static_cast<int>(static_cast<long double>(written) * 100 / length_) : 0;
  }

  SplitJob& job_;
  SplitRun& run_;
  std::int64_t length_;
  int count_ = 1;
  SplitProgress shown_;
};

SplitJob::SplitJob(WindowControls& window, SplitJobOptions options)
    : window_(window), options_(std::move(options)) {}

SplitJob::~SplitJob() {
  AbandonForQuit();
  WaitUntilStopped();
}

void SplitJob::Run() {
  // The command stays enabled during a run, so a press can arrive from inside its own events.
  if (running_) {
    return;
  }
  toolkit::Application& app = window_.app;

  // The two refusals come before anything changes, the pointer included.
  const std::string source = window_.source_label.Caption();
  if (source.empty()) {
    app.ShowMessage(kChooseSourceMessage, MessageStyle::kInformation, kMessageTitle);
    return;
  }
  const std::string folder = window_.save_folder_label.Caption();
  if (folder.empty()) {
    app.ShowMessage(kChooseFolderMessage, MessageStyle::kInformation, kMessageTitle);
    return;
  }
  const int count = window_.count_bar.Value();
  if (!IsValidPartCount(count)) {
    return;  // the count bar's range keeps its value within the counts a split can take
  }

  running_ = true;
  finished_ = false;
  abandoned_ = false;
  struct RunEnds {
    bool& running;
    ~RunEnds() { running = false; }
  } run_ends{running_};
  app.SetPointer(PointerShape::kBusy);
  app.ShowProgress(0);

  last_events_ = std::chrono::steady_clock::now();
  const SplitRequest request{PathFromUtf8(source), PathFromUtf8(folder), count};
  try {
    worker_ = std::thread([this, request] {
      outcome_ = RunOnItsThread(request);
      window_.app.Post([this] { finished_ = true; });
    });
  } catch (const std::system_error& failure) {
    // No thread to run it on: nothing of the run has touched the folder.
    outcome_ = SplitError{SplitFailure::kWriteFailed, request.folder, failure.code()};
    finished_ = true;
  }
  app.RunEventsUntil([this] { return finished_; });
  WaitUntilStopped();

  ShowProgress({});
  app.SetPointer(PointerShape::kDefault);

  if (abandoned_) {
    return;  // the process is ending; there is nobody left to tell
  }
  if (!outcome_.ok()) {
    // The file and its list stay, and the command with them, so that the user can try again.
    app.ShowMessage(words::SplitFailureBox(outcome_.error(), app.GroupSeparator()),
                    MessageStyle::kWarning, kMessageTitle);
    return;
  }

  app.ShowMessage(CompletionMessage(count), MessageStyle::kInformation, kMessageTitle);
  // Said after the completion, which stays the same words whatever the folder.
  if (const std::optional<std::string> notice = LongScriptPathNotice(script_)) {
    app.ShowMessage(*notice, MessageStyle::kWarning, kMessageTitle);
  }
  // A further split needs a new choice of file.
  window_.source_label.SetCaption("");
  window_.preview.ClearRows();
  window_.split_command.SetEnabled(false);
}

Result<void, SplitError> SplitJob::RunOnItsThread(const SplitRequest& request) {
  SplitRun run(request, options_.copy);
  Result<void, SplitError> prepared = run.Prepare();
  if (!prepared.ok()) {
    return prepared;
  }
  if (abandoned_) {
    run.Abandon();  // the name it claimed goes with it
    return SplitError{SplitFailure::kCancelled, request.folder, EngineErrc::kCancelled};
  }
  Progress progress(*this, run);
  Result<void, SplitError> executed = run.Execute(progress);
  script_ = ScriptPath(request.folder, run.bare_name());
  return executed;
}

bool SplitJob::Report(const SplitProgress& shown) {
  std::unique_lock lock(reports_mutex_);
  const std::uint64_t ticket = ++reports_made_;
  window_.app.Post([this, shown, ticket] {
    ShowProgress(shown);
    LetEventsRun();
    {
      const std::lock_guard shown_lock(reports_mutex_);
      reports_shown_ = ticket;
    }
    report_shown_.notify_all();
  });
  report_shown_.wait(lock, [&] { return reports_shown_ >= ticket || abandoned_; });
  return !abandoned_;
}

void SplitJob::Tell(const SplitProgress& shown) {
  window_.app.Post([this, shown] { ShowProgress(shown); });
}

void SplitJob::ShowProgress(const SplitProgress& shown) {
  window_.progress_label.SetCaption(shown.progress);
  window_.busy_label.SetCaption(shown.busy);
  // To a screen reader the same as a progress bar's value, there while the run shows anything.
  window_.app.ShowProgress(shown.busy.empty() ? std::nullopt : std::optional<int>(shown.percent));
}

void SplitJob::AbandonForQuit() {
  {
    const std::lock_guard lock(reports_mutex_);
    if (!running_) {
      return;
    }
    abandoned_ = true;
  }
  report_shown_.notify_all();
}

void SplitJob::WaitUntilStopped() {
  if (worker_.joinable()) {
    worker_.join();
  }
}

void SplitJob::LetEventsRun() {
  window_.app.RunPendingEvents();
  // A preview refreshed meanwhile (the count was moved) ends with the normal pointer, yet the
  // split is still busy.
  window_.app.SetPointer(PointerShape::kBusy);
  // Measured from the end, so that a slow repaint does not make the next one due at once.
  last_events_ = std::chrono::steady_clock::now();
}

}  // namespace orindel::ui
