#pragma once

// Starts a program the way a user's shell would, without a shell in between, and collects what it
// prints.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orindel::testing {

struct ProcessResult {
  int exit_status = -1;  // the exit code, or -1 when a signal ended the process
  int end_signal = 0;    // the signal that ended the process, or 0
  std::string out;
  std::string err;
};

// Where the program's standard output goes: a pipe the test reads, or (on Linux) a device that
// takes nothing, or nowhere.
enum class OutputTo { kPipe, kFullDevice, kClosed };

struct ProcessOptions {
  std::filesystem::path working_folder;          // empty: the test's own
  std::map<std::string, std::string> variables;  // added to, or replacing, the test's environment
  OutputTo output = OutputTo::kPipe;
};

// Runs the program once and waits for it. A Wine program that Wine ended before it ran (it
// printed nothing, or only Wine's own "wine client error:" lines, and ended with status 1 or by
// SIGQUIT: its server went away while it started) is run once more, and the test's output says
// so; any other outcome is the first run's.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The one run, as the system starts it.
ProcessResult RunProcessOnce(const std::vector<std::string>& argv, const ProcessOptions& options);

// What a program wrote to a pipe, as UTF-8: the bytes themselves on Linux; on Windows, where a
// program without a console writes to a pipe in the OEM code page and with "\r\n" line ends as
// cmd's commands do, decoded from that page and with "\n" line ends.
std::string TextFromPipe(const std::string& bytes);

// The UTF-8 `text` as TextFromPipe reads it back after a program wrote it to a pipe: the same on
// Linux; on Windows each character that the OEM code page lacks as "<U+XXXX>".
std::string AsWrittenToAPipe(const std::string& text);

// orindel-split, as built next to the tests, with `args`; its output as TextFromPipe reads it.
ProcessResult RunSplitter(const std::vector<std::string>& args, const ProcessOptions& options = {});

// The orindel-split built beside the tests (one folder up from them), as UTF-8.
std::string SplitterPath();

}  // namespace orindel::testing
