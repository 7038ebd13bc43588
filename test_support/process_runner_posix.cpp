#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "test_support/process_runner.h"

extern char** environ;

namespace orindel::testing {

namespace {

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
    entries.push_back(key);
    entries.back() += '=';
    entries.back() += value;
  }
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, between fork and exec: `stream` as `to` says, `pipe_end` being its pipe's.
void Direct(int stream, OutputTo to, int pipe_end) {
  if (to == OutputTo::kInherited) {
    return;
  }
  if (to == OutputTo::kPipe) {
    ::dup2(pipe_end, stream);
  } else if (to == OutputTo::kClosed) {
    ::close(stream);
  } else {
    const int device = ::open(to == OutputTo::kFullDevice ? "/dev/full" : "/dev/null", O_WRONLY);
    ::dup2(device, stream);
    ::close(device);
  }
}

// What poll takes for a wait until `end`: milliseconds, or -1 for no end.
int PollTimeout(const std::optional<std::chrono::steady_clock::time_point>& end) {
  if (!end) {
    return -1;
  }
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*end - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30));
}

bool Passed(const std::optional<std::chrono::steady_clock::time_point>& end) {
  return end && std::chrono::steady_clock::now() >= *end;
}

}  // namespace

struct Process::Handles {
  pid_t pid = -1;
  // The standard output's pipe, the standard error's, and the program's end (a pidfd).
  pollfd fds[3] = {{-1, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
  bool exited = false;
  bool waited = false;
  ProcessResult result;

  // Waits up to `timeout` milliseconds (-1: for as long as it takes) for output or the program's
  // end and reads what came; false once both pipes are done.
  bool ReadSome(int timeout) {
    if (fds[0].fd < 0 && fds[1].fd < 0) {
      return false;
    }
    if (!exited && ::poll(fds, fds[2].fd >= 0 ? 3 : 2, timeout) < 0) {
      if (errno == EINTR) {
        return true;
      }
      exited = true;
    }
    exited = exited || (fds[2].fd >= 0 && fds[2].revents != 0);
    std::string* sinks[2] = {&result.out, &result.err};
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
        fds[i].fd = -1;
      }
    }
    return true;
  }
};

Process::Process(const std::vector<std::string>& argv, const ProcessOptions& options)
    : argv_(argv), handles_(std::make_unique<Handles>()) {
  // Everything the child needs is made before fork, so that it only calls what is safe there.
  std::vector<std::string> args = argv;
  std::vector<std::string> environment = Environment(options.variables);
  std::vector<char*> arg_pointers = Pointers(args);
  std::vector<char*> environment_pointers = Pointers(environment);
  const std::string folder = options.working_folder.string();
  const OutputTo output = options.output;
  const OutputTo error = options.error;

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
    Direct(STDOUT_FILENO, output, out_pipe[1]);
    Direct(STDERR_FILENO, error, err_pipe[1]);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
      ::_exit(126);
    }
    ::execvpe(arg_pointers[0], arg_pointers.data(), environment_pointers.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  Handles& handles = *handles_;
  handles.pid = pid;
  // The output ends when the program does: a helper it leaves running (Wine's server stays a few
  // seconds after its last client) may hold the pipes much longer.
  handles.fds[2].fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  for (int i = 0; i < 2; ++i) {
    handles.fds[i].fd = i == 0 ? out_pipe[0] : err_pipe[0];
    ::fcntl(handles.fds[i].fd, F_SETFL, O_NONBLOCK);
  }
}

Process::~Process() {
  if (!handles_->waited) {
    ::kill(handles_->pid, SIGKILL);
    Wait();
  }
}

std::string Process::ReadUntil(const std::string& text, Stream stream,
                               std::chrono::milliseconds bound) {
  const auto end = EndOfWait(bound);
  const std::string& sink = stream == Stream::kOutput ? handles_->result.out : handles_->result.err;
  while (sink.find(text) == std::string::npos && !Passed(end) &&
         handles_->ReadSome(PollTimeout(end))) {
  }
  return sink;
}

bool Process::RequestStop(int request) {
  // Once waited for, its process id may be another's.
  if (handles_->waited) {
    return false;
  }
  return ::kill(handles_->pid, request) == 0;
}

long Process::Id() const {
  return handles_->pid;
}

ProcessResult Process::Wait() {
  Handles& handles = *handles_;
  if (!handles.waited) {
    while (handles.ReadSome(-1)) {
    }
    if (handles.fds[2].fd >= 0) {
      ::close(handles.fds[2].fd);
    }
    int status = 0;
    while (::waitpid(handles.pid, &status, 0) < 0 && errno == EINTR) {
    }
    handles.waited = true;
    handles.result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    handles.result.end_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return handles.result;
}

std::optional<ProcessResult> Process::WaitFor(std::chrono::milliseconds bound) {
  const auto end = EndOfWait(bound);
  Handles& handles = *handles_;
  // Without a pidfd the end cannot be waited for in a bound: the wait is Wait's.
  while (!handles.waited && !handles.exited && handles.fds[2].fd >= 0 && !Passed(end)) {
    if (!handles.ReadSome(PollTimeout(end))) {
      // The pipes are done before the program: its end alone is waited for.
      pollfd ended = handles.fds[2];
      handles.exited = ::poll(&ended, 1, PollTimeout(end)) > 0;
    }
  }
  if (!handles.waited && !handles.exited && handles.fds[2].fd >= 0) {
    return std::nullopt;
  }
  return Wait();
}

std::string TextFromPipe(const std::string& bytes) {
  return bytes;
}

std::string AsWrittenToAPipe(const std::string& text) {
  return text;
}

}  // namespace orindel::testing
