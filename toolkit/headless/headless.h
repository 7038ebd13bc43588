#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/controls.h"

// A small toolkit of its own that keeps in plain values what the window would show, so that the
// window's operations run, and can be watched, without a display. A test uses it as the window
// uses the real toolkit: it sets captions and values, presses commands by calling the operations,
// and reads back what a user would see.
namespace orindel::headless {

class Label : public toolkit::Label {
 public:
  explicit Label(std::string caption = {}) : caption_(std::move(caption)) {}
  std::string Caption() const override { return caption_; }
  void SetCaption(std::string caption) override { caption_ = std::move(caption); }

 private:
  std::string caption_;
};

class ScrollBar : public toolkit::ScrollBar {
 public:
  // A value outside the range is moved to the nearer end.
  ScrollBar(int min, int max, int value);

  int Min() const override { return min_; }
  int Max() const override { return max_; }
  int Value() const override { return value_; }
  bool SetValue(int value) override;
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }

  // The bar's Change event: runs after every change of Value, not when a value is set again.
  std::function<void()> on_change;

 private:
  int min_;
  int max_;
  int value_;
  bool enabled_ = true;
};

class ListView : public toolkit::ListView {
 public:
  struct Column {
    std::string key;
    std::string header;
    int width = 0;  // pixels
    toolkit::ColumnAlignment alignment = toolkit::ColumnAlignment::kLeft;
    bool operator==(const Column&) const = default;
  };

  void AddColumn(std::string key, std::string header, int width,
                 toolkit::ColumnAlignment alignment) override;
  int ColumnCount() const override;
  std::string ColumnKey(int index) const override;
  void ClearRows() override;
  int AddRow(std::string text) override;
  // Sub-items exist for columns 2 to ColumnCount() only; the list ignores any other, as the
  // Windows list view refuses it.
  void SetSubItem(int row, int sub_item, std::string text) override;

  const std::vector<Column>& columns() const { return columns_; }
  // What the report view shows: one entry per row, each the texts of its columns from the first
  // on (the row's text, then its sub-items, empty where none was set).
  using Table = std::vector<std::vector<std::string>>;
  Table Rows() const;

 private:
  struct Row {
    std::string text;
    std::vector<std::string> sub_items;  // sub-item k at k - 1, as far as any was set
  };
  std::vector<Column> columns_;
  std::vector<Row> rows_;
};

// A command that knows whether it holds the focus; taking it from the others of one window is the
// test's to arrange, through `focus_owner`.
class Command : public toolkit::Command {
 public:
  explicit Command(bool enabled = true) : enabled_(enabled) {}
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  void SetFocus() override {
    if (enabled_ && focus_owner != nullptr) {
      *focus_owner = this;
    }
  }

  // The window's one focused command, shared by its commands; null leaves focus unrecorded.
  const toolkit::Command** focus_owner = nullptr;

 private:
  bool enabled_;
};

class Form : public toolkit::Form {
 public:
  explicit Form(toolkit::Size outer_size = {}) : outer_size_(outer_size) {}
  toolkit::Size OuterSize() const override { return outer_size_; }
  void Move(int left, int top) override;
  // Runs on_close_requested (the window's handler) and records that the window is gone.
  void Unload() override;
  void Hide() override { hidden_ = true; }

  bool moved() const { return moved_; }
  bool hidden() const { return hidden_; }
  int left() const { return left_; }
  int top() const { return top_; }
  bool unloaded() const { return unloaded_; }

  std::function<void()> on_close_requested;

 private:
  toolkit::Size outer_size_;
  bool moved_ = false;
  int left_ = 0;
  int top_ = 0;
  bool unloaded_ = false;
  bool hidden_ = false;
};

// Choosers answered by the test: each request is recorded, and the next queued answer given
// (nothing, that is a cancel, once the queue is empty).
class FileDialogs : public toolkit::FileDialogs {
 public:
  struct FolderRequest {
    std::string title;
    std::string initial_folder;
    bool operator==(const FolderRequest&) const = default;
  };

