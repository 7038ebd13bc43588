/*
 * Builds the real files, links, mounts and process settings that tests work on, and undoes the
 * scoped ones in destructors. ScratchMount sits on a TempDir, and the mask, environment and
 * current-folder objects save the old state when made, so nested ones must end in reverse order.
 * Failures reach a test in three ways: the file helpers throw, OpenNew and Sha256Of fail the
 * running test, and the calls that need root or a Linux feature return a value to check. Mounts,
 * seccomp and running as another user have Windows versions that only report that they did not
 * work.
 */
#include "test_support/test_support.h"

#ifdef _WIN32
#include <io.h>
#include <stdlib.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "base/file_system.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "test_support/process_runner.h"

namespace orindel::testing {

namespace fs = std::filesystem;

// Each system rules out only the other one's rows, so kBoth passes on either.
bool RunsHere(Systems systems) {
#ifdef _WIN32
  return systems != Systems::kLinux;
#else
  return systems != Systems::kWindows;
#endif
}

TempDir::TempDir() {
  const fs::path parent = fs::temp_directory_path();
  // A name already taken makes create_directory return false and costs one attempt; other errors
  // throw from it. Without random bytes there is no point in trying again, so the loop ends in the
  // throw below.
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6] = {};
    if (!RandomBytes(random).ok()) {
      break;
    }
    std::string name = "orindel-test-";
    for (const unsigned char byte : random) {
      // Maps a byte to a lowercase letter: 0 gives 'a', 27 gives 'b'. The slight bias of the
      // remainder does not matter for a name.
      name += static_cast<char>('a' + byte % 26);
    }
    // Made by this call alone: an existing folder of the name is never taken over.
    if (fs::create_directory(parent / name)) {
      path_ = parent / name;
      // Replaces whatever the process's umask left, so the owner has full access and, on Linux,
      // other users have none. A test that runs something as nobody must allow for that.
      fs::permissions(path_, fs::perms::owner_all, fs::perm_options::replace);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

fs::path TempDir::operator/(std::string_view name) const {
  // `name` should be relative: joining an absolute path would drop path_ and lead out of the
  // folder.
  return path_ / PathFromUtf8(name);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken the owner's rights from this folder, and then its entries could not be
  // listed or removed. Only the top folder is mended, and errors are dropped because a destructor
  // must not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

namespace {

// The C library's stream of `path`, with its wide name on Windows: the C++ streams of this
// runtime take a path in the ANSI code page there.
std::FILE* OpenStream(const fs::path& path, bool write) {
#ifdef _WIN32
  // Binary mode keeps the C runtime from turning line ends into CR LF, so tests see the exact
  // bytes.
  return ::_wfopen(path.c_str(), write ? L"wb" : L"rb");
#else
  return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

}  // namespace

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::FILE* out = OpenStream(path, true);
  const bool written =
      out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // The order matters: fclose runs before `written` is looked at, so the stream is closed after a
  // short write too. Its own result counts because buffered bytes may only meet a full disk when
  // flushed here.
  if (out == nullptr || std::fclose(out) != 0 || !written) {
    throw std::runtime_error("cannot write " + Utf8FromPath(path));
  }
}

std::string ReadFile(const fs::path& path) {
  std::FILE* in = OpenStream(path, false);
  if (in == nullptr) {
    throw std::runtime_error("cannot read " + Utf8FromPath(path));
  }
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    bytes.append(buffer, got);
  }
  // fread gives 0 both at the end and on an error, so ferror tells them apart, and it must be
  // asked before the stream is closed. On Linux a folder opens for reading and fails only here.
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    throw std::runtime_error("cannot read " + Utf8FromPath(path));
  }
  return bytes;
}

void EditLines(const fs::path& path,
               const std::function<void(std::vector<std::string>& lines)>& edit) {
  std::vector<std::string> lines;
  const std::string bytes = ReadFile(path);
  for (std::size_t from = 0; from < bytes.size();) {
    // Without a further '\n', find gives npos and the minimum falls back to the last byte. For
    // "a\nb" the ends are 2 and then 3, giving "a\n" and "b". The loop never runs on an empty
    // file, so size() - 1 cannot wrap and `edit` gets no lines.
    const std::size_t end = std::min(bytes.find('\n', from), bytes.size() - 1) + 1;
    lines.push_back(bytes.substr(from, end - from));
    from = end;
  }
  edit(lines);
  std::string edited;
  for (const std::string& line : lines) {
    edited += line;
  }
  WriteFile(path, edited);
}

FileHandle OpenNew(const std::filesystem::path& path) {
  std::filesystem::remove(path);
  const auto folder = Folder::Open(path.parent_path());
  // A folder that would not open becomes the error of `file`, so the one check below covers both
  // steps.
  auto file = folder.ok() ? CreateNewFile(folder.value(), Utf8FileName(path)) : folder.error();
  if (!file.ok()) {
    // ADD_FAILURE does not stop the test, so the caller goes on with a default-made handle.
    ADD_FAILURE() << "cannot make " << Utf8FromPath(path);
    return FileHandle();
  }
  return std::move(file.value());
}

Sha256Digest Sha256Of(std::string_view bytes) {
  Sha256 hash;
  hash.Update(bytes);
  const auto digest = hash.Finish();
  // The message is evaluated only when the expectation fails, so error() is not asked of a good
  // digest. The test goes on after a failure, hence the fallback value below.
  EXPECT_TRUE(digest.ok()) << digest.error().message();
  return digest.ok() ? digest.value() : Sha256Digest{};
}

std::string PatternBytes(std::size_t length, std::uint32_t seed) {
  std::string bytes(length, '\0');
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < length; ++i) {
    state = state * 1664525u + 1013904223u;
    // Arithmetic wraps modulo 2^32, so a seed gives the same bytes on every system. The top byte
    // is used because the low bits of such a generator repeat after very short periods.
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

std::vector<std::string> ListFolder(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(Utf8FileName(entry.path()));
  }
  // The iterator's order is unspecified. Sorting compares bytes, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  return names;
}

#ifdef _WIN32
// The library's create_symlink is not there on Windows; the system's call is.
void MakeLink(const fs::path& target, const fs::path& link, bool folder) {
  const DWORD flags =
      (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags)) {
    throw std::runtime_error("cannot make the link " + Utf8FromPath(link));
  }
}
#else
// The link stores `target` as given: a relative one is resolved from the link's folder, not the
// current one. The library's exceptions derive from std::runtime_error, which CanMakeLinks relies
// on.
void MakeLink(const fs::path& target, const fs::path& link, bool folder) {
  if (folder) {
    fs::create_directory_symlink(target, link);
  } else {
    fs::create_symlink(target, link);
  }
}
#endif

