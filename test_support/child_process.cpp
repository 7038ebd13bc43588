/*
 * Runs functions of a test program in a fresh process by starting the same executable again.
 * ChildRegistration objects fill a map from names to functions, and RunChild passes the wanted
 * name in the first argument. In the new process TestMain finds that argument, looks the name up
 * in its own copy of the map and returns the function's result as the exit status. Without the
 * argument, TestMain hands over to RunTests.
 */
#include "test_support/child_process.h"

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string_view>

#include "base/path_text.h"
#include "base/utf8.h"
#include "test_support/process_runner.h"
#include "test_support/skip_policy.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace orindel::testing {

namespace {

constexpr std::string_view kChildFlag = "--orindel-child=";

// The map is built on first use because registrations at namespace scope in other source files may
// run before this file's own globals are initialised.
std::map<std::string, ChildMain>& Children() {
  static std::map<std::string, ChildMain> children;
  return children;
}

#ifdef _WIN32
std::string SelfPath() {
  std::wstring path(32768, L'\0');
  // The call returns the number of characters written, without the null, so the resize trims the
  // buffer to the path. On failure it returns 0 and the path is empty.
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return Utf8FromUtf16(std::u16string(path.begin(), path.end()));
}

// The arguments as UTF-8, from the wide command line: those main gets are in the ANSI code page.
std::vector<std::string> Arguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    const std::wstring_view argument(wide[i]);
    arguments.push_back(Utf8FromUtf16(std::u16string(argument.begin(), argument.end())));
  }
  ::LocalFree(wide);
  return arguments;
}

// What KillSelf ends the process with: TerminateProcess gives no signal.
constexpr int kKilledStatus = 0xDEAD;
#else
std::string SelfPath() {
  // With an error code passed in, a link that can't be read gives an empty path instead of an
  // exception.
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

std::vector<std::string> Arguments(int argc, char** argv) {
  return {argv, argv + argc};
}
#endif

}  // namespace

ChildRegistration::ChildRegistration(const char* name, ChildMain main) {
  Children()[name] = main;
}

std::vector<std::string> ChildCommand(const std::string& name,
                                      const std::vector<std::string>& args) {
  // Flag and name form one argument: for a function named Crash, argv[1] is
  // "--orindel-child=Crash", and its own arguments start at argv[2].
  std::vector<std::string> argv = {SelfPath(), std::string(kChildFlag) + name};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

ChildOutcome RunChild(const std::string& name, const std::vector<std::string>& args) {
  const std::vector<std::string> argv = ChildCommand(name, args);
  // The child writes where the test does, and shares its console.
  ProcessOptions options;
  options.output = OutputTo::kInherited;
  options.error = OutputTo::kInherited;
  options.console = ConsoleFor::kShared;
  ChildOutcome outcome;
  try {
    const ProcessResult result = RunProcessOnce(argv, options);
    // Set only after the run has returned, so an exception leaves the outcome at its defaults: not
    // started, status -1.
    outcome.started = true;
#ifdef _WIN32
    outcome.killed = result.exit_status == kKilledStatus;
#else
    outcome.killed = result.end_signal != 0;
#endif
    outcome.exit_status = result.exit_status;
  } catch (const std::runtime_error&) {
    // A child that could not be started counts as one that never ran, which every caller takes
    // for a failure.
  }
  return outcome;
}

#ifdef _WIN32
void KillSelf() {
  ::TerminateProcess(::GetCurrentProcess(), kKilledStatus);
  // Reached only if the call above returns; it keeps the [[noreturn]] promise.
  std::abort();
}

void ExitNow(int status) {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
  std::abort();
}
#else
void KillSelf() {
  ::raise(SIGKILL);
  std::abort();
}

void ExitNow(int status) {
  ::_exit(status);
}
#endif

int TestMain(int argc, char** argv) {
  const std::vector<std::string> arguments = Arguments(argc, argv);
  if (arguments.size() >= 2 && std::string_view(arguments[1]).starts_with(kChildFlag)) {
    const std::string name = arguments[1].substr(kChildFlag.size());
    const auto found = Children().find(name);
    if (found == Children().end()) {
      // An unregistered name gets a status different from the 126 and 127 with which a Linux child
      // reports a failed chdir or exec.
      return 125;
    }
    return found->second({arguments.begin() + 2, arguments.end()});
  }
  return RunTests(argc, argv);
}

}  // namespace orindel::testing
