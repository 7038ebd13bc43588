#pragma once

#include <QFont>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/controls.h"
#include "toolkit/qt/run_progress.h"
#include "toolkit/qt/single_instance.h"

// The toolkit contracts on Qt widgets, for the main window.
namespace orindel::qt {

class QtLabel : public toolkit::Label {
 public:
  enum class Fit {
    kClip,         // the text as it is, cut at the label's edge
    kSizeToText,   // the label keeps its left and top edges and takes the size of its text
    kElideMiddle,  // a text too wide loses its middle to "…"; the whole shows as a tooltip
  };
  explicit QtLabel(QLabel* label, Fit fit = Fit::kClip) : label_(label), fit_(fit) {}
  // The caption as set, whatever the label shows of it.
  std::string Caption() const override { return caption_; }
  void SetCaption(std::string caption) override;
  QLabel* widget() const { return label_; }

 private:
  QLabel* label_;
  Fit fit_;
  std::string caption_;
};

// A vertical bar whose Min may lie above its Max: with Min 99 and Max 2 the up arrow raises the
// value, one per click. Qt's bar always runs from its smaller end at the top, so the value shown
// is mirrored.
class QtScrollBar : public toolkit::ScrollBar {
 public:
  QtScrollBar(QScrollBar* bar, int min, int max, int value);
  int Min() const override { return min_; }
  int Max() const override { return max_; }
  int Value() const override;
  bool SetValue(int value) override;
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  QScrollBar* widget() const { return bar_; }

  // The bar's Change event: after every change of Value, by the user or by SetValue.
  std::function<void()> on_change;

 private:
  int Mirrored(int value) const;

  QScrollBar* bar_;
  int min_;
  int max_;
};

class QtListView : public toolkit::ListView {
 public:
  explicit QtListView(QTreeWidget* tree);
  void AddColumn(std::string key, std::string header, int width,
                 toolkit::ColumnAlignment alignment) override;
  int ColumnCount() const override { return static_cast<int>(keys_.size()); }
  std::string ColumnKey(int index) const override;
  void ClearRows() override;
  int AddRow(std::string text) override;
  void SetSubItem(int row, int sub_item, std::string text) override;
  QTreeWidget* widget() const { return tree_; }

 private:
  QTreeWidget* tree_;
  std::vector<std::string> keys_;
  std::vector<Qt::Alignment> alignments_;
};

class QtForm : public toolkit::Form {
 public:
  explicit QtForm(QWidget* window) : window_(window) {}
  toolkit::Size OuterSize() const override;
  void Move(int left, int top) override;
  // Closes the window, which raises its close event (the window's OnCloseRequested).
  void Unload() override;
  void Hide() override;

 private:
  QWidget* window_;
};

// Qt's own dialogs, the same on every desktop. Where they open comes from the window's settings
// alone: the history and last folders that Qt's dialog keeps of its own are neither read nor
// written (see KeepNoChooserHistory).
class QtFileDialogs : public toolkit::FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* owner);
  std::optional<std::string> OpenFile(const toolkit::OpenFileRequest& request) override;
  std::optional<std::string> ChooseFolder(std::string_view title,
                                          std::string_view initial_folder) override;

 private:
  QWidget* owner_;
};

class QtApplication : public toolkit::Application {
 public:
  // `program_name` keys the lock that finds another running instance.
  explicit QtApplication(std::string program_name);
  ~QtApplication() override;

  void SetPointer(toolkit::PointerShape shape) override;
  void ShowProgress(std::optional<int> percent) override;
  void ShowMessage(std::string_view text, toolkit::MessageStyle style,
                   std::string_view title) override;
  void RunPendingEvents() override;
  // A task is a queued call on the application object, which lives on the window's thread.
  void Post(std::function<void()> task) override;
  void RunEventsUntil(const std::function<bool()>& done) override;
  std::string GroupSeparator() const override;
  // The first instance takes the lock and listens beside it for the starts that come after it.
  bool PreviousInstanceRunning() override;
  void BringPreviousInstanceForward() override;
  bool HandToPreviousInstance(const std::string& path) override;
  std::string ProgramFolder() const override;
  toolkit::Size ScreenSize() const override;
  // The socket goes first, then the lock.
  void LeaveToTheNextStart() override;
  void EndProcess() override;

  // The owner of the message boxes.
  void SetMainWindow(QWidget* window) { main_window_ = window; }
  // The font of the message boxes: the main window's, in place of the desktop's default, which
  // may be another face altogether.
  void SetMessageFont(const QFont& font) { message_font_ = font; }
  // What ShowProgress shows in the main window; none before the window is made.
  void SetRunProgress(RunProgress* progress) { run_progress_ = progress; }
  // Who takes a file that a later start hands over, once the window has come forward; none
  // before the window is made.
  void SetHandedFileReceiver(std::function<void(const std::string&)> receiver) {
    handed_file_receiver_ = std::move(receiver);
  }

 private:
  std::string program_name_;
  QWidget* main_window_ = nullptr;
  RunProgress* run_progress_ = nullptr;
  std::function<void(const std::string&)> handed_file_receiver_;
  std::optional<QFont> message_font_;
  bool busy_ = false;
  std::string instance_folder_;
  int lock_fd_ = -1;
  std::unique_ptr<InstanceListener> listener_;
};

// Qt's own texts (the choosers' "Look in", "Open", "Cancel", the message boxes' buttons) in
// Japanese, like the rest of the window, whatever the user's locale: loads Qt's Japanese
// translations from `folder` (Qt's own translations folder when empty). False when they are not
// there, and Qt's texts stay English.
bool InstallJapaneseQtTexts(const QString& folder = {});

// Qt's file dialog saves its history, its last folder and its columns into the user's
// QtProject.conf whenever one closes, with a sync of that file on the window's thread, and Qt has
// no switch against it. Its per-user settings are pointed at a folder that no file system can
// make, so that the save fails at once without touching a disk, and nothing is read back either.
void KeepNoChooserHistory();

}  // namespace orindel::qt
