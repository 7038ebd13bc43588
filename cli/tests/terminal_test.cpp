// orindel-split on a terminal: the progress line, and a stop asked for by a signal.

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "process.h"
#include "test_support.h"

namespace orindel::testing {
namespace {

namespace fs = std::filesystem;

struct TerminalResult {
  int exit_status = -1;
  std::string output;  // standard output and standard error, as the terminal showed them
};

// Runs orindel-split with a pseudo-terminal as its standard streams. `watch` sees the output so
// far after each read and may act on the process.
TerminalResult RunOnTerminal(const std::vector<std::string>& args, const fs::path& folder,
                             const std::function<void(pid_t, const std::string&)>& watch = {}) {
  std::vector<std::string> argv = {kSplitterPath};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) {
    pointers.push_back(arg.data());
  }
  pointers.push_back(nullptr);
  const std::string working_folder = folder.string();

  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) {
    ADD_FAILURE() << "forkpty failed";
    return {};
  }
  if (pid == 0) {
    if (::chdir(working_folder.c_str()) != 0) {
      ::_exit(126);
    }
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  TerminalResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // The terminal reports EIO once the last process holding it has ended.
    if (got <= 0) {
      break;
    }
    result.output.append(buffer, static_cast<std::size_t>(got));
    if (watch) {
      watch(pid, result.output);
    }
  }
  ::close(master);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A source of real bytes (a sparse one would copy as holes, in no time), written in blocks so
// that the test does not hold it in memory.
void WriteLargeSource(const fs::path& path, std::size_t mebibytes) {
  const std::string block = PatternBytes(std::size_t{1} << 20, 11);
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < mebibytes; ++i) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  ASSERT_TRUE(out.good());
}

TEST(ProgressTest, ShowsProgressOnATerminalUnlessQuiet) {
  TempDir dir;
  WriteLargeSource(dir / "data.bin", 24);

  const TerminalResult shown = RunOnTerminal({"split", "data.bin", "--parts", "3"}, dir.path());
  EXPECT_EQ(shown.exit_status, 0) << shown.output;
  EXPECT_NE(shown.output.find("piece 1/3"), std::string::npos) << shown.output;
  // The last state drawn is the whole source, on a line that is ended.
  const std::size_t last = shown.output.rfind('\r', shown.output.find_last_not_of("\r\n"));
  ASSERT_NE(last, std::string::npos) << shown.output;
  const std::string final_line = shown.output.substr(last);
  EXPECT_NE(final_line.find("piece 3/3"), std::string::npos) << final_line;
  EXPECT_NE(final_line.find("24.0 MiB / 24.0 MiB"), std::string::npos) << final_line;
  EXPECT_NE(final_line.find("100%"), std::string::npos) << final_line;
  EXPECT_EQ(shown.output.back(), '\n');

  fs::create_directories(dir / "quiet");
  const TerminalResult quiet =
      RunOnTerminal({"split", "data.bin", "--parts", "3", "--to", "quiet", "--quiet"}, dir.path());
  EXPECT_EQ(quiet.exit_status, 0) << quiet.output;
  EXPECT_EQ(quiet.output, "");
  EXPECT_EQ(ListFolder(dir / "quiet"),
            (std::vector<std::string>{"data.bin.bat", "data.bin[01].bun", "data.bin[02].bun",
                                      "data.bin[03].bun"}));
}

// A stop asked for during a piece ends the run at the next chunk with status 1, and what the run
// wrote is gone. The signal goes out once the first progress line shows the run under way; the
// source is large enough that the run is still in its first piece then.
TEST(StopSignalTest, StopsTheRunAndRemovesWhatItWrote) {
  TempDir dir;
  WriteLargeSource(dir / "data.bin", 512);
  for (const int signal_number : {SIGINT, SIGTERM}) {
    const std::string name = signal_number == SIGINT ? "SIGINT" : "SIGTERM";
    SCOPED_TRACE(name);
    fs::create_directories(dir / "out");

    bool sent = false;
    const TerminalResult result =
        RunOnTerminal({"split", "data.bin", "--parts", "2", "--to", "out"}, dir.path(),
                      [&](pid_t pid, const std::string& output) {
                        if (!sent && output.find("piece 1/2") != std::string::npos) {
                          ::kill(pid, signal_number);
                          sent = true;
                        }
                      });

    EXPECT_TRUE(sent);
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find("stopped by " + name), std::string::npos) << result.output;
    EXPECT_TRUE(ListFolder(dir / "out").empty());
    fs::remove_all(dir / "out");
  }
}

}  // namespace
}  // namespace orindel::testing
