#include "ui/main_window.h"

#include <cmath>
#include <filesystem>

#include "base/path_text.h"
#include "engine/part_plan.h"
#include "engine/source_file.h"
#include "settings/folders.h"
#include "toolkit/surface/twips.h"
#include "ui/choosers.h"
#include "ui/refresh_part_preview.h"
#include "words/split_words.h"
#include "words/window_words.h"

namespace orindel::ui {

namespace {

// The default rounding mode rounds a half to the even neighbour.
int RoundHalfToEven(double value) {
  return static_cast<int>(std::nearbyint(value));
}

// The stored count as the bar's value: a whole number from 2 to 99, or nothing.
std::optional<int> StoredCount(const std::string& text) {
  if (text.empty() || text.size() > 3) {
    return std::nullopt;
  }
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  return IsValidPartCount(value) ? std::optional<int>(value) : std::nullopt;
}

// What the split would refuse about the chosen file itself, found as the split finds it and in
// the same order: a file that cannot be opened for reading as a regular file, then a name the join
// script could not hold.
std::optional<SplitError> SourceRefusal(const std::filesystem::path& source) {
  if (auto opened = OpenSourceForSplit(source); !opened.ok()) {
    return std::move(opened.error());
  }
  if (auto named = CheckSourceName(source); !named.ok()) {
    return std::move(named.error());
  }
  return std::nullopt;
}

// A name given on the command line, made absolute against the current folder, where the shell
// that gave it meant it; a link in it stays as named, as the chooser would show it.
std::string AbsoluteName(const std::string& name) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(name), error);
  return error ? name : Utf8FromPath(absolute);
}

}  // namespace

int CentredLeft(double screen_width, double window_width) {
  return RoundHalfToEven(screen_width - window_width) / 2;
}

int ThirdTop(double screen_height, double window_height) {
  return RoundHalfToEven(screen_height - window_height) / 3;
}

MainWindow::MainWindow(MainWindowParts parts) : parts_(parts), split_(parts_.controls) {}

void MainWindow::SetSplitOptions(SplitJobOptions options) {
  split_.SetOptions(std::move(options));
}

bool MainWindow::OnLoad(const std::vector<std::string>& start_arguments) {
  WindowControls& w = parts_.controls;
  if (w.app.PreviousInstanceRunning()) {
    // Whoever starts the program again is looking for its window, and for the file they started
    // it with there. The first instance's current folder may be another, so the name goes whole.
    const bool one_file = start_arguments.size() == 1 && !start_arguments.front().empty();
    if (!one_file || !w.app.HandToPreviousInstance(AbsoluteName(start_arguments.front()))) {
      w.app.BringPreviousInstanceForward();
    }
    w.app.EndProcess();
    return false;
  }
  w.progress_label.SetCaption("");
  w.busy_label.SetCaption("");
  PlaceWindow();
  settings_ = settings::LoadSettings(w.app.ProgramFolder());
  w.save_folder_label.SetCaption(settings_.save_folder);
  // A stored count other than the bar's 3 raises Change, and with it the preview.
  if (const auto count = StoredCount(settings_.part_count_text)) {
    w.count_bar.SetValue(*count);
  }
  w.count_label.SetCaption(std::to_string(w.count_bar.Value()));
  // The columns' widths are the layout's, in twips.
  w.preview.AddColumn("File_Name", std::string(words::kPieceNameHeading),
                      surface::TwipsToPixels(4000), toolkit::ColumnAlignment::kLeft);
  w.preview.AddColumn("File_Size", std::string(words::kPieceSizeHeading),
                      surface::TwipsToPixels(1250), toolkit::ColumnAlignment::kRight);
  w.preview.ClearRows();
  w.split_command.SetEnabled(false);
  if (!start_arguments.empty()) {
    // Once the window is up: what choosing the file tells belongs over the window, not before it.
    w.app.Post([this, start_arguments] { TakeStartArguments(start_arguments); });
  }
  return true;
}

