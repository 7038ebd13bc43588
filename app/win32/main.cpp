// Orindel.exe: the window.
#include <windows.h>

#include <string>

#include "app/win32/resources.h"
#include "base/system_library.h"
#include "toolkit/win32/common_controls.h"
#include "toolkit/win32/message_pump.h"
#include "toolkit/win32/win32_window_toolkit.h"
#include "ui/win32/win32_main_window.h"

namespace {

// What the split is run with. A test build takes a hook from its end-to-end tests: each piece's
// sync waits while the file that ORINDEL_TEST_HOLD_SYNCS names stands, as a slow stick holds it,
// for as long as the test needs it held.
orindel::ui::SplitJobOptions SplitOptions() {
  orindel::ui::SplitJobOptions options;
#ifdef ORINDEL_TEST_HOOKS
  wchar_t held_while[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"ORINDEL_TEST_HOLD_SYNCS", held_while, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    options.before_sync = [file = std::wstring(held_while, length)](int) {
      while (::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
        ::Sleep(20);
      }
    };
  }
#endif
  return options;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  orindel::KeepLibrariesToTheSystem();
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  orindel::win32::InitCommonControlsEx(&classes);
  orindel::win32::Win32Application app("orindel");
  HICON icon = ::LoadIconW(instance, MAKEINTRESOURCEW(ORINDEL_ICON));
  orindel::ui::Win32MainWindow window(app, nullptr, icon, SplitOptions());
  if (!window.behaviour().OnLoad()) {
    return 0;  // another instance runs
  }
  window.Show(show);
  return orindel::win32::RunMessageLoop();
}
