/*
 * Starts a child with CreateProcessW and reads its standard output through a pipe. As ReadSome
 * appends to output_, ReadUntil looks there for its text, and Wait reads to the end before it
 * takes the exit code. A stop request goes through a second, short-lived ChildProcess running the
 * same program. The destructor terminates a child still running and closes the handles that
 * remain.
 */
#include <windows.h>

#include <stdexcept>

#include "child_process.h"
#include "path_text.h"
#include "test_support.h"

namespace orindel::testing {
namespace {

// CreatePipe without security attributes makes both ends private to this process; only the end
// passed through here reaches the child.
HANDLE Inheritable(HANDLE handle) {
  ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

}  // namespace

// out is null once the pipe has ended. process stays open after Wait, until the destructor, while
// exited keeps a later Wait from asking again.
struct ChildProcess::Handles {
  HANDLE process = nullptr;
  DWORD id = 0;
  HANDLE out = nullptr;
  bool exited = false;
  int status = -1;
};

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments)
    // A console and a process group of its own, so that a console event can be sent to the child
    // alone.
    : ChildProcess(program, arguments, CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP) {}

// Both kinds of child start here: the tests' own, and the helper of RequestStop, which differs in
// its flags.
ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, unsigned long flags)
    : program_(program), handles_(new Handles) {
  std::vector<std::string> words = {Utf8FromPath(program)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // Windows passes one command line rather than a list, and CreateProcessW may write into it,
  // hence a string that can be changed.
  std::u16string command = WindowsCommandLine(words);

  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (::CreatePipe(&read_end, &write_end, nullptr, 0) == 0) {
    throw std::runtime_error("CreatePipe failed");
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const HANDLE null_device =
      ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_device;
  startup.hStdOutput = Inheritable(write_end);
  startup.hStdError = null_device;
  PROCESS_INFORMATION info = {};
  // Handle inheritance must be on for the three standard handles to arrive. This process then
  // closes its copy of the write end, since ReadFile would otherwise wait forever once the child
  // has ended.
  const BOOL started =
      ::CreateProcessW(program.c_str(), reinterpret_cast<wchar_t*>(command.data()), nullptr,
                       nullptr, TRUE, flags, nullptr, nullptr, &startup, &info);
  ::CloseHandle(write_end);
  ::CloseHandle(null_device);
  if (started == 0) {
    ::CloseHandle(read_end);
    throw std::runtime_error("CreateProcessW failed for " + Utf8FromPath(program));
  }
  ::CloseHandle(info.hThread);
  handles_->process = info.hProcess;
  handles_->id = info.dwProcessId;
  handles_->out = read_end;
}

ChildProcess::~ChildProcess() {
  if (handles_->process != nullptr && !handles_->exited) {
    ::TerminateProcess(handles_->process, 1);
    // Termination is only requested above; Wait holds on until the process is really gone.
    Wait();
  }
  if (handles_->out != nullptr) {
    ::CloseHandle(handles_->out);
  }
  if (handles_->process != nullptr) {
    ::CloseHandle(handles_->process);
  }
  delete handles_;
}

bool ChildProcess::ReadSome() {
  if (handles_->out == nullptr) {
    return false;
  }
  char buffer[4096];
  DWORD got = 0;
  // When the last writer closes its end, ReadFile fails with a broken pipe, so failure here is the
  // usual end of the output.
  if (::ReadFile(handles_->out, buffer, sizeof buffer, &got, nullptr) == 0 || got == 0) {
    ::CloseHandle(handles_->out);
    handles_->out = nullptr;
    return false;
  }
  output_.append(buffer, got);
  return true;
}

const std::string& ChildProcess::ReadUntil(const std::string& text) {
  while (output_.find(text) == std::string::npos && ReadSome()) {
  }
  return output_;
}

// The process id also names the child's group, because the child was created as the root of a new
// one. For child 4120, CTRL_C_EVENT becomes "send-stop 4120 0".
bool ChildProcess::RequestStop(int request) {
  // Sent by a helper of no console of its own that attaches to the child's, so that this
  // process keeps its console: the child's program, as "send-stop PID EVENT".
  ChildProcess sender(program_,
                      {"send-stop", std::to_string(handles_->id), std::to_string(request)},
                      DETACHED_PROCESS);
  return sender.Wait() == 0;
}

int ChildProcess::Wait() {
  // Waiting for the process before emptying the pipe could hang, with the child stuck in a write.
  while (ReadSome()) {
  }
  if (!handles_->exited) {
    ::WaitForSingleObject(handles_->process, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(handles_->process, &code);
    handles_->exited = true;
    // Codes above the int range turn negative: 0xC0000005, an access violation, reads as
    // -1073741819.
    handles_->status = static_cast<int>(code);
  }
  return handles_->status;
}

}  // namespace orindel::testing
