#pragma once

namespace orindel::qt {

// With ORINDEL_PAINT_TIMES set in the environment, prints to stderr, each time a window is shown,
// the moment its first paint has gone out to the display:
//   orindel: painted <seconds on CLOCK_MONOTONIC> <window title>
// bench/startup_bench.sh times the start and the choosers by these lines. Without the variable
// nothing is installed and no event passes through here.
void ReportFirstPaints();

}  // namespace orindel::qt
