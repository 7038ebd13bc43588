#pragma once

#include <string>
#include <string_view>

// Requests from outside that a command-line program stop: a signal on Linux, a console event on
// Windows. Once caught they no longer end the process; they only set a flag that long work polls
// between steps, so that it stops where it can still remove every file it wrote.
namespace orindel {

// On Linux SIGINT, SIGTERM, SIGHUP, SIGPIPE and SIGQUIT; SIGXFSZ is ignored, so that a file
// larger than the process may write fails with EFBIG and a message instead of ending the process
// half-way. On Windows Ctrl+C, Ctrl+Break, the console window closing, logging off and shutting
// down; for the last three Windows ends the process once the handler returns, so the handler
// holds on until the process ends of itself (within the few seconds Windows grants).
void CatchStopRequests();

bool StopRequested();

// What asked to stop, as a message names it after "stopped by ": "SIGINT", "Ctrl+C", "closing
// the console window"; empty while nothing has.
std::string StopRequestName();

// The requests that CatchStopRequests catches, for a help text: "SIGINT, SIGTERM, SIGHUP, SIGPIPE
// or SIGQUIT".
std::string_view StopRequestsShown();

}  // namespace orindel
