#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/file_errors.h"
#include "base/file_handle.h"
#include "base/result.h"

// The files and folders the program reads and writes, as one set of operations over the system's
// own: POSIX calls on Linux, Win32 on Windows. Names inside a folder are UTF-8. Errors compare
// equal to the std::errc they stand for (file_exists, no_such_file_or_directory, ...) on both;
// what the system has no code for is a FileErrc.
namespace orindel {

// What tells one file from another: the same value means the same file, under whatever name.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t index_high = 0;  // Windows' 128-bit file ids
  bool operator==(const FileId&) const = default;
};

enum class EntryKind { kFile, kFolder, kLink, kOther };

struct FileFacts {
  EntryKind kind = EntryKind::kOther;
  std::int64_t size = 0;
  std::int64_t allocated = 0;     // bytes it takes on disk: fewer than size where it has holes
  std::uint64_t links = 1;        // names the file has
  std::uint32_t permissions = 0;  // the mode's permission bits on Linux; 0 on Windows
  // Whether the user this process runs as owns it: the owner on Linux, the owner's account on
  // Windows (an owner the system does not tell counts as someone else).
  bool owned_by_me = false;
  // When its contents last changed, in the system's own units: only compared, never shown.
  std::int64_t modified = 0;
  FileId id;
};

// A folder opened once and from then on held: whatever happens to its path meanwhile (a rename,
// a link put in its place), every entry is looked up, made, removed and renamed in the folder
// that was opened. On Linux the folder is named through its descriptor; on Windows it is held
// open without leave to delete, so that it cannot be renamed or removed while the run lasts.
class Folder {
 public:
  // Opens the folder at `path` (links in the path are followed now, once). A path that is not a
  // folder gives errc::not_a_directory. Needs no right to list the folder.
  static Result<Folder> Open(const std::filesystem::path& path);
  // Opens the folder at `path` only when IsPrivateFolder holds for it: its last name is not
  // followed (FileErrc::kIsALink), those above it are. FileErrc::kNotPrivate for a folder of
  // another user's or one open to others, errc::not_a_directory for anything else.
  static Result<Folder> OpenPrivate(const std::filesystem::path& path);
  bool is_open() const { return handle_.is_open(); }
  NativeHandle handle() const { return handle_.get(); }
  const std::filesystem::path& path() const { return path_; }
  void Close();

 private:
  FileHandle handle_;
  std::filesystem::path path_;
};

// Whether a folder is this user's alone to change: a folder (no link), owned by this user and, on
// Linux, with no permission bit for group or others. On Windows the owner alone is asked of it.
bool IsPrivateFolder(const FileFacts& facts);

// --- Entries of a folder -----------------------------------------------------------------------

// The entry `name` itself, a link not followed; nothing when there is none.
std::optional<FileFacts> EntryFacts(const Folder& folder, const std::string& name);

// Whether an entry that is a link is opened as what it leads to, or refused.
enum class Links { kFollow, kRefuse };

// Opens the entry for reading, without waiting on it (a FIFO given by mistake opens at once).
// Links::kRefuse refuses a link with FileErrc::kIsALink.
Result<FileHandle> OpenForReading(const Folder& folder, const std::string& name, Links links);

// Who may open a new file: anyone a copy would let (0666 less the file-creation mask on Linux),
// or this user alone until its permissions are set (0600), so that no one else can open it, and
// with that lock it, while it is being made. Windows files take their folder's access list.
enum class NewFileAccess { kAsACopy, kOwnerOnly };

// Makes a new file at `name`, open for reading and writing; errc::file_exists when anything at
// all, a link included, stands there. On Linux it gets no permission bit beyond `most`, from the
// start, so that a copy of a private file is never open to others, not even for a moment.
Result<FileHandle> CreateNewFile(const Folder& folder, const std::string& name,
                                 NewFileAccess access = NewFileAccess::kAsACopy,
                                 std::uint32_t most = 07777);

