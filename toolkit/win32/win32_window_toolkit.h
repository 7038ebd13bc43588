#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/controls.h"
#include "toolkit/win32/run_progress.h"
#include "toolkit/win32/surface_win32.h"

// The toolkit contracts on native Win32 controls, for the main window. Each control makes its own
// window as a child of the window it is given, and goes with that window.
namespace orindel::win32 {

// A place and size in pixels, in the parent's client area.
struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A STATIC control.
class Win32Label : public toolkit::Label {
 public:
  enum class Fit {
    kClip,         // the text as it is, cut at the label's edge
    kSizeToText,   // the label keeps its left and top edges and takes the size of its text
    kElideMiddle,  // a path too wide loses its middle to "...", keeping its last component
  };
  enum class Alignment { kLeft, kCentre, kRight };
  struct Options {
    Fit fit = Fit::kClip;
    Alignment alignment = Alignment::kLeft;
    bool border = false;  // a single-line border
    // Shows the container's picture through, as the frame gives it, instead of back_colour.
    bool transparent = false;
    std::uint32_t text_colour = 0x80000008;  // COLOR_WINDOWTEXT
    std::uint32_t back_colour = 0x80000005;  // COLOR_WINDOW
    HFONT font = nullptr;
  };

  Win32Label(HWND parent, const Bounds& bounds, const Options& options);
  Win32Label(const Win32Label&) = delete;
  Win32Label& operator=(const Win32Label&) = delete;
  ~Win32Label() override;

  // The caption as set, whatever the label shows of it.
  std::string Caption() const override { return caption_; }
  void SetCaption(std::string caption) override;
  HWND window() const { return window_; }
  // A new place and font, as the window's DPI changes; a label that sizes itself to its text
  // takes the size of its caption in that font.
  void Relayout(const Bounds& bounds, HFONT font);

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                               DWORD_PTR data);

  HWND window_ = nullptr;
  Options options_;
  GdiObject<HBRUSH> back_brush_;
  std::string caption_;
};

// A vertical SCROLLBAR control whose Min may lie above its Max: with Min 99 and Max 2 the up arrow
// raises the value, one per click. The system's bar always has its smaller end at the top, so the
// position it holds is the value mirrored.
class Win32ScrollBar : public toolkit::ScrollBar {
 public:
  Win32ScrollBar(HWND parent, const Bounds& bounds, int min, int max, int value);
  Win32ScrollBar(const Win32ScrollBar&) = delete;
  Win32ScrollBar& operator=(const Win32ScrollBar&) = delete;
  ~Win32ScrollBar() override;

  int Min() const override { return min_; }
  int Max() const override { return max_; }
  int Value() const override;
  bool SetValue(int value) override;
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  HWND window() const { return window_; }

  // The bar's Change event: after every change of Value, by the user or by SetValue.
  std::function<void()> on_change;
  // A wheel turned while the pointer is over the bar, whichever window the system told: taken as
  // the bar's own (and true) when the pointer, at the screen point in `lparam`, is over it.
  bool TakeWheel(WPARAM wparam, LPARAM lparam);

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                               DWORD_PTR data);
  int Mirrored(int value) const { return min_ > max_ ? min_ + max_ - value : value; }
  // A position of the system's bar, kept within the range; raises Change when it moved.
  void MoveTo(int position);
  // What the container was told of an arrow, a page or the thumb.
  void Scrolled(int code);
  // The wheel turned by `delta` over the bar.
  void Wheeled(int delta);

  HWND window_ = nullptr;
  int min_;
  int max_;
  int wheel_ = 0;  // the wheel's turn short of a notch
};

// A SysListView32 in report view. Column widths are given in pixels at 96 dpi and shown at the
// list's DPI.
class Win32ListView : public toolkit::ListView {
 public:
  Win32ListView(HWND parent, const Bounds& bounds, HFONT font);
  Win32ListView(const Win32ListView&) = delete;
  Win32ListView& operator=(const Win32ListView&) = delete;
  ~Win32ListView() override;

  void AddColumn(std::string key, std::string header, int width,
                 toolkit::ColumnAlignment alignment) override;
  int ColumnCount() const override { return static_cast<int>(keys_.size()); }
  std::string ColumnKey(int index) const override;
  void ClearRows() override;
  int AddRow(std::string text) override;
  void SetSubItem(int row, int sub_item, std::string text) override;
  HWND window() const { return window_; }

