#include "toolkit/win32/message_box_font.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orindel::win32 {

namespace {

// The box being shown on this thread: the font it takes, and the hook that finds it.
struct Pending {
  HFONT font = nullptr;
  HHOOK hook = nullptr;
};
thread_local Pending* pending = nullptr;

std::wstring ClassOf(HWND window) {
  wchar_t name[32] = {};
  ::GetClassNameW(window, name, 32);
  return name;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A child's place in the box's client area.
RECT PlaceIn(HWND box, HWND child) {
  RECT place{};
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// The room `text` takes in `font`: its lines as they stand, broken further where one would be
// wider than `widest`, as the system breaks a message's lines.
SIZE TextSize(HWND box, const std::wstring& text, HFONT font, int widest) {
  HDC dc = ::GetDC(box);
  HGDIOBJ old = ::SelectObject(dc, font);
  constexpr UINT kFlags = DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX;
  RECT room{0, 0, widest, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &room, kFlags);
  if (room.right > widest) {
    room = {0, 0, widest, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &room, kFlags | DT_WORDBREAK);
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(box, dc);
  return {room.right, room.bottom};
}

// The box's text and buttons take the font; the text's label grows or shrinks to the text's size
// in it, and the buttons and the box's edges move with its right and bottom edges.
void Refit(HWND box, HFONT font) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  HWND text = nullptr;
  for (HWND child : children) {
    const std::wstring kind = ClassOf(child);
    if (_wcsicmp(kind.c_str(), L"Static") == 0 &&
        (::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON &&
        !TextOf(child).empty()) {
      text = child;
    }
    if (_wcsicmp(kind.c_str(), L"Static") == 0 || _wcsicmp(kind.c_str(), L"Button") == 0) {
      ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
  }
  if (text == nullptr) {
    return;
  }
  const RECT old = PlaceIn(box, text);
  const HMONITOR monitor = ::MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST);
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  ::GetMonitorInfoW(monitor, &screen);
  const int widest =
      std::max<int>(old.right - old.left, (screen.rcWork.right - screen.rcWork.left) * 5 / 8);
  const SIZE size = TextSize(box, TextOf(text), font, widest);
  const int more_width = size.cx - (old.right - old.left);
  const int more_height = size.cy - (old.bottom - old.top);
  ::SetWindowPos(text, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND child : children) {
    if (_wcsicmp(ClassOf(child).c_str(), L"Button") == 0) {
      const RECT place = PlaceIn(box, child);
      ::SetWindowPos(child, nullptr, place.left + more_width, place.top + more_height, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  RECT outer{};
  ::GetWindowRect(box, &outer);
  ::SetWindowPos(box, nullptr, outer.left - more_width / 2, outer.top - more_height / 2,
                 outer.right - outer.left + more_width, outer.bottom - outer.top + more_height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK Watch(int code, WPARAM wparam, LPARAM lparam) {
  Pending* box = pending;
  if (code == HCBT_ACTIVATE && box != nullptr) {
    auto* window = reinterpret_cast<HWND>(wparam);
    if (ClassOf(window) == L"#32770") {
      Refit(window, box->font);
      // One box: any dialog it opens later keeps its own font.
      ::UnhookWindowsHookEx(box->hook);
      box->hook = nullptr;
      return 0;
    }
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

int MessageBoxInFont(HWND owner, const wchar_t* text, const wchar_t* title, UINT style,
                     HFONT font) {
  if (font == nullptr || pending != nullptr) {
    return ::MessageBoxW(owner, text, title, style);
  }
  Pending box{font, ::SetWindowsHookExW(WH_CBT, &Watch, nullptr, ::GetCurrentThreadId())};
  pending = &box;
  const int answer = ::MessageBoxW(owner, text, title, style);
  if (box.hook != nullptr) {
    ::UnhookWindowsHookEx(box.hook);
  }
  pending = nullptr;
  return answer;
}

}  // namespace orindel::win32