  std::optional<std::string> OpenFile(const toolkit::OpenFileRequest& request) override;
  std::optional<std::string> ChooseFolder(std::string_view title,
                                          std::string_view initial_folder) override;

  std::vector<std::optional<std::string>> file_answers;
  std::vector<std::optional<std::string>> folder_answers;
  const std::vector<toolkit::OpenFileRequest>& file_requests() const { return file_requests_; }
  const std::vector<FolderRequest>& folder_requests() const { return folder_requests_; }

 private:
  std::vector<toolkit::OpenFileRequest> file_requests_;
  std::vector<FolderRequest> folder_requests_;
};

class Application : public toolkit::Application {
 public:
  struct Message {
    std::string text;
    toolkit::MessageStyle style = toolkit::MessageStyle::kInformation;
    std::string title;
    bool operator==(const Message&) const = default;
  };

  void SetPointer(toolkit::PointerShape shape) override;
  void ShowProgress(std::optional<int> percent) override { progress_ = percent; }
  // Records the message, then lets on_message play the user who reads and dismisses it.
  void ShowMessage(std::string_view text, toolkit::MessageStyle style,
                   std::string_view title) override;
  // Counts the call, then lets on_pending_events play the input that was waiting.
  void RunPendingEvents() override;
  // The window's thread is whichever thread runs RunEventsUntil: it takes the posted tasks in
  // turn, waiting for the next one while `done` does not hold. No input arrives by itself there;
  // a task that lets events run plays it through on_pending_events.
  void Post(std::function<void()> task) override;
  void RunEventsUntil(const std::function<bool()>& done) override;
  std::string GroupSeparator() const override { return group_separator_; }
  bool PreviousInstanceRunning() override { return previous_instance; }
  void BringPreviousInstanceForward() override { ++forward_requests_; }
  // Records the path; handed_over says whether the instance took it.
  bool HandToPreviousInstance(const std::string& path) override {
    handed_paths_.push_back(path);
    return handed_over;
  }
  std::string ProgramFolder() const override { return program_folder; }
  toolkit::Size ScreenSize() const override { return screen_size; }
  // No other start to leave to: the test plays one window.
  void LeaveToTheNextStart() override {}
  // Records the end; on_end_process may then end the test's own process, as the real one would.
  void EndProcess() override;

  void SetGroupSeparator(std::string separator) { group_separator_ = std::move(separator); }
  bool process_ended() const { return process_ended_; }
  // How often the previous instance was asked to come forward.
  int forward_requests() const { return forward_requests_; }
  // Every path handed to the previous instance, in order.
  const std::vector<std::string>& handed_paths() const { return handed_paths_; }

  bool previous_instance = false;
  bool handed_over = true;
  std::string program_folder = "/";
  toolkit::Size screen_size{1024, 768};
  std::function<void()> on_end_process;

  toolkit::PointerShape pointer() const { return pointer_; }
  // Every shape set, in order.
  const std::vector<toolkit::PointerShape>& pointer_history() const { return pointer_history_; }
  // Every message shown, in order.
  const std::vector<Message>& messages() const { return messages_; }
  int pending_event_runs() const { return pending_event_runs_; }
  // The progress a screen reader reads now; nothing when no run is shown.
  std::optional<int> progress() const { return progress_; }

  // Runs while the message is up, before ShowMessage returns.
  std::function<void(const Message&)> on_message;
  // Runs inside each RunPendingEvents: whatever the user did meanwhile.
  std::function<void()> on_pending_events;

 private:
  toolkit::PointerShape pointer_ = toolkit::PointerShape::kDefault;
  std::vector<toolkit::PointerShape> pointer_history_;
  std::optional<int> progress_;
  std::vector<Message> messages_;
  int pending_event_runs_ = 0;
  std::string group_separator_ = ",";
  bool process_ended_ = false;
  int forward_requests_ = 0;
  std::vector<std::string> handed_paths_;
  std::mutex tasks_mutex_;
  std::condition_variable task_posted_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace orindel::headless
