#pragma once

#include <string>

namespace orindel::cli {

// SIGINT, SIGTERM, SIGHUP, SIGPIPE and SIGQUIT no longer end the process; they only set a flag
// that the split and the join poll between steps, so that the run stops where it can still remove
// every file it wrote. SIGXFSZ is ignored, so that a piece larger than the process may write
// fails with EFBIG and a message instead of ending the process half-way.
void CatchStopSignals();
bool StopRequested();

// The signal that asked to stop, 0 when none did.
int StopSignal();

// "SIGINT", "SIGHUP", ...
std::string SignalName(int signal_number);

}  // namespace orindel::cli
