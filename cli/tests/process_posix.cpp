/*
 * Runs a child process and collects what it writes to its pipes, with its exit status or the
 * signal that ended it. RunProcessOnce prepares the arguments and environment, then forks; the
 * child sets up its streams and folder before exec, while the parent drains both pipes together
 * and reaps the child last. The two text conversions at the end return their input unchanged.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "process.h"

extern char** environ;

namespace orindel::testing {

namespace {

// Inherited entries whose name is overridden are left out first, so PATH=/bin with PATH set to /x
// yields only PATH=/x.
std::vector<std::string> Environment(const std::map<std::string, std::string>& variables) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string key = text.substr(0, text.find('='));
    if (variables.find(key) == variables.end()) {
      entries.push_back(text);
    }
  }
  for (const auto& [key, value] : variables) {
    entries.push_back(key + "=" + value);
  }
  return entries;
}

// The pointers lead into the strings themselves, so `texts` must outlive them and stay unchanged;
// exec finds the end of the array by the null.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProcessResult RunProcessOnce(const std::vector<std::string>& argv, const ProcessOptions& options) {
  // Everything the child needs is made before fork, so that it only calls what is safe there.
  std::vector<std::string> args = argv;
  std::vector<std::string> environment = Environment(options.variables);
  std::vector<char*> arg_pointers = Pointers(args);
  std::vector<char*> environment_pointers = Pointers(environment);
  const std::string folder = options.working_folder.string();
  const OutputTo output = options.output;

  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) {
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    ::close(null_fd);
    if (output == OutputTo::kPipe) {
      ::dup2(out_pipe[1], STDOUT_FILENO);
    } else if (output == OutputTo::kFullDevice) {
      // Writes to /dev/full fail with ENOSPC, as on a full disk.
      const int full_fd = ::open("/dev/full", O_WRONLY);
      ::dup2(full_fd, STDOUT_FILENO);
      ::close(full_fd);
    } else {
      ::close(STDOUT_FILENO);
    }
    ::dup2(err_pipe[1], STDERR_FILENO);
    // A failed chdir reaches the parent as exit status 126, a failed exec as 127.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
      ::_exit(126);
    }
    ::execvpe(arg_pointers[0], arg_pointers.data(), environment_pointers.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  // The output ends when the program does: a helper it leaves running (Wine's server stays a few
  // seconds after its last client) may hold the pipes much longer.
  const int exit_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  ::fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
  ::fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);

  ProcessResult result;
  pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {exit_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  bool exited = false;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // Without a pidfd only the pipes are polled, and the loop then lasts until all holders of
    // their write ends have closed them. Once the exit is seen, poll is skipped and the
    // non-blocking reads empty what is left.
    if (!exited && ::poll(fds, exit_fd >= 0 ? 3 : 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    exited = exited || (exit_fd >= 0 && fds[2].revents != 0);
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents == 0 && !exited)) {
        continue;
      }
      char buffer[65536];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN) || exited) {
        // Once the program has ended, an empty pipe is the end of its output.
        ::close(fds[i].fd);
        // poll ignores a negative descriptor, and the loop ends once both pipes are at -1.
        fds[i].fd = -1;
      }
    }
  }
  if (exit_fd >= 0) {
    ::close(exit_fd);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with code 3 gives status 3 and signal 0; death by signal 9 gives -1 and 9.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.end_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

std::string TextFromPipe(const std::string& bytes) {
  return bytes;
}

std::string AsWrittenToAPipe(const std::string& text) {
  return text;
}

}  // namespace orindel::testing
