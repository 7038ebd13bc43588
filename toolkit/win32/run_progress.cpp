/*
 * Keeps an unpainted child window and a property on the main window in step with one optional
 * percentage, so that accessibility clients can follow a run. Show stores the percentage, then
 * updates the property and the bar and raises the events. The callbacks that the constructor gives
 * to Describe read the percentage and the property back.
 */
#include "toolkit/win32/run_progress.h"

#include <oleacc.h>

#include "toolkit/win32/accessible_object.h"

namespace orindel::win32 {

namespace {

const wchar_t kBarClass[] = L"Orindel.RunProgress";

// Paints nothing: whatever lies beneath shows through.
LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // BeginPaint validates the update region; without the pair, WM_PAINT would keep coming back.
    case WM_PAINT: {
      PAINTSTRUCT paint;
      ::BeginPaint(window, &paint);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // the pointer reaches the labels beneath
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

// The mark of a busy window, read by its client object's state.
const wchar_t kBusy[] = L"Orindel.Busy";

}  // namespace

RunProgress::RunProgress(HWND window, HWND parent, const RECT& place, const std::wstring& name)
    : window_(window) {
  static const bool registered = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = &BarProc;
    c.hInstance = ::GetModuleHandleW(nullptr);
    c.lpszClassName = kBarClass;
    return ::RegisterClassExW(&c) != 0;
  }();
  (void)registered;
  // Hidden, below its siblings (the tab order is theirs) and never focused.
  bar_ = ::CreateWindowExW(WS_EX_TRANSPARENT | WS_EX_NOPARENTNOTIFY, kBarClass, name.c_str(),
                           WS_CHILD | WS_DISABLED, place.left, place.top, place.right - place.left,
                           place.bottom - place.top, parent, nullptr, ::GetModuleHandleW(nullptr),
                           nullptr);
  ::SetWindowPos(bar_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Describe(bar_, ROLE_SYSTEM_PROGRESSBAR, name, [this]() -> std::optional<std::wstring> {
    return percent_ ? std::optional<std::wstring>(std::to_wstring(*percent_)) : std::nullopt;
  });
  // This callback captures the window handle alone and looks up the property, so it does not touch
  // the RunProgress object.
  Describe(window_, ROLE_SYSTEM_CLIENT, std::nullopt, {},
           {[window] { return ::GetPropW(window, kBusy) != nullptr ? STATE_SYSTEM_BUSY : 0; }});
}

RunProgress::~RunProgress() {
  // The window may be destroyed before this object, and then there is nothing to take the property
  // from.
  if (::IsWindow(window_)) {
    ::RemovePropW(window_, kBusy);
  }
}

void RunProgress::Show(std::optional<int> percent) {
  // Both comparisons need the old value, and percent_ must be stored before the events go out,
  // since a client may ask for the value as soon as it hears one. From no run, Show(0) raises a
  // state change and a value change, as zero still counts as a run; a second Show(0) raises
  // nothing; Show(std::nullopt) then raises the state change alone.
  const bool was_busy = percent_.has_value();
  const bool changed = percent_ != percent;
  percent_ = percent;
  if (was_busy != percent.has_value()) {
    if (percent) {
      ::SetPropW(window_, kBusy, reinterpret_cast<HANDLE>(1));
      ::ShowWindow(bar_, SW_SHOWNA);
    } else {
      ::RemovePropW(window_, kBusy);
      ::ShowWindow(bar_, SW_HIDE);
    }
    ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window_, OBJID_CLIENT, CHILDID_SELF);
  }
  if (changed && percent) {
    ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, bar_, OBJID_CLIENT, CHILDID_SELF);
  }
}

// SWP_NOZORDER leaves the bar at the bottom, where the constructor put it.
void RunProgress::Move(const RECT& place) {
  ::SetWindowPos(bar_, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace orindel::win32
