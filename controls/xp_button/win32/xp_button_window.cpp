#include "controls/xp_button/win32/xp_button_window.h"

#include <windowsx.h>

#include "controls/xp_button/win32/xp_button_accessible.h"
#include "toolkit/win32/common_controls.h"
#include "toolkit/win32/message_pump.h"
#include "toolkit/win32/owned_window.h"
#include "toolkit/win32/surface_win32.h"
#include "toolkit/win32/wide_text.h"

namespace orindel::controls {

namespace {

const wchar_t kClass[] = L"Orindel.XpButton";
// Posted to the button by MoveFocus: the focus moves once the notification that asked for it
// has run, as a Tab typed then would move it. wParam is 1 for the previous control.
constexpr UINT kMoveFocus = WM_APP + 0x101;

void RegisterClassOnce(WNDPROC procedure) {
  static const bool registered = [procedure] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    // The second press of a double-click arrives as one message, as the button expects it.
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = procedure;
    c.hInstance = ::GetModuleHandleW(nullptr);
    c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    c.lpszClassName = kClass;
    return ::RegisterClassExW(&c) != 0;
  }();
  (void)registered;
}

MouseButtons ButtonsOf(WPARAM keys) {
  return {(keys & MK_LBUTTON) != 0, (keys & MK_RBUTTON) != 0, (keys & MK_MBUTTON) != 0};
}

Modifiers ModifiersOf(WPARAM keys) {
  return {(keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0, ::GetKeyState(VK_MENU) < 0};
}

Key KeyOf(WPARAM key) {
  switch (key) {
    case VK_RETURN:
      return Key::kEnter;
    case VK_SPACE:
      return Key::kSpace;
    case VK_LEFT:
      return Key::kLeft;
    case VK_UP:
      return Key::kUp;
    case VK_RIGHT:
      return Key::kRight;
    case VK_DOWN:
      return Key::kDown;
    default:
      return Key::kOther;
  }
}

// Whether `window` lies in the same top-level window as `of`: a focus that goes to another
// top-level window (a dialog, another program) is the form's deactivation, not a focus change.
bool SameForm(HWND window, HWND of) {
  return window != nullptr && ::GetAncestor(window, GA_ROOT) == ::GetAncestor(of, GA_ROOT);
}

}  // namespace

XpButtonWindow::XpButtonWindow(HWND parent, const win32::Bounds& bounds)
    : button_(*this, static_cast<XpButtonEvents*>(this)) {
  RegisterClassOnce(&XpButtonWindow::Proc);
  window_ = ::CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, bounds.left,
                              bounds.top, bounds.width, bounds.height, parent, nullptr,
                              ::GetModuleHandleW(nullptr), this);
  if (window_ != nullptr) {
    const UINT dpi = ::GetDpiForWindow(window_);
    dpi_ = dpi != 0 ? static_cast<int>(dpi) : 96;
  }
}

XpButtonWindow::~XpButtonWindow() {
  button_.Terminate();
  XpButtonWindow::RemoveHooks();  // this class's own, as any call in a destructor is
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
}

void XpButtonWindow::Load(const surface::PropertyStore& store) {
  button_.Load(store);
}

void XpButtonWindow::Save(surface::PropertyStore& store) const {
  button_.Save(store);
}

void XpButtonWindow::SetDisplayAsDefault(bool value) {
  display_as_default_ = value;
  button_.AmbientChanged("DisplayAsDefault");
}

void XpButtonWindow::SetDpi(int dpi) {
  dpi_ = dpi > 0 ? dpi : 96;
  button_.Redraw(button_.CurrentState());
}

LRESULT CALLBACK XpButtonWindow::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return win32::DispatchToOwner(window, message, wparam, lparam, &XpButtonWindow::window_,
                                &XpButtonWindow::Handle);
}

