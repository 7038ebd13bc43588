#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

// What the Windows tests that show windows share: whether there is a screen, a top-level window
// to put controls in, letting the messages run, and input as a user makes it.
namespace orindel::win32::testing {

// Empty when windows can be shown; otherwise why not, for GTEST_SKIP.
std::string NoDesktopReason();

#define ORINDEL_REQUIRE_DESKTOP()                                                        \
  do {                                                                                   \
    const std::string orindel_no_desktop = ::orindel::win32::testing::NoDesktopReason(); \
    if (!orindel_no_desktop.empty()) {                                                   \
      GTEST_SKIP() << orindel_no_desktop;                                                \
    }                                                                                    \
  } while (false)

// A visible top-level window of the given client size that sends the messages its controls send
// it back to them, as the frame does; destroyed with the object.
class TestWindow {
 public:
  TestWindow(int client_width, int client_height);
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  ~TestWindow();
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Lets the messages run for `milliseconds`.
void Pump(int milliseconds);

// Lets the messages run until `done` holds, up to `milliseconds`.
bool Eventually(const std::function<bool()>& done, int milliseconds = 5000);

// The colour of a screen pixel as 0x00BBGGRR, read from the screen itself.
std::uint32_t ScreenPixel(int x, int y);

// Input through the system's queue, as the mouse and the keyboard make it. The pointer moves to
// the screen point first.
void MovePointer(int x, int y);
void Click(int x, int y);
void PressKey(WORD key, bool shift = false, bool alt = false);
// Each character as the keyboard would type it into the window with the focus.
void TypeText(std::wstring_view text);

// The screen position of a window's client pixel.
POINT OnScreen(HWND window, int x, int y);

}  // namespace orindel::win32::testing
