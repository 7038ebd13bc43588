#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What the window's operations need of the window toolkit's controls and services. Plain C++: the
// Qt toolkit, the Win32 toolkit and the headless toolkit implement these.
namespace orindel::toolkit {

class Label {
 public:
  virtual ~Label() = default;
  virtual std::string Caption() const = 0;  // the text last set
  virtual void SetCaption(std::string caption) = 0;
};

// A scroll bar's Value stays between Min and Max, whichever of the two is larger; a value outside
// them is refused and Value keeps its old value. Every change of Value raises the bar's Change
// event (how the event is bound is the implementation's).
class ScrollBar {
 public:
  virtual ~ScrollBar() = default;
  virtual int Min() const = 0;
  virtual int Max() const = 0;
  virtual int Value() const = 0;
  // False, and no change, when the value lies outside the range.
  virtual bool SetValue(int value) = 0;
  // A disabled bar takes no input; its value can still be set.
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

enum class ColumnAlignment { kLeft, kRight };

// A list view in report view. Columns and sub-items count as in the Windows list view: column
// indices from 1, and sub-item k of a row shows in column k + 1. Widths are in pixels.
class ListView {
 public:
  virtual ~ListView() = default;
  virtual void AddColumn(std::string key, std::string header, int width,
                         ColumnAlignment alignment) = 0;
  virtual int ColumnCount() const = 0;
  virtual std::string ColumnKey(int index) const = 0;  // index 1 to ColumnCount()
  virtual void ClearRows() = 0;
  // Adds a row at the end with `text` in the first column; gives its index, from 1.
  virtual int AddRow(std::string text) = 0;
  virtual void SetSubItem(int row, int sub_item, std::string text) = 0;
};

// A command control (a button): raises Click when enabled.
class Command {
 public:
  virtual ~Command() = default;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  // Gives the command the keyboard focus; a disabled command does not take it.
  virtual void SetFocus() = 0;
};

enum class PointerShape { kDefault, kBusy };

// Message box styles: an OK button with an icon.
enum class MessageStyle { kInformation, kWarning };

// A size in pixels.
struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// The window itself.
class Form {
 public:
  virtual ~Form() = default;
  // Title bar and borders included.
  virtual Size OuterSize() const = 0;
  // Places the window's top-left corner on the screen, in pixels; its size stays.
  virtual void Move(int left, int top) = 0;
  // Raises the window's OnCloseRequested, then closes it.
  virtual void Unload() = 0;
  // Takes the window off the screen at once, for a process that still has to wait before it ends.
  virtual void Hide() = 0;
};

// What the open-file dialog is given.
struct OpenFileRequest {
  std::string title;
  std::string filter_description;  // the one entry of the type list
  std::string filter_pattern;
  std::string initial_folder;
  bool operator==(const OpenFileRequest&) const = default;
};

// The two modal choosers, owned by the window.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The full path of the file chosen, or nothing when the user cancelled.
  virtual std::optional<std::string> OpenFile(const OpenFileRequest& request) = 0;
  // The folder chosen, starting with `initial_folder` selected, or nothing when cancelled.
  virtual std::optional<std::string> ChooseFolder(std::string_view title,
                                                  std::string_view initial_folder) = 0;
};

// Services of the toolkit that are not a control.
class Application {
 public:
  virtual ~Application() = default;
  // The screen-wide mouse pointer, shown until set again.
  virtual void SetPointer(PointerShape shape) = 0;
  // What a screen reader reads of a long run in the main window: a progress bar at `percent` (0 to
  // 100), each change announced, and the window busy; with nothing, the run is over and both go.
  // The labels show the same to the eye, so nothing more is painted.
  virtual void ShowProgress(std::optional<int> percent) = 0;
  // A modal message box; returns when the user has dismissed it.
  virtual void ShowMessage(std::string_view text, MessageStyle style, std::string_view title) = 0;
  // Lets pending events run once: repaints happen, pending input handlers may run.
  virtual void RunPendingEvents() = 0;
  // Hands `task` to the window's thread, which runs it after the events queued before it; safe to
  // call from any thread. Tasks run in the order they were posted, each once.
  virtual void Post(std::function<void()> task) = 0;
  // Runs the window's events and the posted tasks, waiting for them, until `done` holds; `done` is
  // asked before the first wait and after each event.
  virtual void RunEventsUntil(const std::function<bool()>& done) = 0;
  // The user's locale's thousands separator; "," where the locale has none.
  virtual std::string GroupSeparator() const = 0;
  // Whether another instance of this program is running for this user.
  virtual bool PreviousInstanceRunning() = 0;
  // Asks that instance to bring its window to the front and activate it. Returns soon whether or
  // not it answers.
  virtual void BringPreviousInstanceForward() = 0;
  // Hands `path`, absolute and in UTF-8, to that instance, which takes it as a drop of that one
  // file, and asks it to come forward. False when it could not be handed over in a short time
  // (nobody there, an instance that hangs, or a path that the handoff cannot carry).
  virtual bool HandToPreviousInstance(const std::string& path) = 0;
  // The folder that holds the program file.
  virtual std::string ProgramFolder() const = 0;
  virtual Size ScreenSize() const = 0;
  // For a process that has taken its window off the screen and must still wait before it ends: a
  // start from now on no longer finds this one running, and shows a window of its own.
  virtual void LeaveToTheNextStart() = 0;
  // Ends the process at once; whatever was written by then stays.
  virtual void EndProcess() = 0;
};

}  // namespace orindel::toolkit
