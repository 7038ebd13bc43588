#include "split_job.h"

#include <filesystem>
#include <optional>
#include <string>

#include "path_text.h"
#include "split_messages.h"
#include "split_run.h"

namespace orindel::ui {

using toolkit::MessageStyle;
using toolkit::PointerShape;

// Shows each piece in the progress labels and lets the window's events run: once per piece, as
// soon as the labels say which one, and again between chunks of a piece that takes long. Removing
// an earlier split's files, which takes a while on a slow stick too, shows the busy label alone.
// A quit while events run stops the run at its next step. While pieces are written the busy label
// also gives the whole run's percentage, since one large piece on a slow stick can show the same
// "1/2" for minutes; once every byte is written it stays at that until the pieces are on the disk,
// which on a stick can take a while more, and the window keeps painting meanwhile.
class SplitJob::Progress : public SplitObserver {
 public:
  Progress(SplitJob& job, std::int64_t length) : job_(job), length_(length) {}

  bool RemovingEarlierFile(int index, int) override {
    if (index == 1) {
      job_.window_.progress_label.SetCaption("");
      job_.window_.busy_label.SetCaption(std::string(kBusyText));
      job_.LetEventsRun();
    } else {
      LetEventsRunWhenDue();
    }
    return !job_.abandoned_;
  }

  bool PartStarted(int index, int count) override {
    count_ = count;
    job_.window_.progress_label.SetCaption(ProgressText(index, count));
    ShowPercent(Percent(PartOffset(length_, count, index)));
    job_.LetEventsRun();
    return !job_.abandoned_;
  }

  bool PartProgress(int index, std::int64_t done, std::int64_t) override {
    if (Due()) {
      ShowPercent(Percent(PartOffset(length_, count_, index) + done));
      job_.LetEventsRun();
    }
    return !job_.abandoned_;
  }

  bool SavingToDisk(int index, int) override {
    if (index == 1) {
      ShowPercent(Percent(length_));
    }
    LetEventsRunWhenDue();
    return !job_.abandoned_;
  }

 private:
  // The one place the percentage goes out: to the eye in the busy label, and to a screen reader
  // as the progress bar's value.
  void ShowPercent(int percent) {
    job_.window_.busy_label.SetCaption(BusyText(percent));
    job_.window_.app.ShowProgress(percent);
  }
  bool Due() const {
    return !job_.abandoned_ &&
           std::chrono::steady_clock::now() - job_.last_events_ >= job_.options_.event_interval;
  }
  void LetEventsRunWhenDue() {
    if (Due()) {
      job_.LetEventsRun();
    }
  }
  // Whole percent of the source written, cut toward zero: 100 only once every byte is.
  int Percent(std::int64_t written) const {
    return length_ > 0 ? static_cast<int>(static_cast<long double>(written) * 100 / length_) : 0;
  }

  SplitJob& job_;
  std::int64_t length_;
  int count_ = 1;
};

SplitJob::SplitJob(WindowControls& window, SplitJobOptions options)
    : window_(window), options_(std::move(options)) {}

void SplitJob::Run() {
  // The command stays enabled during a run, so a press can arrive from inside its own event pump.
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
  abandoned_ = false;
  struct RunEnds {
    bool& running;
    ~RunEnds() { running = false; }
  } run_ends{running_};
  app.SetPointer(PointerShape::kBusy);
  app.ShowProgress(0);

  Result<void, SplitError> outcome;
  std::filesystem::path script;
  {
    SplitRun run({PathFromUtf8(source), PathFromUtf8(folder), count}, options_.copy);
    run_ = &run;
    last_events_ = std::chrono::steady_clock::now();
    outcome = run.Prepare();
    if (outcome.ok()) {
      Progress progress(*this, run.source_length());
      outcome = run.Execute(progress);
      script = ScriptPath(run.request().folder, run.bare_name());
    }
    run_ = nullptr;
  }

  window_.progress_label.SetCaption("");
  window_.busy_label.SetCaption("");
  app.ShowProgress(std::nullopt);
  app.SetPointer(PointerShape::kDefault);

  if (abandoned_) {
    return;  // the process is ending; there is nobody left to tell
  }
  if (!outcome.ok()) {
    // The file and its list stay, and the command with them, so that the user can try again.
    app.ShowMessage(FailureMessage(outcome.error(), app.GroupSeparator()), MessageStyle::kWarning,
                    kMessageTitle);
    return;
  }

  app.ShowMessage(CompletionMessage(count), MessageStyle::kInformation, kMessageTitle);
  // Said after the completion, which stays the same words whatever the folder.
  if (const std::optional<std::string> notice = LongScriptPathNotice(script)) {
    app.ShowMessage(*notice, MessageStyle::kWarning, kMessageTitle);
  }
  // A further split needs a new choice of file.
  window_.source_label.SetCaption("");
  window_.preview.ClearRows();
  window_.split_command.SetEnabled(false);
}

void SplitJob::AbandonForQuit() {
  if (run_ != nullptr) {
    run_->Abandon();
    abandoned_ = true;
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
