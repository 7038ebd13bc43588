#pragma once

// Starts a program of the tests as a user's shell would, with UTF-8 arguments, and reads what it
// writes to its standard output. Its standard input and standard error are the null device.

#include <filesystem>
#include <string>
#include <vector>

namespace orindel::testing {

class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads until the output so far holds `text`, or ends; the output so far.
  const std::string& ReadUntil(const std::string& text);

  // Asks the child to stop: a signal's number on Linux, a console event on Windows (CTRL_C_EVENT,
  // CTRL_BREAK_EVENT); false when it could not be sent. On Windows a helper sends the event, the
  // child's own program started as "send-stop PID EVENT".
  bool RequestStop(int request);

  // Reads the rest of the output and waits for the child to end; its exit status.
  int Wait();

  const std::string& output() const { return output_; }

 private:
  // `flags`: Windows' process creation flags; nothing on Linux.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               unsigned long flags);
  bool ReadSome();

  std::filesystem::path program_;
  std::string output_;
  struct Handles;
  Handles* handles_;
};

// Runs `program` to its end: the exit status and the output.
struct ChildResult {
  int exit_status = -1;
  std::string output;
};
ChildResult RunChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments);

}  // namespace orindel::testing
