#pragma once

// Small fixtures shared by the test executables: temporary folders that clean up after
// themselves, file helpers and mounts that give a real full disk or a read-only folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_handle.h"
#include "base/sha256.h"

namespace orindel::testing {

// The systems a row of a table holds on: names Windows cannot create come only from Linux, and
// some things (a FIFO, a device's name) exist on one system alone.
enum class Systems { kBoth, kLinux, kWindows };

// Whether a row for `systems` runs on this system.
bool RunsHere(Systems systems);

// The rows of a table whose `systems` hold on this system.
template <typename Row>
std::vector<Row> RowsHere(std::vector<Row> rows) {
  std::erase_if(rows, [](const Row& row) { return !RunsHere(row.systems); });
  return rows;
}

// A new folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `name` is UTF-8.
  std::filesystem::path operator/(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// The file's lines, each with its line end (the last as it is), made over by `edit` and written
// back: the edits a user makes to a text file.
void EditLines(const std::filesystem::path& path,
               const std::function<void(std::vector<std::string>& lines)>& edit);

// Bytes that differ at every position within a period far from any power of two, so that a
// piece moved by a few bytes never compares equal.
std::string PatternBytes(std::size_t length, std::uint32_t seed = 1);

// An empty file at `path`, made anew, open for reading and writing; one that cannot be made fails
// the test.
FileHandle OpenNew(const std::filesystem::path& path);

// The SHA-256 of `bytes`, to check a split's checksums against; a hash that fails fails the test.
Sha256Digest Sha256Of(std::string_view bytes);

// The names in a folder, sorted.
std::vector<std::string> ListFolder(const std::filesystem::path& folder);

// A symbolic link at `link` to `target` (a folder when `folder`); throws when the system will not
// make one.
void MakeLink(const std::filesystem::path& target, const std::filesystem::path& link,
              bool folder = false);

// A Windows command line for `arguments` (UTF-8), each in quotes, with the backslashes before a
// quote (and before the closing one) doubled, so that the C runtime and CommandLineToArgvW split
// it back into the very same words.
std::u16string WindowsCommandLine(const std::vector<std::string>& arguments);

// Whether this system makes symbolic links that work: Wine's CreateSymbolicLinkW says it made one
// and makes nothing.
bool CanMakeLinks();

// Whether `path` is itself a link (not followed).
bool IsLink(const std::filesystem::path& path);

// A tmpfs of `bytes` mounted on a new folder, unmounted at the end; `read_only` mounts it so that
// nobody, root included, may write there. Needs the right to mount (root); `mounted()` says
// whether it worked, for a test to skip when it did not.
class ScratchMount {
 public:
  // `files`, when given, is how many files and folders the file system holds, its root included.
  ScratchMount(std::size_t bytes, bool read_only = false,
               std::optional<std::size_t> files = std::nullopt);
  ~ScratchMount();
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

// Where a test's run writes: a new folder "out" in `dir`, or, `on_tmpfs`, the root of a tmpfs of
// a megabyte that `mount` then holds; empty when that could not be mounted.
std::filesystem::path OutputFolder(const TempDir& dir, bool on_tmpfs,
                                   std::optional<ScratchMount>& mount);

// Makes the file at `path` one the system will not let anyone remove (immutable on Linux, which
// only root may set; read-only on Windows), or removable again; whether it worked.
bool SetUnremovable(const std::filesystem::path& path, bool unremovable);

// Gives the file at `path` to the unprivileged user "nobody" (65534), as only root may; whether
// it worked. Never on Windows.
bool GiveToNobody(const std::filesystem::path& path);

// Makes every file system refuse unnamed files (O_TMPFILE) from now on in this process, as one
// that has none refuses them (EOPNOTSUPP): for a child process of a test, since it cannot be
// undone. Whether it worked. Never on Windows.
bool RefuseUnnamedFiles();

// Runs `argv` (its first word looked up in PATH) as the unprivileged user nobody, with no groups,
// through setpriv, as another user of the machine would, in `folder` (the test's own when empty);
// its exit status, or -1 when it could not be run or a signal ended it. Never on Windows.
int RunAsNobody(const std::vector<std::string>& argv, const std::filesystem::path& folder = {});

// The process's file-creation mask (umask) set for the life of the object, and then the one
// before. On Windows only the C runtime keeps one, for the files it makes itself.
class ScopedFileCreationMask {
 public:
  explicit ScopedFileCreationMask(std::uint32_t mask);
  ~ScopedFileCreationMask();
  ScopedFileCreationMask(const ScopedFileCreationMask&) = delete;
  ScopedFileCreationMask& operator=(const ScopedFileCreationMask&) = delete;

 private:
  std::uint32_t before_ = 0;
};

// An environment variable set, or removed when `value` is null, for the life of the object, and
// then as it was before.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

// The process's current folder changed to `folder` for the life of the object, and then the one
// before: where a program started there takes a relative name from.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::filesystem::path& folder);
  ~ScopedCurrentFolder();
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  std::filesystem::path before_;
};

}  // namespace orindel::testing
