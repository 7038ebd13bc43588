/*
 * Stores what each control is told in plain members and calls optional hooks synchronously on the
 * calling thread. A hook runs after the new state is stored, so it reads the change; Form::Unload
 * alone runs its hook first. Callers count list rows and columns from 1, and the code shifts them
 * to the vectors' 0. Only the task queue is locked, so Post is the one call meant to come from
 * another thread while RunEventsUntil runs.
 */
#include "toolkit/headless/headless.h"

#include <algorithm>

namespace orindel::headless {

ScrollBar::ScrollBar(int min, int max, int value) : min_(min), max_(max) {
  // std::clamp needs its low bound first, and min may be the larger end: (99, 2, 120) clamps to
  // 2..99 and gives 99.
  value_ = std::clamp(value, std::min(min, max), std::max(min, max));
}

bool ScrollBar::SetValue(int value) {
  // Min may lie above Max (the count bar runs from 99 at the top to 2 at the bottom), so the range
  // is whichever way round the two ends are.
  if (value < std::min(min_, max_) || value > std::max(min_, max_)) {
    return false;
  }
  if (value != value_) {
    value_ = value;
    if (on_change) {
      on_change();
    }
  }
  return true;
}

void ListView::AddColumn(std::string key, std::string header, int width,
                         toolkit::ColumnAlignment alignment) {
  columns_.push_back({std::move(key), std::move(header), width, alignment});
}

int ListView::ColumnCount() const {
  return static_cast<int>(columns_.size());
}

std::string ListView::ColumnKey(int index) const {
  if (index < 1 || index > ColumnCount()) {
    return {};
  }
  return columns_[static_cast<std::size_t>(index - 1)].key;
}

void ListView::ClearRows() {
  rows_.clear();
}

int ListView::AddRow(std::string text) {
  rows_.push_back({std::move(text), {}});
  return static_cast<int>(rows_.size());
}

void ListView::SetSubItem(int row, int sub_item, std::string text) {
  // Sub-item k belongs to column k + 1, so with three columns only 1 and 2 pass.
  if (row < 1 || row > static_cast<int>(rows_.size()) || sub_item < 1 ||
      sub_item >= ColumnCount()) {
    return;
  }
  auto& sub_items = rows_[static_cast<std::size_t>(row - 1)].sub_items;
  const auto at = static_cast<std::size_t>(sub_item - 1);
  // Sub-items may be set in any order: setting 3 first grows the row to three entries, the first
  // two empty.
  if (sub_items.size() <= at) {
    sub_items.resize(at + 1);
  }
  sub_items[at] = std::move(text);
}

ListView::Table ListView::Rows() const {
  // The first column shows the text even when the list has no column at all, as the row exists.
  const std::size_t width = std::max<std::size_t>(columns_.size(), 1);
  Table table;
  table.reserve(rows_.size());
  for (const Row& row : rows_) {
    std::vector<std::string> cells(width);
    cells[0] = row.text;
    // A row may hold fewer sub-items than there are columns; with four columns and one sub-item,
    // the last two cells stay empty.
    for (std::size_t k = 0; k < row.sub_items.size() && k + 1 < width; ++k) {
      cells[k + 1] = row.sub_items[k];
    }
    table.push_back(std::move(cells));
  }
  return table;
}

void Application::SetPointer(toolkit::PointerShape shape) {
  pointer_ = shape;
  pointer_history_.push_back(shape);
}

void Application::ShowMessage(std::string_view text, toolkit::MessageStyle style,
                              std::string_view title) {
  messages_.push_back({std::string(text), style, std::string(title)});
  if (on_message) {
    // A copy: the hook may show further messages, which moves the recorded ones.
    const Message shown = messages_.back();
    on_message(shown);
  }
}

void Application::RunPendingEvents() {
  ++pending_event_runs_;
  if (on_pending_events) {
    on_pending_events();
  }
}

void Application::Post(std::function<void()> task) {
  {
    const std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
  }
  task_posted_.notify_one();
}

// `done` is tested only between tasks, so a change made on another thread must be followed by a
// Post to wake the wait. Tasks still queued when it holds stay for the next call.
void Application::RunEventsUntil(const std::function<bool()>& done) {
  while (!done()) {
    std::function<void()> task;
    {
      std::unique_lock lock(tasks_mutex_);
      task_posted_.wait(lock, [this] { return !tasks_.empty(); });
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs with the mutex released, since a task may itself call Post or RunEventsUntil, which
    // lock it again.
    task();
  }
}

void Form::Move(int left, int top) {
  moved_ = true;
  left_ = left;
  top_ = top;
}

void Form::Unload() {
  // The handler still sees unloaded() as false on the first call.
  if (on_close_requested) {
    on_close_requested();
  }
  unloaded_ = true;
}

namespace {

// Takes answers from the front and removes them from the caller's queue; a queued nullopt is one
// cancel, and the answers behind it remain.
std::optional<std::string> NextAnswer(std::vector<std::optional<std::string>>& answers) {
  if (answers.empty()) {
    return std::nullopt;
  }
  auto answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

}  // namespace

std::optional<std::string> FileDialogs::OpenFile(const toolkit::OpenFileRequest& request) {
  file_requests_.push_back(request);
  return NextAnswer(file_answers);
}

std::optional<std::string> FileDialogs::ChooseFolder(std::string_view title,
                                                     std::string_view initial_folder) {
  folder_requests_.push_back({std::string(title), std::string(initial_folder)});
  return NextAnswer(folder_answers);
}

void Application::EndProcess() {
  // Set before the hook, which may not return; without a hook, the caller carries on.
  process_ended_ = true;
  if (on_end_process) {
    on_end_process();
  }
}

}  // namespace orindel::headless
