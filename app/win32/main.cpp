// Orindel.exe: the window.
#include <windows.h>

#include <string>
#include <vector>

#include "app/win32/resources.h"
#include "base/console.h"
#include "base/file_system.h"
#include "base/path_text.h"
#include "base/system_library.h"
#include "toolkit/win32/common_controls.h"
#include "toolkit/win32/message_pump.h"
#include "toolkit/win32/win32_window_toolkit.h"
#include "ui/main_window.h"
#include "ui/split_job.h"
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

// The arguments after the program's name, from the wide command line as the command line program
// takes its own, so that every name arrives, and each as the file system holds it: Explorer
// gives a long path in quotes, at times a short 8.3 one, and a user may type a relative name in
// any case.
std::vector<std::string> StartArguments() {
  std::vector<std::string> arguments = orindel::ProgramArguments(0, nullptr);
  if (!arguments.empty()) {
    arguments.erase(arguments.begin());
  }
  for (std::string& argument : arguments) {
    argument = orindel::Utf8FromPath(orindel::PathAsStored(orindel::PathFromUtf8(argument)));
  }
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  orindel::KeepLibrariesToTheSystem();
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  orindel::win32::InitCommonControlsEx(&classes);
  orindel::win32::Win32Application app("orindel");
  HICON icon = ::LoadIconW(instance, MAKEINTRESOURCEW(ORINDEL_ICON));
  orindel::ui::Win32MainWindow window(app, nullptr, icon);
  window.behaviour().SetSplitOptions(SplitOptions());
  if (!window.behaviour().OnLoad(StartArguments())) {
    return 0;  // another instance runs
  }
  window.Show(show);
  return orindel::win32::RunMessageLoop();
}
