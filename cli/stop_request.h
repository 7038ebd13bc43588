#pragma once

namespace orindel::cli {

// SIGINT and SIGTERM no longer end the process; they only set a flag that the split polls between
// chunks, so the run stops where it can still remove the files it wrote.
void CatchStopSignals();
bool StopRequested();

// The signal that asked to stop, 0 when none did.
int StopSignal();

}  // namespace orindel::cli
