/*
 * Runs a registered function in a second process of the same test program and reports how that
 * process ended. RunChild starts the program's own executable again with a flag that carries the
 * function's name, followed by the arguments. In the new process TestMain finds the flag, looks
 * the name up and returns the function's result as the exit status; without the flag it runs the
 * tests. Parent and child are the same program, so a name registered during static initialization
 * is known to both.
 */
#include "child_process.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string_view>

#include "path_text.h"
#include "skip_policy.h"
#include "utf8.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace orindel::testing {

namespace {

constexpr std::string_view kChildFlag = "--orindel-child=";

// The map is made on the first call: registrations in other source files run during static
// initialization, in an order the language leaves open, and a plain global might not be built yet.
std::map<std::string, ChildMain>& Children() {
  static std::map<std::string, ChildMain> children;
  return children;
}

#ifdef _WIN32
std::wstring Wide(const std::string& text) {
  const std::u16string wide = Utf16FromUtf8(text).value_or(u"?");
  return {wide.begin(), wide.end()};
}

// One argument as the C runtime's parser of a command line reads it back.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are escapes only in front of a quote. One backslash and then a quote gives 1 * 2
    // + 1 = 3 backslashes before the quote, while the one in C:\x stays single.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::wstring SelfPath() {
  std::wstring path(32768, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// The arguments as UTF-8, from the wide command line: those main gets are in the ANSI code page.
std::vector<std::string> Arguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    const std::wstring_view argument(wide[i]);
    arguments.push_back(Utf8FromUtf16(std::u16string(argument.begin(), argument.end())));
  }
  ::LocalFree(wide);
  return arguments;
}
#else
std::vector<std::string> Arguments(int argc, char** argv) {
  return {argv, argv + argc};
}
#endif

}  // namespace

ChildRegistration::ChildRegistration(const char* name, ChildMain main) {
  Children()[name] = main;
}

#ifdef _WIN32
ChildOutcome RunChild(const std::string& name, const std::vector<std::string>& args) {
  const std::wstring self = SelfPath();
  std::wstring command = Quoted(self) + L" " + Quoted(Wide(std::string(kChildFlag) + name));
  for (const std::string& arg : args) {
    command += L" " + Quoted(Wide(arg));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ChildOutcome outcome;
  if (!::CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return outcome;
  }
  outcome.started = true;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // A kill leaves no signal to ask about here, so the status KillSelf ends with marks it.
  outcome.killed = status == 0xDEAD;
  outcome.exit_status = static_cast<int>(status);
  return outcome;
}

void KillSelf() {
  ::TerminateProcess(::GetCurrentProcess(), 0xDEAD);
  std::abort();
}

void ExitNow(int status) {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
  std::abort();
}
#else
ChildOutcome RunChild(const std::string& name, const std::vector<std::string>& args) {
  std::error_code error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  std::vector<std::string> words = {self, std::string(kChildFlag) + name};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // The pointers lead into the strings of words, which must not grow or change before execv has
  // used them.
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  ChildOutcome outcome;
  const pid_t child = ::fork();
  if (child < 0) {
    return outcome;
  }
  if (child == 0) {
    ::execv(self.c_str(), argv.data());
    ::_exit(127);
  }
  outcome.started = true;
  int status = 0;
  // A signal handled by the parent can interrupt the wait with EINTR, which says nothing about the
  // child, so the wait starts again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      // The child's end cannot be known: it counts as a child that never ran, which every
      // caller takes for a failure.
      outcome.started = false;
      return outcome;
    }
  }
  outcome.killed = WIFSIGNALED(status);
  outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

void KillSelf() {
  ::raise(SIGKILL);
  // Keeps the promise of [[noreturn]] should raise come back.
  std::abort();
}

void ExitNow(int status) {
  ::_exit(status);
}
#endif

int TestMain(int argc, char** argv) {
  const std::vector<std::string> arguments = Arguments(argc, argv);
  if (arguments.size() >= 2 && std::string_view(arguments[1]).starts_with(kChildFlag)) {
    const std::string name = arguments[1].substr(kChildFlag.size());
    const auto found = Children().find(name);
    if (found == Children().end()) {
      // An unregistered name gets a status of its own, apart from the 127 of a failed execv.
      return 125;
    }
    return found->second({arguments.begin() + 2, arguments.end()});
  }
  return RunTests(argc, argv);
}

}  // namespace orindel::testing