// Makes a new file in `folder` for this user alone, open for reading and writing, that goes when
// it is closed or the process ends, however it ends (SIGKILL, TerminateProcess), unless KeepFile
// gives it a name first. On Linux it has no name at all (O_TMPFILE) and `name` is not used; on
// Windows it stands at `name`, which must be free, set to be deleted once it is closed.
// errc::not_supported where the folder's file system makes no such file: the caller makes a named
// file instead.
Result<FileHandle> CreateFileGoneOnClose(const Folder& folder, const std::string& name);

// Gives a file of CreateFileGoneOnClose the name `to` in `folder`, unless something stands there
// (errc::file_exists); from then on it stays when it is closed. On Windows `name` is where it
// stands, and a failure leaves it set to go.
Result<void> KeepFile(const Folder& folder, NativeHandle file, const std::string& name,
                      const std::string& to);

// A mark of this program's own on an open file, which no file carries by chance and only its
// owner can give it: the extended attribute user.orindel.temporary holding `value` on Linux.
// errc::not_supported where the file system keeps no such attribute (FAT), and on Windows, whose
// streams Wine keeps as files of their own.
Result<void> SetOwnMark(NativeHandle file, std::string_view value);

// Whether the open file carries the mark, holding exactly `value`.
bool HasOwnMark(NativeHandle file, std::string_view value);

// Takes the mark off the open file, where it has one. Best effort.
void RemoveOwnMark(NativeHandle file);

// The permission bits a new file gets: 0666 less the file-creation mask; 0 on Windows.
std::uint32_t NewFilePermissions();

// Opens the existing file at `name` for reading and writing, without waiting on it. A link gives
// FileErrc::kIsALink and a folder errc::is_a_directory; a file another process holds so that it
// cannot be opened (Windows' sharing rules) FileErrc::kHeldElsewhere.
Result<FileHandle> OpenExistingFile(const Folder& folder, const std::string& name);

// Removes the entry `name` (never a folder); errc::no_such_file_or_directory when there is none.
// A file that is open, here or elsewhere, goes too.
Result<void> RemoveEntry(const Folder& folder, const std::string& name);

// Removes the link at `name` itself, and never what it points at, which stays as it was. On
// Windows that includes a link to a folder (a junction among them), which no file can be renamed
// over and RemoveEntry, being for files, does not remove. FileErrc::kNotALink, and nothing
// removed, when the entry is no link; errc::no_such_file_or_directory when there is none.
Result<void> RemoveLink(const Folder& folder, const std::string& name);

// The names of the entries in `folder` (UTF-8), "." and ".." left out, in no particular order.
// Needs the right to list the folder, which Folder::Open does not ask for.
Result<std::vector<std::string>> EntryNames(const Folder& folder);

// Whether RemoveEntry could remove the entry `name` now, without trying: not when it is a folder
// (errc::is_a_directory), when the file system keeps it (immutable or append-only on Linux,
// read-only on Windows: errc::operation_not_permitted), or when the folder's sticky bit keeps
// it for its owner (errc::permission_denied). The folder's own right to be written is
// CheckWritable's.
Result<void> CheckRemovable(const Folder& folder, const std::string& name);

// Gives `from` the name `to` in the same folder unless `to` exists: a file that appeared there
// meanwhile is never replaced (errc::file_exists).
Result<void> RenameNoReplace(const Folder& folder, const std::string& from, const std::string& to);

// Gives `from` the name `to` in the same folder, replacing a file there.
Result<void> RenameReplacing(const Folder& folder, const std::string& from, const std::string& to);

// Writes the folder's entries to disk, so that a rename into it survives a power cut. An error
// means that what was renamed or linked there may not survive one: a file system that was stopped
// (EIO), or one that cannot be reached. A file system that keeps no record of its own to flush
// for a folder (it refuses the request as one it does not take) counts as done.
Result<void> SyncFolder(const Folder& folder);

struct FolderRoom {
  std::int64_t available = 0;  // bytes this user may still write
  std::int64_t block = 1;      // what a file's size is rounded up to on disk
  bool read_only = false;      // the whole volume
  // New files this user may still make there; none when the file system sets no such limit.
  std::optional<std::int64_t> entries;
};
Result<FolderRoom> RoomIn(const Folder& folder);