LRESULT XpButtonWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the image covers every pixel of the window's shape
    case WM_GETDLGCODE: {
      // The arrows and Enter are the button's own; Tab goes on moving the focus.
      LRESULT code = DLGC_WANTARROWS | DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      const auto* pending = reinterpret_cast<const MSG*>(lparam);
      if (pending != nullptr && pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_MOUSEMOVE:
      PointerAt(wparam, lparam);
      return 0;
    case WM_LBUTTONDOWN:
      Pressed(MouseButton::kLeft, wparam, lparam);
      return 0;
    case WM_RBUTTONDOWN:
      Pressed(MouseButton::kRight, wparam, lparam);
      return 0;
    case WM_MBUTTONDOWN:
      Pressed(MouseButton::kMiddle, wparam, lparam);
      return 0;
    case WM_LBUTTONUP:
      Released(MouseButton::kLeft);
      return 0;
    case WM_RBUTTONUP:
      Released(MouseButton::kRight);
      return 0;
    case WM_MBUTTONUP:
      Released(MouseButton::kMiddle);
      return 0;
    case WM_LBUTTONDBLCLK:
      // The system's double-click takes the place of the second press; the release follows as
      // for any press, so the pointer stays with the button until then.
      ::SetCapture(window_);
      button_.DblClick();
      return 0;
    case WM_MOUSELEAVE:
      // One notification per request, and only while the button watches its form.
      if (hooked_ && leave_requested_) {
        leave_requested_ = false;
        button_.MouseLeave();
      }
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      const Key key = KeyOf(wparam);
      if (key == Key::kOther || ::GetKeyState(VK_CONTROL) < 0) {
        break;
      }
      if (message == WM_KEYDOWN) {
        button_.KeyDown(key);
      } else {
        button_.KeyUp(key);
      }
      return 0;
    }
    case WM_SETFOCUS:
      // The system gives the focus back to the button when its form is activated again; that is
      // no new focus, since leaving the form took none away.
      if (!button_.HasFocus()) {
        button_.FocusIn();
      }
      return 0;
    case WM_KILLFOCUS:
      // A disabled window loses the focus to no window at all, with its form still active.
      if (SameForm(reinterpret_cast<HWND>(wparam), window_) || !::IsWindowEnabled(window_)) {
        button_.FocusOut();
      }
      return 0;
    case WM_ENABLE:
      // Enabled set on the window itself rather than through the property.
      if ((wparam != FALSE) != button_.Enabled()) {
        button_.SetEnabled(wparam != FALSE);
      }
      return 0;
    case WM_SIZE:
      button_.Resize();
      return 0;
    case BM_CLICK:
      // The window's keyboard navigation finds the access key in the window's text, the
      // caption, and clicks the button with it.
      button_.AccessKeyPress();
      return 0;
    case kMoveFocus: {
      HWND next = ::GetNextDlgTabItem(::GetAncestor(window_, GA_ROOT), window_, wparam != 0);
      if (next != nullptr) {
        ::SetFocus(next);
      }
      return 0;
    }
    case WM_GETOBJECT:
      if (const LRESULT answer = accessible_.Answer(
              wparam, lparam, [this] { return new XpButtonAccessible(*this); })) {
        return answer;
      }
      break;
    case WM_NCDESTROY:
      accessible_.Reset();
      RemoveHooks();
      window_ = nullptr;
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wparam, lparam);
}

void XpButtonWindow::Paint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(window_, &paint);
  // After a size was raised the image keeps its old size until the next redraw.
  RECT client;
  ::GetClientRect(window_, &client);
  if (image_.Width() < client.right || image_.Height() < client.bottom) {
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  win32::ShowSurface(dc, image_);
  ::EndPaint(window_, &paint);
}

// A window that appears or vanishes under a still pointer (a dialog that closes) makes the system
// send the window beneath a mouse move, so the button knows where the pointer is before it is
// pressed; the press itself says so too, in case that move went elsewhere.
void XpButtonWindow::PointerAt(WPARAM keys, LPARAM where) {
  button_.MouseMove(ButtonsOf(keys), ModifiersOf(keys), GET_X_LPARAM(where), GET_Y_LPARAM(where));
}

void XpButtonWindow::Pressed(MouseButton which, WPARAM keys, LPARAM where) {
  // A click gives the button the focus, and the pointer stays with it until the release, so that
  // a release outside is seen as one.
  if (::GetFocus() != window_) {
    ::SetFocus(window_);
  }
  ::SetCapture(window_);
  if (!button_.MouseInside()) {
    const WPARAM held = which == MouseButton::kLeft    ? MK_LBUTTON
                        : which == MouseButton::kRight ? MK_RBUTTON
                                                       : MK_MBUTTON;
    PointerAt(keys & ~held, where);
  }
  button_.MouseDown(which);
}

void XpButtonWindow::Released(MouseButton which) {
  if ((::GetKeyState(VK_LBUTTON) | ::GetKeyState(VK_RBUTTON) | ::GetKeyState(VK_MBUTTON)) >= 0 &&
      ::GetCapture() == window_) {
    ::ReleaseCapture();
  }
  button_.MouseUp(which);
}

int XpButtonWindow::ClientWidth() const {
  return win32::ClientSize(window_).cx;
}

int XpButtonWindow::ClientHeight() const {
  return win32::ClientSize(window_).cy;
}

surface::Resolution XpButtonWindow::DrawingResolution() const {
  return {surface::DeviceScale::FromDpi(dpi_), true};
}

