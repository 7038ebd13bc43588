#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <map>
#include <stdexcept>
#include <thread>

#include "path_text.h"
#include "process.h"
#include "test_support.h"
#include "utf8.h"

namespace orindel::testing {

namespace {

// Throws when `text` has no UTF-16 form. wchar_t has 16 bits on Windows, so the units carry over
// one for one.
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
  // An inherited "Path" and a given "PATH" share one key, so the later one replaces the whole
  // entry, spelling included. The map also leaves the block sorted by name.
  std::map<std::wstring, std::wstring> entries;  // by the upper-cased name
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::wstring text = entry;
    // Entries such as "=C:=C:\\" name the current folder of each drive; they keep their "=".
    const std::size_t equals = text.find(L'=', 1);
    // For "=C:=C:\\" the search from 1 finds the second "=", giving the key "=C:"; a search from 0
    // would give all drives the same empty key.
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
          // ReadFile fails once the last write handle is closed, which is the normal end of this
          // loop.
          while (::ReadFile(pipe_, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
            text_.append(buffer, got);
          }
        }) {}
  // Joins here when Take was not called, as when the program failed to start; the handle is closed
  // only after the thread has stopped using it.
  ~PipeReader() {
    if (thread_.joinable()) {
      thread_.join();
    }
    ::CloseHandle(pipe_);
  }
  // The thread holds `this`, so the object must stay where it was built.
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  // Call once: the join makes text_ complete before it is moved out, and a second join would
  // throw.
  std::string Take() {
    thread_.join();
    return std::move(text_);
  }

 private:
  HANDLE pipe_;
  std::string text_;
  // Declared last so that it starts after pipe_ and text_, which it uses, are initialized.
  std::thread thread_;
};

void MakePipe(HANDLE& read_end, HANDLE& write_end) {
  // CreatePipe applies these attributes to both ends, so the read end starts out inheritable too.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (::CreatePipe(&read_end, &write_end, &inherit, 0) == 0) {
    throw std::runtime_error("CreatePipe failed");
  }
  // Only the child's end is inherited.
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

ProcessResult RunProcessOnce(const std::vector<std::string>& argv, const ProcessOptions& options) {
  // Not const, because CreateProcessW may write into the command line it is given.
  std::u16string command = WindowsCommandLine(argv);
  std::wstring environment = EnvironmentBlock(options.variables);
  const std::wstring folder = options.working_folder.native();

  HANDLE out_read = nullptr;
  HANDLE out_write = nullptr;
  HANDLE err_read = nullptr;
  HANDLE err_write = nullptr;
  MakePipe(out_read, out_write);
  MakePipe(err_read, err_write);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const HANDLE null_device = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_device;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION info = {};
  // The program is looked up as a shell would: a bare name ("cmd") on the search path.
  const BOOL started =
      ::CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(command.data()), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                       folder.empty() ? nullptr : folder.c_str(), &startup, &info);
  // Saved before the CloseHandle calls, which may overwrite the last error.
  const DWORD start_error = ::GetLastError();
  ::CloseHandle(out_write);
  ::CloseHandle(err_write);
  ::CloseHandle(null_device);
  PipeReader out(out_read);
  PipeReader err(err_read);
  // Thrown after the readers exist, so their destructors close the read ends; with no writer left,
  // their threads end at once.
  if (started == 0) {
    throw std::runtime_error("CreateProcessW failed for " + argv.front() + ": " +
                             std::to_string(start_error));
  }
  ::CloseHandle(info.hThread);
  ProcessResult result;
  // Waits until the pipe has no writer; meanwhile the other reader keeps emptying err.
  result.out = out.Take();
  result.err = err.Take();
  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(info.hProcess, &code);
  ::CloseHandle(info.hProcess);
  // Codes above INT_MAX turn negative: 0xC0000005 becomes -1073741819. end_signal stays 0.
  result.exit_status = static_cast<int>(code);
  return result;
}

std::string AsWrittenToAPipe(const std::string& text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    // At least one byte is taken, so the loop moves on even when the length comes back as 0.
    const std::size_t length = std::max<std::size_t>(Utf8CharacterLength(text.substr(at)), 1);
    const std::string character = text.substr(at, length);
    at += length;
    const std::u16string wide = Utf16FromUtf8(character).value_or(u"");
    char bytes[8];
    BOOL used_default = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a lookalike could stand in for a missing character and
    // used_default would stay false. In code page 437, "é" is kept and "€" becomes "<U+20AC>".
    const int written = ::WideCharToMultiByte(
        CP_OEMCP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(wide.data()),
        static_cast<int>(wide.size()), bytes, sizeof bytes, nullptr, &used_default);
    if (written > 0 && !used_default) {
      shown += character;
    } else {
      // The longest form, "<U+10FFFF>", takes 11 bytes with its null.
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
