/*
 * Forks a child whose standard output comes back through a pipe. ReadSome moves what the pipe
 * holds into output_; ReadUntil repeats it until a text appears, and Wait until the pipe ends,
 * before it collects the exit status. The destructor kills and reaps a child that nobody has
 * waited for.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "child_process.h"

namespace orindel::testing {

// out is -1 once the pipe has ended, and exited is set once the child is reaped, so calling Wait
// again returns the stored status.
struct ChildProcess::Handles {
  pid_t pid = -1;
  int out = -1;
  bool exited = false;
  int status = -1;
};

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments)
    : ChildProcess(program, arguments, 0) {}

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, unsigned long /*flags*/)
    : program_(program), handles_(new Handles) {
  // These strings own the bytes that pointers refers to, so they must stay unchanged until execv;
  // the null at the end is how execv finds the last argument.
  std::vector<std::string> argv = {program.native()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) {
    pointers.push_back(arg.data());
  }
  pointers.push_back(nullptr);
  int out_pipe[2];
  // Close-on-exec drops both pipe ends in the new program, while the copy dup2 makes as standard
  // output stays open. The parent closes its own write end after the fork, or its reads would
  // never see the end.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  handles_->pid = ::fork();
  if (handles_->pid < 0) {
    throw std::runtime_error("fork failed");
  }
  // In the child. A failed execv shows as exit status 127, and _exit leaves the stdio buffers
  // copied from the parent unflushed.
  if (handles_->pid == 0) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  handles_->out = out_pipe[0];
}

ChildProcess::~ChildProcess() {
  if (handles_->pid > 0 && !handles_->exited) {
    ::kill(handles_->pid, SIGKILL);
    Wait();
  }
  if (handles_->out >= 0) {
    ::close(handles_->out);
  }
  delete handles_;
}

bool ChildProcess::ReadSome() {
  if (handles_->out < 0) {
    return false;
  }
  char buffer[4096];
  ssize_t got = 0;
  do {
    got = ::read(handles_->out, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    ::close(handles_->out);
    handles_->out = -1;
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

const std::string& ChildProcess::ReadUntil(const std::string& text) {
  while (output_.find(text) == std::string::npos && ReadSome()) {
  }
  return output_;
}

bool ChildProcess::RequestStop(int request) {
  return ::kill(handles_->pid, request) == 0;
}

int ChildProcess::Wait() {
  // Output is drained first: a child blocked on a full pipe would never exit.
  while (ReadSome()) {
  }
  if (!handles_->exited) {
    int status = 0;
    while (::waitpid(handles_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    handles_->exited = true;
    // An exit with 2 gives 2; a child ended by a signal gives -1.
    handles_->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return handles_->status;
}

}  // namespace orindel::testing