void MainWindow::TakeStartArguments(const std::vector<std::string>& arguments) {
  std::vector<DraggedPath> paths;
  paths.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    paths.push_back({AbsoluteName(argument), true});
  }
  // A drop or the chooser only ever names a file that is there; a name typed that is not is
  // refused in the words choosing it gives, and leaves the window as it was.
  if (paths.size() == 1 && !paths.front().path.empty()) {
    const std::filesystem::path path = PathFromUtf8(paths.front().path);
    std::error_code error;
    const std::optional<SplitError> refused =
        std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found
            ? SourceRefusal(path)
            : std::nullopt;
    if (refused) {
      WindowControls& w = parts_.controls;
      w.app.ShowMessage(words::SplitFailureBox(*refused, w.app.GroupSeparator()),
                        toolkit::MessageStyle::kWarning, words::kMessageTitle);
      return;
    }
  }
  OnDropped(paths);
}

void MainWindow::PlaceWindow() {
  // The rule is one of twips, with its own rounding: the pixels go there and back.
  using surface::PixelsToTwips;
  const toolkit::Size screen = parts_.controls.app.ScreenSize();
  const toolkit::Size window = parts_.form.OuterSize();
  parts_.form.Move(
      surface::TwipsToPixels(CentredLeft(PixelsToTwips(screen.width), PixelsToTwips(window.width))),
      surface::TwipsToPixels(ThirdTop(PixelsToTwips(screen.height), PixelsToTwips(window.height))));
}

void MainWindow::OnChooseFileClicked() {
  if (const auto path = ChooseSourceFile(parts_.dialogs, settings_.last_source_folder)) {
    Choose(*path);
  }
}

// What a drop of `paths` would do: the one file it chooses, or why it chooses none. Several files,
// a folder or a remote address cannot be split; a file that is not there is taken, and told about
// as a chosen one is.
MainWindow::DropVerdict MainWindow::JudgeDrop(const std::vector<DraggedPath>& paths) const {
  if (split_.running()) {
    return DropVerdict::kBusy;
  }
  if (paths.empty() || (paths.size() == 1 && paths.front().path.empty())) {
    return DropVerdict::kNothing;
  }
  if (paths.size() > 1) {
    return DropVerdict::kSeveral;
  }
  if (!paths.front().local) {
    return DropVerdict::kNotLocal;
  }
  std::error_code error;
  if (std::filesystem::is_directory(PathFromUtf8(paths.front().path), error)) {
    return DropVerdict::kFolder;
  }
  return DropVerdict::kTaken;
}

std::optional<std::string> MainWindow::DroppableFile(const std::vector<DraggedPath>& paths) const {
  if (JudgeDrop(paths) != DropVerdict::kTaken) {
    return std::nullopt;
  }
  return paths.front().path;
}

bool MainWindow::OnDropped(const std::vector<DraggedPath>& paths) {
  WindowControls& w = parts_.controls;
  switch (JudgeDrop(paths)) {
    case DropVerdict::kTaken:
      Choose(paths.front().path);
      return true;
    case DropVerdict::kSeveral:
      w.app.ShowMessage(words::kDropSeveralMessage, toolkit::MessageStyle::kInformation,
                        words::kMessageTitle);
      break;
    case DropVerdict::kNotLocal:
      w.app.ShowMessage(words::DropNotLocalMessage(paths.front().path),
                        toolkit::MessageStyle::kInformation, words::kMessageTitle);
      break;
    case DropVerdict::kFolder:
      w.app.ShowMessage(words::DropFolderMessage(paths.front().path),
                        toolkit::MessageStyle::kInformation, words::kMessageTitle);
      break;
    case DropVerdict::kNothing:
    case DropVerdict::kBusy:
      // Nothing to name; and a split under way has the window's attention, as its greyed
      // choosers say.
      break;
  }
  return false;
}

void MainWindow::OnHandedFile(const std::string& path) {
  OnDropped({{path, true}});
}

