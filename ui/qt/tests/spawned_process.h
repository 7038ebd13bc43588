#pragma once

// Programs a desktop test starts beside itself (an X server, a bus, the window), and their ends.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orindel::ui::testing {

// Starts a program with extra environment variables; its process id, or -1.
inline pid_t Start(const std::vector<std::string>& argv,
                   const std::vector<std::string>& extra_env) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    env.emplace_back(*e);
  }
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> args, envp;
  for (const auto& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  for (const auto& e : env) {
    envp.push_back(const_cast<char*>(e.c_str()));
  }
  args.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = -1;
  return ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) == 0 ? pid : -1;
}

// Waits for a process to end, up to `seconds`; its exit status, or nothing when it did not end.
inline std::optional<int> WaitFor(pid_t pid, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

// Ends a process as a session ends it, and for good when it does not go within five seconds.
inline void End(pid_t pid) {
  if (pid > 0) {
    ::kill(pid, SIGTERM);
    if (!WaitFor(pid, 5)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
}

}  // namespace orindel::ui::testing
