#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "controls/xp_button/xp_button.h"
#include "toolkit/surface/property_store.h"
#include "toolkit/win32/accessible_object.h"
#include "toolkit/win32/gdi_text_renderer.h"
#include "toolkit/win32/win32_window_toolkit.h"

namespace orindel::controls {

// XpButton in a Win32 window: a child window that turns the system's messages into the button's
// notifications and puts its retained image on screen; it never paints in response to WM_PAINT
// beyond showing that image. The pointer's leaving comes from TrackMouseEvent, the form's
// activation from WM_ACTIVATE on the button's top-level window, which each button subclasses on
// its own, so that any button can end in any order. Sizes are in pixels.
class XpButtonWindow : private XpButtonHost, private XpButtonEvents {
 public:
  XpButtonWindow(HWND parent, const win32::Bounds& bounds);
  XpButtonWindow(const XpButtonWindow&) = delete;
  XpButtonWindow& operator=(const XpButtonWindow&) = delete;
  ~XpButtonWindow() override;

  // The stored properties; the button starts watching its form here, so the window must already
  // stand in that form.
  void Load(const surface::PropertyStore& store);
  void Save(surface::PropertyStore& store) const;

  XpButton& Button() { return button_; }
  const XpButton& Button() const { return button_; }
  HWND window() const { return window_; }

  // The container shows this button as its default button.
  void SetDisplayAsDefault(bool value);

  // The DPI the button draws at, that of its window when it was made (96 when the system does
  // not say): its lines, dots and caption are scaled from their 96-dpi sizes, on an image of the
  // window's client size, which counts device pixels already. Draws the button again at its
  // present size.
  void SetDpi(int dpi);

  // The button's events Click, DblClick, MouseMove and FormActivate.
  std::function<void()> on_click;
  std::function<void()> on_double_click;
  std::function<void(int x, int y)> on_mouse_move;
  std::function<void(bool active)> on_form_activate;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                   UINT_PTR id, DWORD_PTR data);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Paint();
  void PointerAt(WPARAM keys, LPARAM where);
  void Pressed(MouseButton which, WPARAM keys, LPARAM where);
  void Released(MouseButton which);

  // XpButtonHost
  int ClientWidth() const override;
  int ClientHeight() const override;
  surface::Resolution DrawingResolution() const override;
  int Width() const override;
  int Height() const override;
  void SetWidth(int pixels) override;
  void SetHeight(int pixels) override;
  void ShowImage(const surface::Surface& image) override;
  void SetWindowShape(const surface::Region& shape) override;
  void SetWindowEnabled(bool enabled) override;
  void SetAccessKey(const std::string& key) override;
  void PropertyChanged(std::string_view) override {}
  bool AmbientDisplayAsDefault() const override { return display_as_default_; }
  bool RunMode() const override { return true; }
  void RequestLeaveNotification() override;
  void InstallHooks() override;
  void RemoveHooks() override;
  void MoveFocus(FocusDirection direction) override;
  void RunPendingEvents() override;
  surface::TextRenderer* Text() override { return &text_; }
  bool ClientOriginOnScreen(int& x, int& y) const override;
  bool SetCursorPos(int x, int y) override;

  // XpButtonEvents
  void Click() override;
  void DblClick() override;
  void MouseMove(MouseButtons, Modifiers, int x, int y) override;
  void FormActivate(bool active) override;

  win32::GdiTextRenderer text_;
  XpButton button_;
  HWND window_ = nullptr;
  HWND form_ = nullptr;  // the top-level window whose activation the button follows
  surface::Surface image_;
  bool hooked_ = false;
  bool leave_requested_ = false;
  bool display_as_default_ = false;
  // What screen readers read of the button, and whether they were last told it is pressed.
  win32::AccessibleSlot accessible_;
  bool told_pressed_ = false;
  int dpi_ = 96;
};

}  // namespace orindel::controls
