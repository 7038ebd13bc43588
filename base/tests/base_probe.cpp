// A small program that the base tests start in a process of its own, for what only a process
// can show: the folder it runs from, the arguments it was given, how its output reaches a file or
// a pipe, and a request to stop.
//
//   base_probe folder             its program folder as UTF-8 bytes, then a line end
//   base_probe arguments ARGS...  each argument after "arguments" as UTF-8 bytes, one a line
//   base_probe lines              two lines of Japanese text, as they reach standard output
//   base_probe terminal           whether standard output and standard error are terminals
//   base_probe stop               "ready", then once a stop is requested its name
//   base_probe send-stop PID EVENT  (Windows) sends a console event to the probe PID, attached
//                                   to its console

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/console.h"
#include "base/program_folder.h"
#include "base/stop_request.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using orindel::StandardStream;

void Say(const std::string& text) {
  (void)orindel::WriteText(StandardStream::kOutput, text);
  std::fflush(stdout);
}

// The UTF-8 bytes themselves, past the system's encoding for files and pipes, so that a name
// reaches the test whole whatever that encoding lacks.
void SayBytes(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

int WaitForStop() {
  orindel::CatchStopRequests();
  SayBytes("ready\n");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!orindel::StopRequested()) {
    if (std::chrono::steady_clock::now() > give_up) {
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  SayBytes(orindel::StopRequestName() + "\n");
  return 0;
}

// A process attached to a console sends its events to a process group there. Wine delivers an
// event only to the group named (none means the sender's own), Windows Ctrl+C to the whole
// console; naming the child's group serves both.
int SendStop([[maybe_unused]] const std::string& id, [[maybe_unused]] const std::string& event) {
#ifdef _WIN32
  const auto process = static_cast<DWORD>(std::stoul(id));
  ::FreeConsole();
  if (::AttachConsole(process) == 0) {
    return 1;
  }
  ::SetConsoleCtrlHandler(nullptr, TRUE);
  return ::GenerateConsoleCtrlEvent(static_cast<DWORD>(std::stoul(event)), process) != 0 ? 0 : 1;
#else
  return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  orindel::PrepareStandardStreams();
  const std::vector<std::string> arguments = orindel::ProgramArguments(argc, argv);
  const std::string command = arguments.size() > 1 ? arguments[1] : "";
  if (command == "folder") {
    SayBytes(orindel::ProgramFolder() + "\n");
  } else if (command == "arguments") {
    for (std::size_t i = 2; i < arguments.size(); ++i) {
      SayBytes(arguments[i] + "\n");
    }
  } else if (command == "lines") {
    Say("分割\n表ソ\n");
  } else if (command == "terminal") {
    SayBytes(std::string(orindel::IsTerminal(StandardStream::kOutput) ? "yes" : "no") + " " +
             (orindel::IsTerminal(StandardStream::kError) ? "yes" : "no") + "\n");
  } else if (command == "stop") {
    return WaitForStop();
  } else if (command == "send-stop" && arguments.size() == 4) {
    return SendStop(arguments[2], arguments[3]);
  } else {
    return 2;
  }
  return 0;
}
