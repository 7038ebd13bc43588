/*
 * Holds the parts of running a program that are the same on each platform. A run is a Process that
 * is started and waited for, and RunProcess inspects its result to decide whether a Wine start
 * deserves a second try.
 */
#include "test_support/process_runner.h"

#include <cstdio>
#include <string_view>

#include "base/path_text.h"

namespace orindel::testing {

namespace {

bool IsWine(const std::string& program) {
  const std::string name = Utf8FromPath(PathFromUtf8(program).filename());
  return name == "wine" || name == "wine64";
}

// What a Wine program shows when Wine ended it before it ran: no output of its own, at most
// Wine's complaint that its server went away, and status 1 or SIGQUIT.
bool EndedBeforeItRan(const ProcessResult& result) {
  // A process ended by a signal has exit status -1, so the two tests cover separate endings;
  // status 0 without a signal fails both.
  if (!result.out.empty() || (result.exit_status != 1 && result.end_signal != 3)) {
    return false;
  }
  // Empty error output skips the loop and counts as a match. For "wine client error:0\nfoo", the
  // first line passes, start becomes 20, and "foo" gives false.
  std::size_t start = 0;
  while (start < result.err.size()) {
    std::size_t end = result.err.find('\n', start);
    end = end == std::string::npos ? result.err.size() : end;
    if (!std::string_view(result.err)
             .substr(start, end - start)
             .starts_with("wine client error:")) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<std::chrono::steady_clock::time_point> EndOfWait(std::chrono::milliseconds bound) {
  // Adding the largest duration to the current time would overflow, so it stands for no deadline.
  if (bound == std::chrono::milliseconds::max()) {
    return std::nullopt;
  }
  return std::chrono::steady_clock::now() + bound;
}

ProcessResult RunProcessOnce(const std::vector<std::string>& argv, const ProcessOptions& options) {
  return Process(argv, options).Wait();
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessResult result = RunProcessOnce(argv, options);
  if (IsWine(argv.front()) && EndedBeforeItRan(result)) {
    std::fprintf(stderr, "RunProcess: Wine ended %s before it ran (%s); running it once more\n",
                 argv.size() > 1 ? argv[1].c_str() : argv.front().c_str(),
                 result.err.empty() ? "nothing printed" : result.err.c_str());
    // The second result stands, whatever it is.
    result = RunProcessOnce(argv, options);
  }
  return result;
}

}  // namespace orindel::testing
