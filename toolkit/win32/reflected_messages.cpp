/*
 * Takes the control's window handle out of a message sent to its parent, passes the message on to
 * that control and hands its answer back for the parent's window procedure to return.
 */
#include "toolkit/win32/reflected_messages.h"

namespace orindel::win32 {

bool ReflectToControl(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  HWND control = nullptr;
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      control = reinterpret_cast<HWND>(lparam);
      break;
    case WM_NOTIFY:
      control = reinterpret_cast<const NMHDR*>(lparam)->hwndFrom;
      break;
    default:
      return false;
  }
  // lparam is null when WM_COMMAND comes from a menu or an accelerator, or a scroll message from a
  // window's standard bar.
  if (control == nullptr || !::IsWindow(control)) {
    return false;
  }
  result = ::SendMessageW(control, kReflectedBase + message, wparam, lparam);
  return true;
}

}  // namespace orindel::win32
