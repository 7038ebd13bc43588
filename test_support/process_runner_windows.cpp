#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "base/path_text.h"
#include "base/utf8.h"
#include "test_support/process_runner.h"
#include "test_support/test_support.h"

namespace orindel::testing {

namespace {

std::wstring Wide(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text).value();
  return {wide.begin(), wide.end()};
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) {
    c = static_cast<wchar_t>(std::towupper(c));
  }
  return text;
}

// The test's environment with `variables` added or replaced (Windows' names ignore case), as the
// block CreateProcessW takes: "NAME=value" strings, each ended by a null, and one more at the end.
std::wstring EnvironmentBlock(const std::map<std::string, std::string>& variables) {
  std::map<std::wstring, std::wstring> entries;  // by the upper-cased name
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::wstring text = entry;
    // Entries such as "=C:=C:\\" name the current folder of each drive; they keep their "=".
    const std::size_t equals = text.find(L'=', 1);
    entries[Upper(text.substr(0, equals))] = text;
  }
  ::FreeEnvironmentStringsW(strings);
  for (const auto& [key, value] : variables) {
    entries[Upper(Wide(key))] = Wide(key) + L"=" + Wide(value);
  }
  std::wstring block;
  for (const auto& [key, entry] : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

// Reads a pipe to its end on a thread of its own, so that a child that fills one pipe while the
// test waits on the other cannot block.
class PipeReader {
 public:
  explicit PipeReader(HANDLE pipe)
      : pipe_(pipe), thread_([this] {
          char buffer[65536];
          DWORD got = 0;
          while (::ReadFile(pipe_, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
            const std::lock_guard<std::mutex> lock(mutex_);
            text_.append(buffer, got);
            changed_.notify_all();
          }
          const std::lock_guard<std::mutex> lock(mutex_);
          ended_ = true;
          changed_.notify_all();
        }) {}
  ~PipeReader() {
    if (thread_.joinable()) {
      thread_.join();
    }
    ::CloseHandle(pipe_);
  }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  // The text so far, once it holds `text`, or the pipe has ended, or `end` (if any) has come.
  std::string Until(const std::string& text,
                    const std::optional<std::chrono::steady_clock::time_point>& end) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto done = [&] { return ended_ || text_.find(text) != std::string::npos; };
    if (end) {
      changed_.wait_until(lock, *end, done);
    } else {
      changed_.wait(lock, done);
    }
    return text_;
  }

  std::string Take() {
    if (thread_.joinable()) {
      thread_.join();
    }
    return std::move(text_);
  }

 private:
  HANDLE pipe_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  std::string text_;
  std::thread thread_;
};

void MakePipe(HANDLE& read_end, HANDLE& write_end) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (::CreatePipe(&read_end, &write_end, &inherit, 0) == 0) {
    throw std::runtime_error("CreatePipe failed");
  }
  // Only the child's end is inherited.
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
}

HANDLE NullDevice() {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, 0, nullptr);
}

// The handle a program's standard output or error gets: its pipe's end, the null device, or the
// test's own (inheritable as it is when the test's is).
HANDLE Handle(OutputTo to, HANDLE pipe_end, HANDLE null_device, DWORD own) {
  if (to == OutputTo::kPipe) {
    return pipe_end;
  }
  return to == OutputTo::kInherited ? ::GetStdHandle(own) : null_device;
}

DWORD ConsoleFlags(ConsoleFor console) {
  switch (console) {
    case ConsoleFor::kOwn:
      return CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP;
    case ConsoleFor::kNone:
      return DETACHED_PROCESS;
    case ConsoleFor::kShared:
      return 0;
    case ConsoleFor::kHidden:
      break;
  }
  return CREATE_NO_WINDOW;
}

}  // namespace

struct Process::Handles {
  HANDLE process = nullptr;
  DWORD id = 0;
  std::optional<PipeReader> out;
  std::optional<PipeReader> err;
  bool waited = false;
  ProcessResult result;
};

