/*
 * Gives window tests a live window, input through the system's queue and a way to wait. TestWindow
 * registers its class on first use, and its window procedure hands control messages back through
 * ReflectToControl. The input functions inject events with SendInput or SetCursorPos and then
 * pump, because the windows of the calling thread only react while that thread runs its messages.
 * Pump and Eventually therefore belong on the thread that created the windows.
 */
#include "toolkit/win32/tests/test_desktop.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "toolkit/win32/message_pump.h"
#include "toolkit/win32/reflected_messages.h"

namespace orindel::win32::testing {

namespace {

const wchar_t kClass[] = L"OrindelTestWindow";

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  // Reflection goes first, so that a control's own answer, such as its brush for
  // WM_CTLCOLORSTATIC, takes the place of the default one.
  if (ReflectToControl(message, wparam, lparam, result)) {
    return result;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void RegisterTestClass() {
  static const bool registered = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = TestWindowProc;
    c.hInstance = ::GetModuleHandleW(nullptr);
    c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = ::CreateSolidBrush(RGB(0xE0, 0xE0, 0xE0));
    c.lpszClassName = kClass;
    return ::RegisterClassExW(&c) != 0;
  }();
  (void)registered;
}

}  // namespace

// A value of "none" in the environment settles the matter before the probe, so the tests can be
// skipped even where a window could be made.
std::string NoDesktopReason() {
  const char* desktop = std::getenv("ORINDEL_DESKTOP");
  if (desktop != nullptr && std::string(desktop) == "none") {
    return "needs a desktop: Xvfb and openbox (scripts/wine-desktop-run)";
  }
  // Under Wine without a display, and on a service's desktop, no window can be made.
  HWND probe = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  if (probe == nullptr) {
    return "no window can be made here: run under scripts/wine-desktop-run";
  }
  ::DestroyWindow(probe);
  return {};
}

TestWindow::TestWindow(int client_width, int client_height) {
  RegisterTestClass();
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  // AdjustWindowRectEx grows this client rectangle to the outer one, moving left and top below
  // zero, hence the differences in the call that follows. With borders 3 pixels wide, a client
  // width of 120 gives -3 to 123, a window width of 126. The styles here must match those the
  // window is created with.
  RECT outer{0, 0, client_width, client_height};
  ::AdjustWindowRectEx(&outer, style, FALSE, WS_EX_CONTROLPARENT);
  window_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kClass, L"Orindel test", style, 40, 40,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
  ::ShowWindow(window_, SW_SHOW);
  ::SetForegroundWindow(window_);
  Pump(100);
}

TestWindow::~TestWindow() {
  if (window_ != nullptr) {
    ::DestroyWindow(window_);
  }
  Pump(20);
}

void Pump(int milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // The test stands at the end, so even Pump(0) runs the pending messages once.
  do {
    RunPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < until);
}

// The condition is asked before the clock, so `done` is called at least once, and may be called
// many times: it must bear repeating.
bool Eventually(const std::function<bool()>& done, int milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    RunPendingMessages();
    if (done()) {
      return true;
    }
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::uint32_t ScreenPixel(int x, int y) {
  HDC screen = ::GetDC(nullptr);
  // GetPixel gives CLR_INVALID, 0xFFFFFFFF, for a point it cannot read, such as one off the
  // screen.
  const COLORREF c = ::GetPixel(screen, x, y);
  ::ReleaseDC(nullptr, screen);
  return static_cast<std::uint32_t>(c);
}

void MovePointer(int x, int y) {
  ::SetCursorPos(x, y);
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute mouse input runs from 0 to 65535 across the primary screen, whatever its size. On a
  // screen 1920 pixels wide, x = 1919 becomes 1919 * 65535 / 1919 = 65535, the right edge.
  input.mi.dx = static_cast<LONG>(x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1));
  input.mi.dy = static_cast<LONG>(y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &input, sizeof input);
  Pump(50);
}

void Click(int x, int y) {
  MovePointer(x, y);
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  // Both at once: a control that follows a press in a loop of its own (a scroll bar's arrow) only
  // returns on the release, which must already be queued.
  ::SendInput(2, inputs, sizeof(INPUT));
  Pump(100);
}

void PressKey(WORD key, bool shift, bool alt) {
  auto send = [](WORD k, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = k;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof input);
  };
  // Modifiers go down before the key and come up after it, in reverse order, so the key is seen
  // with them held.
  if (shift) {
    send(VK_SHIFT, false);
  }
  if (alt) {
    send(VK_MENU, false);
  }
  send(key, false);
  // The press is handled before the release is sent.
  Pump(30);
  send(key, true);
  if (alt) {
    send(VK_MENU, true);
  }
  if (shift) {
    send(VK_SHIFT, true);
  }
  Pump(50);
}

void TypeText(std::wstring_view text) {
  for (const wchar_t c : text) {
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) {
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = c;
      // With this flag wScan holds a UTF-16 unit instead of a scan code and wVk stays zero, so the
      // keyboard layout need not have the character. One outside the basic plane goes as two
      // units, each with its own press and release.
      input.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
    Pump(10);
  }
  Pump(50);
}

POINT OnScreen(HWND window, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(window, &p);
  return p;
}

}  // namespace orindel::win32::testing