std::u16string WindowsCommandLine(const std::vector<std::string>& arguments) {
  std::u16string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) {
      line += u' ';
    }
    line += u'"';
    // Counts backslashes held back until the next character shows whether they need doubling.
    std::size_t backslashes = 0;
    const std::u16string wide = Utf16FromUtf8(argument).value();
    for (const char16_t c : wide) {
      if (c == u'\\') {
        ++backslashes;
        continue;
      }
      if (c == u'"') {
        // Doubled for themselves, plus one to escape the quote: a single backslash before a quote
        // becomes three. Before any other character the count is written unchanged.
        backslashes = backslashes * 2 + 1;
      }
      line.append(backslashes, u'\\');
      backslashes = 0;
      line += c;
    }
    // A run at the end stands before the closing quote, so it is doubled without the extra one:
    // two become four. An empty argument still comes out as a pair of quotes.
    line.append(backslashes * 2, u'\\');
    line += u'"';
  }
  return line;
}

bool CanMakeLinks() {
  // Tried once per process and remembered, so later calls touch no files.
  static const bool can = [] {
    const TempDir dir;
    WriteFile(dir / "target", "x");
    try {
      MakeLink(dir / "target", dir / "link");
    } catch (const std::runtime_error&) {
      return false;
    }
    // Success of the call is not enough: the entry must be a link and reading through it must
    // reach the target's byte.
    return IsLink(dir / "link") && ReadFile(dir / "link") == "x";
  }();
  return can;
}

bool IsLink(const fs::path& path) {
  // The parent is opened and the entry looked up by name in it, so the link itself is judged.
  // False also means that the folder could not be opened or the entry's facts were not found.
  const auto folder = Folder::Open(path.parent_path());
  if (!folder.ok()) {
    return false;
  }
  const auto facts = EntryFacts(folder.value(), Utf8FileName(path));
  return facts && facts->kind == EntryKind::kLink;
}

#ifdef _WIN32
// Windows has no mount a test may make: the tests that need one skip.
ScratchMount::ScratchMount(std::size_t /*bytes*/, bool /*read_only*/,
                           std::optional<std::size_t> /*files*/) {}

ScratchMount::~ScratchMount() = default;
#else
ScratchMount::ScratchMount(std::size_t bytes, bool read_only, std::optional<std::size_t> files) {
  // Mode 0777 lets an unprivileged user write to the mount's root, unlike the TempDir underneath
  // it.
  std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (files) {
    options += ",nr_inodes=" + std::to_string(*files);
  }
  unsigned long flags = read_only ? MS_RDONLY : 0;
  // A refused mount is only recorded; path() then names the plain folder below, so tests must
  // check mounted() first.
  mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", flags, options.c_str()) == 0;
}

ScratchMount::~ScratchMount() {
  // This body runs before dir_ is destroyed, so the folder is uncovered before its removal.
  // Detaching works even while a file on the mount is still open.
  if (mounted_) {
    ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
}
#endif

fs::path OutputFolder(const TempDir& dir, bool on_tmpfs, std::optional<ScratchMount>& mount) {
  if (!on_tmpfs) {
    fs::create_directory(dir / "out");
    return dir / "out";
  }
  // The caller owns the mount, so it outlives this call; one already held there is unmounted
  // first. 1 << 20 is 1048576 bytes.
  mount.emplace(1 << 20);
  return mount->mounted() ? mount->path() : fs::path();
}

#ifdef _WIN32
bool SetUnremovable(const fs::path& path, bool unremovable) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // The failure value has every bit set, so it must be caught before it is used as attributes.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  const DWORD wanted = unremovable ? attributes | FILE_ATTRIBUTE_READONLY
                                   : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  return ::SetFileAttributesW(path.c_str(), wanted) != 0;
}
#else
bool SetUnremovable(const fs::path& path, bool unremovable) {
  // O_NOFOLLOW makes a link fail here instead of changing the file it points to.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // Only the immutable bit changes; the file's other flags are written back as read. A test must
    // clear it again before its TempDir ends, since the removal there fails silently.
    flags = unremovable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}
