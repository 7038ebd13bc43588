// orindel-split on a terminal: the progress line, and a stop asked for by a signal.

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/tests/process.h"
#include "test_support/test_support.h"

extern char** environ;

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
  std::vector<std::string> argv = {SplitterPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) {
    pointers.push_back(arg.data());
  }
  pointers.push_back(nullptr);
  const std::string working_folder = folder.string();
  // The progress line in English, whatever the language of the tests' user.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).substr(0, 7) != "LC_ALL=") {
      environment.emplace_back(*entry);
    }
  }
  environment.emplace_back("LC_ALL=C");
  std::vector<char*> environment_pointers;
  for (std::string& entry : environment) {
    environment_pointers.push_back(entry.data());
  }
  environment_pointers.push_back(nullptr);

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
    ::execve(pointers[0], pointers.data(), environment_pointers.data());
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

// Runs `attempt` until it says it saw what it was after. A test that acts on a process as soon as
// its output says it is under way can still find it finished on a loaded machine; that try shows
// nothing, and is made again, instead of waiting for some time and hoping.
bool UntilConclusive(const std::function<bool()>& attempt) {
  for (int tries = 0; tries < 5; ++tries) {
    if (attempt()) {
      return true;
    }
  }
  return false;
}

// A stop asked for during a piece ends the run at the next chunk with status 1, and every file
// the run wrote is gone: the same for each signal that asks a program to stop. The signal goes
// out once the first progress line shows the run under way.
TEST(StopSignalTest, EverySignalThatStopsTheRunRemovesWhatItWrote) {
  TempDir dir;
  WriteLargeSource(dir / "data.bin", 512);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) {
    const std::string name = "SIG" + std::string(::sigabbrev_np(signal_number));
    SCOPED_TRACE(name);
    const bool stopped = UntilConclusive([&] {
      fs::remove_all(dir / "out");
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
      if (result.exit_status == 0) {
        return false;  // done before the signal came
      }
      EXPECT_EQ(result.exit_status, 1) << result.output;
      // The signal may come before the first piece is made or while it is written; either way
      // the message tells which, and the folder is empty.
      const bool removed =
          result.output.find("stopped by " + name +
                             "; the files written by this run were removed") != std::string::npos;
      const bool none =
          result.output.find("stopped by " + name + "; nothing was written") != std::string::npos;
      EXPECT_TRUE(removed || none) << result.output;
      EXPECT_TRUE(ListFolder(dir / "out").empty());
      return true;
    });
    EXPECT_TRUE(stopped) << "every run ended before the signal came";
  }
}

// A second split of the same name into the same folder, started while the first runs, is
// refused at once and leaves the first to finish: no mixed set of pieces.
TEST(ConcurrentSplitTest, ASecondRunOfTheNameIsRefusedWhileTheFirstGoesOn) {
  TempDir dir;
  WriteLargeSource(dir / "data.bin", 256);
  ProcessOptions here;
  here.working_folder = dir.path();
  const bool refused = UntilConclusive([&] {
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    std::optional<ProcessResult> second;
    const TerminalResult first = RunOnTerminal(
        {"split", "data.bin", "--parts", "3", "--to", "out"}, dir.path(),
        [&](pid_t, const std::string& output) {
          if (!second && output.find("piece 1/3") != std::string::npos) {
            second = RunSplitter({"split", "data.bin", "--parts", "5", "--to", "out"}, here);
          }
        });
    EXPECT_TRUE(second);
    EXPECT_EQ(first.exit_status, 0) << first.output;
    if (!second || second->exit_status == 0) {
      return false;  // the first was done before the second started
    }
    EXPECT_EQ(second->exit_status, 1) << second->err;
    EXPECT_NE(second->err.find("another split of 'data.bin' into the folder 'out' is under way"),
              std::string::npos)
        << second->err;
    EXPECT_EQ(ListFolder(dir / "out"),
              (std::vector<std::string>{"data.bin.bat", "data.bin[01].bun", "data.bin[02].bun",
                                        "data.bin[03].bun"}));
    return true;
  });
  EXPECT_TRUE(refused) << "every first run ended before the second started";
}

}  // namespace
}  // namespace orindel::testing
