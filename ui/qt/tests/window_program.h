#pragma once

// The real window program, started as a user starts it, for the tests that need the whole process.

#include <filesystem>
#include <functional>
#include <string>

namespace orindel::ui {

// What the program did in one run.
struct WindowRun {
  bool painted = false;  // it told that its window's first paint went out
  int exit_status = -1;  // its exit code, or -1 when a signal ended it
  std::string output;    // what it wrote to its error output
};

// Starts `program` offscreen, with `runtime` as its runtime folder (where it finds no other
// instance), waits up to 30 seconds for its window's first paint and then ends it as a session
// ends, with SIGTERM. `started` runs in this process as soon as the program has been started.
WindowRun RunWindowUntilPainted(const std::filesystem::path& program,
                                const std::filesystem::path& runtime,
                                const std::function<void()>& started = {});

}  // namespace orindel::ui
