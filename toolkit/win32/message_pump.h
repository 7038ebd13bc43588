#pragma once

#include <windows.h>

#include <functional>

// The event loop of the window program, and the one-off runs of it that a long operation makes.
// Each message goes through the keyboard navigation a dialog has (Tab and Shift+Tab from control
// to control in the tab order, access keys) for the top-level window it is meant for, so that a
// plain window full of controls behaves as a form does.
namespace orindel::win32 {

void DispatchWithNavigation(MSG& message);

// Dispatches every message already queued, then returns. A WM_QUIT among them is posted again,
// for the loop that waits, and gives false.
bool RunPendingMessages();

// Until WM_QUIT: its exit code.
int RunMessageLoop();

// Dispatches messages, waiting for them, until `done` holds; asked before the first wait and after
// each message. A WM_QUIT met meanwhile does not end it; it is posted again at the end, for the
// loop that waits.
void RunMessagesUntil(const std::function<bool()>& done);

}  // namespace orindel::win32
