// Orindel.exe: the window.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "message_pump.h"
#include "resources.h"
#include "win32_main_window.h"
#include "win32_window_toolkit.h"

// Sets up the common controls, then the main window, and returns the message loop's result as the
// process's exit code.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&classes);
  orindel::win32::Win32Application app("orindel");
  HICON icon = ::LoadIconW(instance, MAKEINTRESOURCEW(ORINDEL_ICON));
  orindel::ui::Win32MainWindow window(app, nullptr, icon);
  // Asked before Show, so that a refused start returns 0 without reaching Show or the message
  // loop.
  if (!window.behaviour().OnLoad()) {
    return 0;  // another instance runs
  }
  window.Show(show);
  return orindel::win32::RunMessageLoop();
}
