// Orindel.exe: the window.
#include <windows.h>

#include "common_controls.h"
#include "message_pump.h"
#include "resources.h"
#include "system_library.h"
#include "win32_main_window.h"
#include "win32_window_toolkit.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  orindel::KeepLibrariesToTheSystem();
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  orindel::win32::InitCommonControlsEx(&classes);
  orindel::win32::Win32Application app("orindel");
  HICON icon = ::LoadIconW(instance, MAKEINTRESOURCEW(ORINDEL_ICON));
  orindel::ui::Win32MainWindow window(app, nullptr, icon);
  if (!window.behaviour().OnLoad()) {
    return 0;  // another instance runs
  }
  window.Show(show);
  return orindel::win32::RunMessageLoop();
}
