#pragma once

// base_probe, which the base tests start beside them, and how they start it: with a console of
// its own on Windows (so that a console event can be sent to it alone), its standard output a
// pipe the test reads and its standard error the null device.

#include <filesystem>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "base/program_folder.h"
#include "test_support/process_runner.h"

namespace orindel::testing {

inline std::filesystem::path ProbePath() {
  return PathFromUtf8(ProgramFolder()) / PathFromUtf8(ORINDEL_BASE_PROBE_NAME);
}

inline ProcessOptions ProbeOptions() {
  ProcessOptions options;
  options.error = OutputTo::kNullDevice;
  options.console = ConsoleFor::kOwn;
  return options;
}

// The probe, or a copy of it at `program`, started with `arguments` (UTF-8).
inline std::vector<std::string> ProbeCommand(const std::filesystem::path& program,
                                             const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {Utf8FromPath(program)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// Runs the probe, or a copy of it at `program`, to its end.
inline ProcessResult RunProbe(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments) {
  return RunProcess(ProbeCommand(program, arguments), ProbeOptions());
}

}  // namespace orindel::testing