Process::Process(const std::vector<std::string>& argv, const ProcessOptions& options)
    : argv_(argv), handles_(std::make_unique<Handles>()) {
  std::u16string command = WindowsCommandLine(argv);
  std::wstring environment = EnvironmentBlock(options.variables);
  const std::wstring folder = options.working_folder.native();

  HANDLE out_read = nullptr;
  HANDLE out_write = nullptr;
  HANDLE err_read = nullptr;
  HANDLE err_write = nullptr;
  MakePipe(out_read, out_write);
  MakePipe(err_read, err_write);
  const HANDLE null_device = NullDevice();
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_device;
  startup.hStdOutput = Handle(options.output, out_write, null_device, STD_OUTPUT_HANDLE);
  startup.hStdError = Handle(options.error, err_write, null_device, STD_ERROR_HANDLE);
  const bool own_handles =
      options.output != OutputTo::kInherited || options.error != OutputTo::kInherited;
  if (!own_handles) {
    startup.dwFlags = 0;
  }
  PROCESS_INFORMATION info = {};
  // The program is looked up as a shell would: a bare name ("cmd") on the search path.
  const auto start = [&] {
    return ::CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(command.data()), nullptr, nullptr,
                            own_handles, CREATE_UNICODE_ENVIRONMENT | ConsoleFlags(options.console),
                            environment.data(), folder.empty() ? nullptr : folder.c_str(), &startup,
                            &info);
  };
  BOOL started = start();
  DWORD start_error = ::GetLastError();
  // Wine on a busy machine now and then fails a start with its internal error before the program
  // runs, as it ends some programs while they start (RunProcess): no program can cause it, so
  // the start is tried once more, and the test's output says so.
  if (started == 0 && start_error == ERROR_INTERNAL_ERROR) {
    std::fprintf(stderr,
                 "Process: the system could not start %s (error %lu); starting it once more\n",
                 argv.front().c_str(), start_error);
    started = start();
    start_error = ::GetLastError();
  }
  ::CloseHandle(out_write);
  ::CloseHandle(err_write);
  ::CloseHandle(null_device);
  handles_->out.emplace(out_read);
  handles_->err.emplace(err_read);
  if (started == 0) {
    handles_->waited = true;
    throw std::runtime_error("CreateProcessW failed for " + argv.front() + ": " +
                             std::to_string(start_error));
  }
  ::CloseHandle(info.hThread);
  handles_->process = info.hProcess;
  handles_->id = info.dwProcessId;
}

Process::~Process() {
  if (!handles_->waited) {
    ::TerminateProcess(handles_->process, 1);
    Wait();
  }
}

std::string Process::ReadUntil(const std::string& text, Stream stream,
                               std::chrono::milliseconds bound) {
  PipeReader& reader = stream == Stream::kOutput ? *handles_->out : *handles_->err;
  return reader.Until(text, EndOfWait(bound));
}

bool Process::RequestStop(int request) {
  if (handles_->waited) {
    return false;
  }
  // Sent by a helper of no console of its own that attaches to the child's, so that this
  // process keeps its console: the child's program, as "send-stop PID EVENT".
  ProcessOptions detached;
  detached.console = ConsoleFor::kNone;
  return RunProcessOnce(
             {argv_.front(), "send-stop", std::to_string(handles_->id), std::to_string(request)},
             detached)
             .exit_status == 0;
}

long Process::Id() const {
  return static_cast<long>(handles_->id);
}

ProcessResult Process::Wait() {
  Handles& handles = *handles_;
  if (!handles.waited) {
    handles.result.out = handles.out->Take();
    handles.result.err = handles.err->Take();
    ::WaitForSingleObject(handles.process, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(handles.process, &code);
    ::CloseHandle(handles.process);
    handles.waited = true;
    handles.result.exit_status = static_cast<int>(code);
  }
  return handles.result;
}

std::optional<ProcessResult> Process::WaitFor(std::chrono::milliseconds bound) {
  const DWORD wait = bound == std::chrono::milliseconds::max()
                         ? INFINITE
                         : static_cast<DWORD>(std::clamp<std::int64_t>(bound.count(), 0, 1 << 30));
  if (!handles_->waited && ::WaitForSingleObject(handles_->process, wait) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  return Wait();
}

std::string AsWrittenToAPipe(const std::string& text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = std::max<std::size_t>(Utf8CharacterLength(text.substr(at)), 1);
    const std::string character = text.substr(at, length);
    at += length;
    const std::u16string wide = Utf16FromUtf8(character).value_or(u"");
    char bytes[8];
    BOOL used_default = FALSE;
    const int written = ::WideCharToMultiByte(
        CP_OEMCP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(wide.data()),
        static_cast<int>(wide.size()), bytes, sizeof bytes, nullptr, &used_default);
    if (written > 0 && !used_default) {
      shown += character;
    } else {
      char escape[16];
      std::snprintf(escape, sizeof escape, "<U+%04X>",
                    static_cast<unsigned>(Utf8CodePoint(character)));
      shown += escape;
    }
  }
  return shown;
}

std::string TextFromPipe(const std::string& bytes) {
  if (bytes.empty()) {
    return bytes;
  }
  const int length =
      ::MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        length);
  std::string text = Utf8FromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
  // Each line ends as cmd's do there, in "\r\n"; the tests compare lines.
  std::string lines;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
      lines += text[at];
    }
  }
  return lines;
}

}  // namespace orindel::testing