// Whether this user may make and remove files in the folder; the error that says why not.
Result<void> CheckWritable(const Folder& folder);

// The longest file name the folder's file system takes, in the units of NameLength.
std::size_t LongestNameIn(const Folder& folder);

// The length of a file name as the file system counts it: bytes on Linux, UTF-16 units on
// Windows.
std::size_t NameLength(std::string_view name);

// --- Files by path ------------------------------------------------------------------------------

// Opens the file at `path` for reading, without waiting on it.
Result<FileHandle> OpenForReading(const std::filesystem::path& path);

// The file or folder at `path`, links followed; nothing when there is none.
std::optional<FileFacts> PathFacts(const std::filesystem::path& path);

// Whether the folder at `path` can be listed, which the choosers need of a folder to start in.
bool CanListFolder(const std::filesystem::path& path);

// A path that a user's shell gave a program on its command line, as the file system holds it:
// absolute against the current folder. On Windows, where Explorer may give a short 8.3 name and a
// user may type a name in any case, the short parts made long and the last part in the case it
// was made with, as StoredFileName gives it; what the system cannot look up is kept as given.
std::filesystem::path PathAsStored(const std::filesystem::path& path);

// --- Open files ---------------------------------------------------------------------------------

Result<FileFacts> FactsOf(NativeHandle file);

// The name of the file open as `file`, opened by `path`, as its file system holds it, in UTF-8.
// On Windows, whose names are found whatever their case, the case the file was made with
// ("Data.Bin" for "DATA.BIN"); on Linux, whose names are found only in their own case, the last
// part of `path`. A link keeps its own name.
std::string StoredFileName(NativeHandle file, const std::filesystem::path& path);

// Reads up to `bytes.size()` bytes at `offset`; the count read, 0 only at the end of the file.
Result<std::size_t> ReadAt(NativeHandle file, std::span<char> bytes, std::int64_t offset);

// Writes all of `bytes` at `offset`, going on after short writes.
Result<void> WriteAllAt(NativeHandle file, std::string_view bytes, std::int64_t offset);

// Makes the file exactly `length` bytes long; what it gains reads as zeros (a hole where the
// file system has them).
Result<void> SetLength(NativeHandle file, std::int64_t length);

// Puts the file's bytes on disk.
Result<void> SyncFile(NativeHandle file);

// Starts putting the file's bytes on disk without waiting for them, so that a SyncFile later
// has little left to wait for (Windows has no such start: it waits now).
Result<void> StartWriteback(NativeHandle file);
// Whether StartWriteback returns once the writeback is under way, as on Linux, rather than once
// it is done, as on Windows: only then is it worth asking again and again while a file is written.
#ifdef _WIN32
inline constexpr bool kWritebackStartsWithoutWaiting = false;
#else
inline constexpr bool kWritebackStartsWithoutWaiting = true;
#endif

// The largest file this process may write (a limit the user set on Linux); none when there is
// no limit.
std::optional<std::int64_t> LargestFileAllowed();

// Gives the file the permission bits of FileFacts::permissions; nothing to do on Windows.
Result<void> SetPermissions(NativeHandle file, std::uint32_t permissions);

// Takes an exclusive lock on the whole file for this process, which the system drops when the
// process ends, however it ends. FileErrc::kLockHeld when another holds it.
Result<void> LockExclusive(NativeHandle file);

// Lets the stretches of the file that are never written stay holes, as a copy of a sparse source
// needs: Windows keeps them only in a file marked sparse, Linux in any file.
Result<void> AllowHoles(NativeHandle file);

// A stretch [start, end) of a file's bytes.
struct DataStretch {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// The first stretch of data in [from, end) of the file; both its ends are `end` when only holes
// are left. Where the file system cannot tell, everything is data.
Result<DataStretch> NextData(NativeHandle file, std::int64_t from, std::int64_t end);

// --- The system ---------------------------------------------------------------------------------

// Fills `bytes` from the system's random source.
Result<void> RandomBytes(std::span<unsigned char> bytes);

}  // namespace orindel
