#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/win32/gdi_text_renderer.h"
#include "toolkit/win32/surface_win32.h"
#include "toolkit/win32/win32_window_toolkit.h"
#include "ui/layout.h"
#include "ui/layout_walk.h"
#include "ui/window_host.h"

namespace orindel::controls {
class XpButtonWindow;
class ShadowFrameWindow;
}  // namespace orindel::controls

namespace orindel::ui {

// The main window on Win32: the one builder that makes the window and its fourteen controls from
// the layout table, binds their events to the window's handlers, and keeps the contracts the
// handlers reach the controls through. A file dropped from the shell chooses it.
class Win32MainWindow : public MainWindowHost, private ControlFactory<HWND> {
 public:
  // `dialogs` answers the two choosers; the system's own dialogs when null. `icon` is the
  // window's, from the program's resources; none when null.
  explicit Win32MainWindow(win32::Win32Application& app, toolkit::FileDialogs* dialogs = nullptr,
                           HICON icon = nullptr);
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;
  ~Win32MainWindow();

  HWND window() const { return window_; }
  // A control's window by its layout name ("lbl(2)" for member 2 of the array lbl).
  HWND Control(const std::string& name) const;

  void Show(int how);
  // The DPI the window is laid out at: the system's for it when it was made, then the one each
  // WM_DPICHANGED gives.
  int dpi() const { return dpi_; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  // One maker for each kind of control in the layout.
  HWND MakeFrame(const ControlLayout& c, HWND parent) override;
  HWND MakeButton(const ControlLayout& c, HWND parent) override;
  HWND MakeLabel(const ControlLayout& c, HWND parent) override;
  HWND MakeScrollBar(const ControlLayout& c, HWND parent) override;
  HWND MakeListView(const ControlLayout& c, HWND parent) override;
  void SetTabOrder(const std::vector<HWND>& order) override;
  toolkit::Label& LabelNamed(const std::string& name) override;
  controls::XpButton& ButtonNamed(const std::string& name) override;
  void FocusButton(const std::string& name) override;
  void OnClick(const std::string& name, std::function<void()> click) override;
  // A control's font at `dpi`; null for a control the layout gives none.
  HFONT FontAt(const ControlLayout& c, int dpi);
  // The layout's client area at the window's DPI, in device pixels.
  int ClientWidth() const;
  int ClientHeight() const;
  // Sizes the window so that its client area is the layout's at its DPI.
  void FitClientArea();
  // WM_ACTIVATE: the focus a deactivation takes away comes back with the activation.
  void KeepFocusAcrossActivation(WPARAM wparam);
  bool fitting_ = false;  // FitClientArea is under way from a WM_SIZE
  // Places and sizes every control again, with its fonts and pictures, at `dpi`.
  void Relayout(int dpi);
  void Dropped(HDROP drop);
  // WM_COPYDATA: a later start's file, taken when it is a whole handoff with the toolkit's tag;
  // TRUE for one taken, FALSE for anything else.
  LRESULT HandedOver(const COPYDATASTRUCT* data);
  // Where the progress labels are, in the frame: where a screen reader finds the progress bar.
  RECT ProgressPlace() const;

  win32::Win32Application& app_;
  std::unique_ptr<win32::Win32FileDialogs> own_dialogs_;
  toolkit::FileDialogs* dialogs_;
  HWND window_ = nullptr;
  int dpi_ = 96;
  win32::GdiObject<HBRUSH> back_brush_;
  win32::FontCache fonts_;
  std::map<std::string, HWND> windows_;  // every control, by layout name
  std::unique_ptr<controls::ShadowFrameWindow> frame_;
  std::map<std::string, std::unique_ptr<controls::XpButtonWindow>> buttons_;
  std::map<std::string, std::unique_ptr<win32::Win32Label>> labels_;
  std::unique_ptr<win32::Win32ScrollBar> count_;
  std::unique_ptr<win32::Win32ListView> list_;
  std::unique_ptr<win32::Win32Form> form_;
  std::unique_ptr<win32::RunProgress> run_progress_;
  HWND focus_ = nullptr;  // the control that had the focus when the window was deactivated
};

}  // namespace orindel::ui
