#include "ui/qt/tests/window_program.h"

#include <signal.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support/process_runner.h"

namespace orindel::ui {

WindowRun RunWindowUntilPainted(const std::filesystem::path& program,
                                const std::filesystem::path& runtime,
                                const std::function<void()>& started) {
  using orindel::testing::Process;
  WindowRun run;
  // Offscreen, in a runtime folder of the test's own, and telling when its window is painted.
  orindel::testing::ProcessOptions options;
  options.variables = {{"QT_QPA_PLATFORM", "offscreen"},
                       {"ORINDEL_PAINT_TIMES", "1"},
                       {"XDG_RUNTIME_DIR", runtime.string()}};
  options.output = orindel::testing::OutputTo::kInherited;
  std::optional<Process> window;
  try {
    window.emplace(std::vector<std::string>{program.string()}, options);
  } catch (const std::runtime_error&) {
  }
  if (started) {
    started();
  }
  if (!window) {
    run.output = "the program could not be started";
    return run;
  }

  // Its error output, as far as its first paint; bounded, so that a program that hangs fails the
  // test instead of holding it. Then it is ended as a session ends it, and for good when it does
  // not go within as long.
  constexpr std::chrono::seconds kBound(30);
  run.output = window->ReadUntil("orindel: painted", Process::Stream::kError, kBound);
  run.painted = run.output.find("orindel: painted") != std::string::npos;
  window->RequestStop(SIGTERM);
  std::optional<orindel::testing::ProcessResult> ended = window->WaitFor(kBound);
  if (!ended) {
    window->RequestStop(SIGKILL);
    ended = window->Wait();
  }
  run.output = ended->err;
  run.exit_status = ended->exit_status;
  return run;
}

}  // namespace orindel::ui