void MainWindow::Choose(const std::string& path) {
  WindowControls& w = parts_.controls;
  w.source_label.SetCaption(path);
  settings_.last_source_folder = settings::FolderOfPath(path);
  // What the split would refuse about the file itself (it cannot be read, or the join script
  // could not hold its name) is told at once, in the split's own words, instead of after the user
  // has set everything else up; the split command stays disabled for it. The split checks again
  // when it runs, since the file may change meanwhile.
  const std::optional<SplitError> refused = SourceRefusal(PathFromUtf8(path));
  w.split_command.SetEnabled(!refused);
  RefreshPartPreview(w);
  if (refused) {
    w.app.ShowMessage(words::SplitFailureBox(*refused, w.app.GroupSeparator()),
                      toolkit::MessageStyle::kWarning, words::kMessageTitle);
  }
}

void MainWindow::OnChooseFolderClicked() {
  WindowControls& w = parts_.controls;
  // The label takes the answer before it is looked at: a cancel empties it, while save_folder
  // keeps the folder chosen before for the next time the chooser opens.
  w.save_folder_label.SetCaption(BrowseForFolder(parts_.dialogs, settings_.save_folder));
  if (w.save_folder_label.Caption().empty()) {
    return;
  }
  settings_.save_folder = w.save_folder_label.Caption();
}

void MainWindow::OnCountChanged() {
  RefreshPartPreview(parts_.controls);
}

void MainWindow::OnSplitClicked() {
  WindowControls& w = parts_.controls;
  if (split_.running()) {
    return;
  }
  // The two refusals leave the window as it is.
  if (w.source_label.Caption().empty() || w.save_folder_label.Caption().empty()) {
    split_.Run();
    return;
  }
  // Nothing the user does could change the run, but controls that look usable and do nothing
  // would puzzle: the choosers and the count are greyed until it ends. The split command stays
  // enabled, ignoring presses, so that it keeps the keyboard focus: disabled, it would hand the
  // focus on to the quit command, and a second Enter would end the program half-way.
  const auto set_inputs = [&](bool enabled) {
    parts_.choose_file_command.SetEnabled(enabled);
    parts_.choose_folder_command.SetEnabled(enabled);
    w.count_bar.SetEnabled(enabled);
  };
  set_inputs(false);
  split_.Run();
  set_inputs(true);
  // A file that stays chosen after a failed run may have changed during it (it grew, shrank or
  // went): its rows are worked out again, so that they never show sizes it no longer has.
  if (!w.source_label.Caption().empty()) {
    RefreshPartPreview(w);
  }
  // Enabled exactly while a file is chosen that the split would take: after a split the file is
  // gone, after a failure it stays for another try, as choosing it again would leave it: disabled
  // while it cannot be opened (the run has said why). The focus goes to the file chooser, which
  // is always safe to press.
  const std::string chosen = w.source_label.Caption();
  w.split_command.SetEnabled(!chosen.empty() && !SourceRefusal(PathFromUtf8(chosen)));
  parts_.choose_file_command.SetFocus();
}

void MainWindow::OnQuitClicked() {
  parts_.form.Unload();
  parts_.controls.app.EndProcess();
}

// What quitting does, however it comes (the quit command, the close box, the end of the session):
// a split under way keeps its whole pieces and loses the piece being written and its unfinished
// script, and the settings are saved. During a split the window goes at once; the process ends as
// soon as the split's thread has returned from the call it has in flight (a sync of a piece on a
// slow stick, say) and stopped, since the split's own events are still running beneath.
void MainWindow::OnCloseRequested() {
  WindowControls& w = parts_.controls;
  const bool splitting = split_.running();
  if (splitting) {
    parts_.form.Hide();
    split_.AbandonForQuit();
  }
  settings::SaveSettings(w.app.ProgramFolder(), settings_.last_source_folder,
                         w.save_folder_label.Caption(), w.count_bar.Value());
  if (splitting) {
    // The call in flight may never return (a mount that went away): a start meanwhile shows a
    // window of its own, with the settings just saved.
    w.app.LeaveToTheNextStart();
    split_.WaitUntilStopped();
    w.app.EndProcess();
  }
}

}  // namespace orindel::ui