#endif

#ifdef _WIN32
bool RefuseUnnamedFiles() {
  return false;
}

int RunAsNobody(const std::vector<std::string>& /*argv*/, const std::filesystem::path& /*folder*/) {
  return -1;
}
#else
bool RefuseUnnamedFiles() {
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  // O_TMPFILE holds O_DIRECTORY, which an ordinary open of a folder has too: only its own bit is
  // looked for, in the low word of openat's flags.
  constexpr std::uint32_t kUnnamed = O_TMPFILE & ~O_DIRECTORY;
  // The two numbers in a jump are how many instructions to skip when it matches and when it does
  // not. A foreign architecture, whose call numbers differ, and any call but openat are allowed.
  // For openat the flags are the third argument, args[2]; if the unnamed-file bit is set, the call
  // is not run and fails with EOPNOTSUPP.
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kUnnamed),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kUnnamed, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  // Without privileges the kernel accepts a filter only after no-new-privileges is set, so this
  // order is needed. The filter binds the calling thread and the threads and processes it starts
  // later.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

int RunAsNobody(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
  std::vector<std::string> words = {"setpriv", "--reuid=nobody", "--regid=nogroup",
                                    "--clear-groups"};
  words.insert(words.end(), argv.begin(), argv.end());
  ProcessOptions quiet;
  quiet.working_folder = folder;
  quiet.output = OutputTo::kNullDevice;
  quiet.error = OutputTo::kNullDevice;
  const ProcessResult result = RunProcessOnce(words, quiet);
  // setpriv replaces itself with the program, so the status or signal is the program's own once it
  // has started.
  return result.end_signal != 0 ? -1 : result.exit_status;
}
#endif

#ifdef _WIN32
// The C runtime's mask, which only its own files heed.
ScopedFileCreationMask::ScopedFileCreationMask(std::uint32_t mask)
    : before_(static_cast<std::uint32_t>(::_umask(static_cast<int>(mask)))) {}
ScopedFileCreationMask::~ScopedFileCreationMask() {
  ::_umask(static_cast<int>(before_));
}
#else
// umask swaps the mask and returns the old one in a single call. It belongs to the whole process,
// so other threads see the change too.
ScopedFileCreationMask::ScopedFileCreationMask(std::uint32_t mask)
    : before_(::umask(static_cast<mode_t>(mask))) {}
ScopedFileCreationMask::~ScopedFileCreationMask() {
  ::umask(static_cast<mode_t>(before_));
}
#endif

bool GiveToNobody(const fs::path& path) {
#ifdef _WIN32
  static_cast<void>(path);
  return false;
#else
  // lchown changes a link itself, not what it points to.
  return ::lchown(path.c_str(), 65534, 65534) == 0;
#endif
}

namespace {

#ifdef _WIN32
// The wide environment, so that a value in Japanese reaches the program as it is.
void SetVariable(const std::string& name, const char* value) {
  const std::u16string wide_name = Utf16FromUtf8(name).value_or(u"");
  const std::u16string wide_value = value != nullptr ? Utf16FromUtf8(value).value_or(u"") : u"";
  ::_wputenv_s(reinterpret_cast<const wchar_t*>(wide_name.c_str()),
               reinterpret_cast<const wchar_t*>(wide_value.c_str()));
}
#else
void SetVariable(const std::string& name, const char* value) {
  // Null removes the variable, which a program can tell from one that is set but empty.
  if (value != nullptr) {
    ::setenv(name.c_str(), value, 1);
  } else {
    ::unsetenv(name.c_str());
  }
}
#endif

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const char* value) : name_(std::move(name)) {
  // The value is copied before the change, because setting the variable may invalidate the pointer
  // from getenv. before_ stays empty if there was none, and the destructor then removes the
  // variable.
  if (const char* before = std::getenv(name_.c_str())) {
    before_ = before;
  }
  SetVariable(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() {
  SetVariable(name_, before_ ? before_->c_str() : nullptr);
}

ScopedCurrentFolder::ScopedCurrentFolder(const std::filesystem::path& folder)
    : before_(std::filesystem::current_path()) {
  // If this throws, the folder is unchanged and no destructor runs, so nothing needs undoing.
  std::filesystem::current_path(folder);
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
  // Declare this object after the TempDir it enters, so that the process leaves the folder before
  // it is removed.
  std::error_code ignored;
  std::filesystem::current_path(before_, ignored);
}

}  // namespace orindel::testing
