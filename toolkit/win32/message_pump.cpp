#include "toolkit/win32/message_pump.h"

namespace orindel::win32 {

void DispatchWithNavigation(MSG& message) {
  if (message.hwnd != nullptr) {
    HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
    // Not for a window of another thread's dialog, which has its own loop.
    if (root != nullptr && ::IsDialogMessageW(root, &message)) {
      return;
    }
  }
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

bool RunPendingMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    DispatchWithNavigation(message);
  }
  return true;
}

void RunMessagesUntil(const std::function<bool()>& done) {
  bool quit = false;
  int exit_code = 0;
  while (!done()) {
    MSG message;
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) {
      break;  // only for a bad window handle, which is not given here
    }
    if (got == 0) {
      quit = true;
      exit_code = static_cast<int>(message.wParam);
      continue;
    }
    DispatchWithNavigation(message);
  }
  if (quit) {
    ::PostQuitMessage(exit_code);
  }
}

int RunMessageLoop() {
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 on an error; both end the loop.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchWithNavigation(message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace orindel::win32
