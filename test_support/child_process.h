#pragma once

// Work a test does in a process of its own: a run that is killed, or that ends its process in the
// middle. The test program is started again with the name of a function registered with
// ORINDEL_CHILD_MAIN and the arguments given; the function's return value is the exit status.
// Test programs that use it link orindel_test_main instead of GoogleTest's main.

#include <string>
#include <vector>

namespace orindel::testing {

using ChildMain = int (*)(const std::vector<std::string>& args);

struct ChildRegistration {
  ChildRegistration(const char* name, ChildMain main);
};

#define ORINDEL_CHILD_MAIN(name)                                                \
  int name(const std::vector<std::string>& args);                               \
  const ::orindel::testing::ChildRegistration name##_registration(#name, name); \
  int name(const std::vector<std::string>& args)

struct ChildOutcome {
  bool started = false;
  bool killed = false;  // ended by KillSelf (or a signal)
  int exit_status = -1;
};

// Runs the child function `name` with `args` (UTF-8) in a new process and waits for it.
ChildOutcome RunChild(const std::string& name, const std::vector<std::string>& args);

// The command that runs the child function `name` with `args`, for a test that starts it as a
// Process of its own, to do something else while it runs.
std::vector<std::string> ChildCommand(const std::string& name,
                                      const std::vector<std::string>& args);

// Ends the process at once, with no clean-up of any kind, as SIGKILL or TerminateProcess do.
[[noreturn]] void KillSelf();

// Ends the process at once with `status`, running no destructors and no exit handlers.
[[noreturn]] void ExitNow(int status);

// The test programs' main: runs the child function when asked to, and the tests otherwise.
int TestMain(int argc, char** argv);

}  // namespace orindel::testing
