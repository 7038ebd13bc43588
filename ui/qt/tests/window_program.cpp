#include "window_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

extern char** environ;

namespace orindel::ui {

WindowRun RunWindowUntilPainted(const std::filesystem::path& program,
                                const std::filesystem::path& runtime,
                                const std::function<void()>& started) {
  WindowRun run;
  // Offscreen, in a runtime folder of the test's own, and telling when its window is painted.
  const std::vector<std::string> own = {"QT_QPA_PLATFORM=offscreen", "ORINDEL_PAINT_TIMES=1",
                                        "XDG_RUNTIME_DIR=" + runtime.string()};
  std::vector<std::string> env = own;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string variable(*e);
    if (std::none_of(own.begin(), own.end(), [&](const std::string& o) {
          return variable.starts_with(o.substr(0, o.find('=') + 1));
        })) {
      env.push_back(variable);
    }
  }
  std::vector<char*> envp;
  for (std::string& e : env) {
    envp.push_back(e.data());
  }
  envp.push_back(nullptr);
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) {
    run.output = "no pipe for the program's error output";
    return run;
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(err[1]);
  if (started) {
    started();
  }
  if (spawned != 0) {
    ::close(err[0]);
    run.output = "the program could not be started";
    return run;
  }

  // Its error output, as far as `enough` says or to its end; bounded, so that a program that
  // hangs fails the test instead of holding it.
  bool at_end = false;
  const auto read_until = [&](auto enough) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!enough() && !at_end && std::chrono::steady_clock::now() < until) {
      pollfd ready{err[0], POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) {
        continue;
      }
      char buffer[512];
      const ssize_t got = ::read(err[0], buffer, sizeof buffer);
      at_end = got <= 0;
      if (got > 0) {
        run.output.append(buffer, static_cast<std::size_t>(got));
      }
    }
  };
  read_until([&] { return run.output.find("orindel: painted") != std::string::npos; });
  run.painted = run.output.find("orindel: painted") != std::string::npos;
  ::kill(pid, SIGTERM);
  read_until([] { return false; });
  if (!at_end) {
    ::kill(pid, SIGKILL);
  }
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace orindel::ui