int XpButtonWindow::Width() const {
  RECT r{};
  ::GetWindowRect(window_, &r);
  return r.right - r.left;
}

int XpButtonWindow::Height() const {
  RECT r{};
  ::GetWindowRect(window_, &r);
  return r.bottom - r.top;
}

void XpButtonWindow::SetWidth(int pixels) {
  ::SetWindowPos(window_, nullptr, 0, 0, pixels, Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void XpButtonWindow::SetHeight(int pixels) {
  ::SetWindowPos(window_, nullptr, 0, 0, Width(), pixels,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void XpButtonWindow::ShowImage(const surface::Surface& image) {
  image_ = image;
  const bool pressed = button_.CurrentState() == ButtonState::kPressed;
  if (pressed != told_pressed_ && window_ != nullptr) {
    told_pressed_ = pressed;
    ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window_, OBJID_CLIENT, CHILDID_SELF);
  }
  if (window_ != nullptr) {
    // At once: a redraw inside a long handler shows before the handler returns.
    ::InvalidateRect(window_, nullptr, FALSE);
    ::UpdateWindow(window_);
  }
}

void XpButtonWindow::SetWindowShape(const surface::Region& shape) {
  // The system owns the region from here on.
  ::SetWindowRgn(window_, win32::RegionHandle(shape), TRUE);
}

void XpButtonWindow::SetWindowEnabled(bool enabled) {
  ::EnableWindow(window_, enabled ? TRUE : FALSE);
}

void XpButtonWindow::SetAccessKey(const std::string& /*key*/) {
  // The caption as the window's text carries the access key to the window's keyboard navigation,
  // which answers Alt and the key with BM_CLICK, and names the window to the system.
  const std::wstring text = win32::WideFromUtf8(button_.Caption());
  ::SetWindowTextW(window_, text.c_str());
}

void XpButtonWindow::RequestLeaveNotification() {
  leave_requested_ = true;
  TRACKMOUSEEVENT request{};
  request.cbSize = sizeof request;
  request.dwFlags = TME_LEAVE;
  request.hwndTrack = window_;
  ::TrackMouseEvent(&request);
}

void XpButtonWindow::InstallHooks() {
  if (hooked_ || window_ == nullptr) {
    return;
  }
  form_ = ::GetAncestor(window_, GA_ROOT);
  // This button's own subclass of the form, under its own id: removing it leaves every other
  // button's in place.
  hooked_ = win32::SetWindowSubclass(form_, FormProc, reinterpret_cast<UINT_PTR>(this),
                                     reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

void XpButtonWindow::RemoveHooks() {
  if (hooked_ && form_ != nullptr && ::IsWindow(form_)) {
    win32::RemoveWindowSubclass(form_, FormProc, reinterpret_cast<UINT_PTR>(this));
  }
  hooked_ = false;
  form_ = nullptr;
}

LRESULT CALLBACK XpButtonWindow::FormProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<XpButtonWindow*>(data);
  switch (message) {
    case WM_ACTIVATE:
      self->button_.FormActivated(LOWORD(wparam) != WA_INACTIVE);
      break;
    case WM_NCDESTROY:
      win32::RemoveWindowSubclass(window, FormProc, id);
      self->hooked_ = false;
      self->form_ = nullptr;
      break;
    default:
      break;
  }
  return win32::DefSubclassProc(window, message, wparam, lparam);
}

void XpButtonWindow::MoveFocus(FocusDirection direction) {
  ::PostMessageW(window_, kMoveFocus, direction == FocusDirection::kPrevious ? 1 : 0, 0);
}

void XpButtonWindow::RunPendingEvents() {
  win32::RunPendingMessages();
}

bool XpButtonWindow::ClientOriginOnScreen(int& x, int& y) const {
  POINT origin{0, 0};
  if (!::ClientToScreen(window_, &origin)) {
    return false;
  }
  x = origin.x;
  y = origin.y;
  return true;
}

bool XpButtonWindow::SetCursorPos(int x, int y) {
  return ::SetCursorPos(x, y) != FALSE;
}

void XpButtonWindow::Click() {
  if (on_click) {
    on_click();
  }
}

void XpButtonWindow::DblClick() {
  if (on_double_click) {
    on_double_click();
  }
}

void XpButtonWindow::MouseMove(MouseButtons, Modifiers, int x, int y) {
  if (on_mouse_move) {
    on_mouse_move(x, y);
  }
}

void XpButtonWindow::FormActivate(bool active) {
  if (on_form_activate) {
    on_form_activate(active);
  }
}

}  // namespace orindel::controls
