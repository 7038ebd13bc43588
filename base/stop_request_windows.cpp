#include <windows.h>

#include <atomic>

#include "base/stop_request.h"

namespace orindel {
namespace {

// The console event that asked to stop, plus one, so that Ctrl+C (event 0) differs from none.
std::atomic<DWORD> g_stop_event{0};

// Windows calls this on a thread of its own.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_stop_event = event + 1;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_stop_event = event + 1;
      // Returning would let Windows end the process at once, before the work has removed what
      // it wrote; the process's own exit ends this thread.
      ::Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void CatchStopRequests() {
  // A process started in a group of its own comes with Ctrl+C ignored; like a signal that a
  // parent ignored on Linux, it is caught all the same.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool StopRequested() {
  return g_stop_event != 0;
}

std::string StopRequestName() {
  switch (g_stop_event.load()) {
    case 0:
      return {};
    case CTRL_C_EVENT + 1:
      return "Ctrl+C";
    case CTRL_BREAK_EVENT + 1:
      return "Ctrl+Break";
    case CTRL_CLOSE_EVENT + 1:
      return "closing the console window";
    case CTRL_LOGOFF_EVENT + 1:
      return "logging off";
    case CTRL_SHUTDOWN_EVENT + 1:
      return "shutting down";
    default:
      return "console event " + std::to_string(g_stop_event.load() - 1);
  }
}

std::string_view StopRequestsShown() {
  return "Ctrl+C, Ctrl+Break, closing the console window, logging off or shutting down";
}

}  // namespace orindel