  // What the system's list shows, read back from it: rows count from 1, columns from 1.
  int RowCount() const;
  std::string Text(int row, int column) const;
  std::string Header(int column) const;
  int ColumnWidth(int column) const;
  toolkit::ColumnAlignment Alignment(int column) const;

  // The DPI the list is shown at, with its font at that DPI: the columns are scaled from the
  // widths they have now.
  void SetDpi(int dpi, HFONT font);

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                               DWORD_PTR data);
  // Stops the list's redrawing from the first change of its rows until the handler that makes
  // the changes has returned to the message loop; the list is then painted once, whole.
  void HoldRedraw();

  HWND window_ = nullptr;
  std::vector<std::string> keys_;
  int dpi_ = 96;
  bool redraw_held_ = false;
};

// The window itself.
class Win32Form : public toolkit::Form {
 public:
  explicit Win32Form(HWND window) : window_(window) {}
  toolkit::Size OuterSize() const override;
  void Move(int left, int top) override;
  // Sends the window WM_CLOSE, whose handler raises OnCloseRequested and destroys it.
  void Unload() override;
  void Hide() override;

 private:
  HWND window_;
};

// The system's open-file dialog and the shell's folder browser.
class Win32FileDialogs : public toolkit::FileDialogs {
 public:
  explicit Win32FileDialogs(HWND owner) : owner_(owner) {}
  std::optional<std::string> OpenFile(const toolkit::OpenFileRequest& request) override;
  std::optional<std::string> ChooseFolder(std::string_view title,
                                          std::string_view initial_folder) override;

 private:
  HWND owner_;
};

// COPYDATASTRUCT::dwData of the WM_COPYDATA by which a later start hands its file to the main
// window of the instance that runs: the message's bytes are a handoff (handoff.h).
inline constexpr ULONG_PTR kHandoffTag = 0x4F52444EU;  // "ORDN"

// Shows `window`, restored when it is minimised, and makes it the active one, as a later start
// asks: that start has allowed this process the foreground.
void ComeForward(HWND window);

class Win32Application : public toolkit::Application {
 public:
  // `program_name` names the mutex that finds another running instance and the mark its window
  // carries.
  explicit Win32Application(std::string program_name);
  Win32Application(const Win32Application&) = delete;
  Win32Application& operator=(const Win32Application&) = delete;
  ~Win32Application() override;

  void SetPointer(toolkit::PointerShape shape) override;
  void ShowProgress(std::optional<int> percent) override;
  void ShowMessage(std::string_view text, toolkit::MessageStyle style,
                   std::string_view title) override;
  void RunPendingEvents() override;
  // A task travels as a message posted to the main window, so that it runs in any message loop
  // of the window's thread, a message box's and a move of the window's included.
  void Post(std::function<void()> task) override;
  void RunEventsUntil(const std::function<bool()>& done) override;
  std::string GroupSeparator() const override;
  // The first instance holds a named mutex in the session's namespace, which its user alone may
  // open; the system drops it when the process ends, however it ends. An object of the name that
  // another account made is no instance (see ClaimInstance).
  bool PreviousInstanceRunning() override;
  void BringPreviousInstanceForward() override;
  // Sends the running instance's main window a WM_COPYDATA tagged kHandoffTag; true when it
  // took the message.
  bool HandToPreviousInstance(const std::string& path) override;
  std::string ProgramFolder() const override;
  toolkit::Size ScreenSize() const override;
  void LeaveToTheNextStart() override;
  void EndProcess() override;

  // The window that owns the message boxes, shows the busy pointer, and that a later start
  // brings forward.
  void SetMainWindow(HWND window);
  // What ShowProgress shows in the main window; none before the window is made.
  void SetRunProgress(RunProgress* progress) { run_progress_ = progress; }
  // The font of the message boxes, the main window's, in place of the system's message font; the
  // caller keeps it for as long as it is set. None: the system's.
  void SetMessageFont(HFONT font) { message_font_ = font; }

 private:
  static LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                         UINT_PTR id, DWORD_PTR data);
  void RunPostedTasks();
  // The main window of the instance that runs, found by its mark, which this start allows to
  // take the foreground; null when there is none.
  HWND PreviousInstanceWindow() const;

  std::string program_name_;
  std::wstring instance_mark_;  // the property on the main window
  UINT come_forward_message_ = 0;
  UINT run_tasks_message_ = 0;
  HANDLE instance_mutex_ = nullptr;
  std::atomic<HWND> main_window_ = nullptr;  // read by Post on any thread
  RunProgress* run_progress_ = nullptr;
  HFONT message_font_ = nullptr;
  bool busy_ = false;
  std::mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace orindel::win32
