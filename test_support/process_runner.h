#pragma once

// Starts a program the way a user's shell would, without a shell in between, and collects what it
// prints: to its end, or while it runs in the background until the test waits for it or ends it.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orindel::testing {

struct ProcessResult {
  int exit_status = -1;  // the exit code, or -1 when a signal ended the process
  int end_signal = 0;    // the signal that ended the process, or 0
  std::string out;
  std::string err;
};

// Where the program's standard output or error goes: a pipe the test reads, the null device, or
// on Linux a device that takes nothing, or nowhere (on Windows, which has neither, the null
// device), or where the test's own goes.
enum class OutputTo { kPipe, kNullDevice, kFullDevice, kClosed, kInherited };

// The console a program gets on Windows (nothing on Linux): a hidden one, one of its own in a
// process group of its own (so that a console event reaches it alone), none, or the test's.
enum class ConsoleFor { kHidden, kOwn, kNone, kShared };

struct ProcessOptions {
  std::filesystem::path working_folder;          // empty: the test's own
  std::map<std::string, std::string> variables;  // added to, or replacing, the test's environment
  OutputTo output = OutputTo::kPipe;
  OutputTo error = OutputTo::kPipe;
  ConsoleFor console = ConsoleFor::kHidden;
};

// A program running beside the test, its standard input the null device. It is looked up as a
// shell would: a bare name ("cmd", "strace") on the search path. One that has not been waited for
// is killed when the test lets it go. On Windows, one whose output and error both go where the
// test's own go is given no handles at all: it has the test's standard streams as its console
// gives them.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const ProcessOptions& options = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  enum class Stream { kOutput, kError };

  // Reads until `stream` (a pipe) so far holds `text`, or ends, or `bound` has passed (a program
  // that hangs fails its test instead of holding it); that stream so far.
  std::string ReadUntil(const std::string& text, Stream stream = Stream::kOutput,
                        std::chrono::milliseconds bound = std::chrono::milliseconds::max());

  // Asks the program to stop: a signal's number on Linux, a console event on Windows
  // (CTRL_C_EVENT, CTRL_BREAK_EVENT) for a program with a console of its own; false when it
  // could not be sent. On Windows a helper sends the event, the program itself started as
  // "send-stop PID EVENT". False for a program already waited for.
  bool RequestStop(int request);

  // The system's id of the process, by which a test finds its windows; once it has been waited
  // for, the id may be another's.
  long Id() const;

  // Reads the rest of the output and waits for the program to end.
  ProcessResult Wait();

  // As Wait, for up to `bound`: nothing when the program has not ended by then.
  std::optional<ProcessResult> WaitFor(std::chrono::milliseconds bound);

 private:
  struct Handles;
  std::vector<std::string> argv_;
  std::unique_ptr<Handles> handles_;
};

// Runs the program once and waits for it. A Wine program that Wine ended before it ran (it
// printed nothing, or only Wine's own "wine client error:" lines, and ended with status 1 or by
// SIGQUIT: its server went away while it started) is run once more, and the test's output says
// so; any other outcome is the first run's.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The end of a wait of `bound` from now; nothing for a bound of milliseconds::max(), no end.
std::optional<std::chrono::steady_clock::time_point> EndOfWait(std::chrono::milliseconds bound);

// The one run, as the system starts it.
ProcessResult RunProcessOnce(const std::vector<std::string>& argv, const ProcessOptions& options);

// What a program wrote to a pipe, as UTF-8: the bytes themselves on Linux; on Windows, where a
// program without a console writes to a pipe in the OEM code page and with "\r\n" line ends as
// cmd's commands do, decoded from that page and with "\n" line ends.
std::string TextFromPipe(const std::string& bytes);

// The UTF-8 `text` as TextFromPipe reads it back after a program wrote it to a pipe: the same on
// Linux; on Windows each character that the OEM code page lacks as "<U+XXXX>".
std::string AsWrittenToAPipe(const std::string& text);

}  // namespace orindel::testing
