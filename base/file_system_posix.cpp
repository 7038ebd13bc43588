// The file-system operations on Linux: POSIX calls, with every entry of a folder named through
// the folder's descriptor.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "base/file_system.h"
#include "base/path_text.h"
#include "base/system_text.h"

namespace orindel {

namespace {

std::error_code Errno() {
  return {errno, std::system_category()};
}

// Nothing when the call succeeded, errno's error when it did not.
Result<void> ErrnoUnless(bool succeeded) {
  if (succeeded) {
    return {};
  }
  return Errno();
}

int Fd(NativeHandle handle) {
  return static_cast<int>(handle);
}

// The process never changes its user, and a split asks for a file's facts a few times a piece.
uid_t EffectiveUser() {
  static const uid_t user = ::geteuid();
  return user;
}

FileFacts FactsFrom(const struct stat& info) {
  FileFacts facts;
  if (S_ISREG(info.st_mode)) {
    facts.kind = EntryKind::kFile;
  } else if (S_ISDIR(info.st_mode)) {
    facts.kind = EntryKind::kFolder;
  } else if (S_ISLNK(info.st_mode)) {
    facts.kind = EntryKind::kLink;
  }
  facts.size = info.st_size;
  facts.allocated = static_cast<std::int64_t>(info.st_blocks) * 512;
  facts.links = info.st_nlink;
  facts.permissions = info.st_mode & 07777;
  facts.owned_by_me = info.st_uid == EffectiveUser();
  facts.modified =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  facts.id = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), 0};
  return facts;
}

// Opens `name` in the folder; a refused link is told as such.
Result<FileHandle> OpenAt(const Folder& folder, const std::string& name, int flags) {
  FileHandle file(::openat(Fd(folder.handle()), name.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666));
  if (file.is_open()) {
    return file;
  }
  if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
    return make_error_code(FileErrc::kIsALink);
  }
  return Errno();
}

}  // namespace

Result<void> CloseNative(NativeHandle handle) {
  return ErrnoUnless(::close(Fd(handle)) == 0);
}

Result<Folder> Folder::Open(const std::filesystem::path& path) {
  // O_PATH needs no right to list the folder, only to pass through it: a folder that may be
  // written but not read is still a save folder.
  Folder folder;
  folder.handle_.reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.handle_.is_open()) {
    return Errno();
  }
  folder.path_ = path;
  return folder;
}

Result<Folder> Folder::OpenPrivate(const std::filesystem::path& path) {
  // Opened first and then asked, so that what is checked is what is used: a folder put in its
  // place meanwhile is not the one opened.
  Folder folder;
  folder.handle_.reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.handle_.is_open()) {
    if (errno == ELOOP) {
      return make_error_code(FileErrc::kIsALink);
    }
    // A link to something other than a folder: O_DIRECTORY answers before O_NOFOLLOW.
    struct stat info {};
    if (errno == ENOTDIR && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      return make_error_code(FileErrc::kIsALink);
    }
    return Errno();
  }
  const auto facts = FactsOf(folder.handle_.get());
  if (!facts.ok()) {
    return facts.error();
  }
  if (facts->kind == EntryKind::kLink) {
    return make_error_code(FileErrc::kIsALink);
  }
  if (!IsPrivateFolder(facts.value())) {
    return make_error_code(FileErrc::kNotPrivate);
  }
  folder.path_ = path;
  return folder;
}

bool IsPrivateFolder(const FileFacts& facts) {
  return facts.kind == EntryKind::kFolder && facts.owned_by_me && (facts.permissions & 077) == 0;
}

void Folder::Close() {
  handle_.reset();
  path_.clear();
}

std::optional<FileFacts> EntryFacts(const Folder& folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(Fd(folder.handle()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return FactsFrom(info);
}

Result<FileHandle> OpenForReading(const Folder& folder, const std::string& name, Links links) {
  return OpenAt(folder, name, O_RDONLY | O_NONBLOCK | (links == Links::kFollow ? 0 : O_NOFOLLOW));
}

Result<FileHandle> CreateNewFile(const Folder& folder, const std::string& name,
                                 NewFileAccess access, std::uint32_t most) {
  const mode_t mode = (access == NewFileAccess::kOwnerOnly ? 0600 : 0666) & most;
  FileHandle file(::openat(Fd(folder.handle()), name.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode));
  if (!file.is_open()) {
    return Errno();
  }
  return file;
}

namespace {

// The name through which the kernel links an open file that has none.
std::string ProcFdPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

constexpr const char* kOwnMarkName = "user.orindel.temporary";

}  // namespace

Result<FileHandle> CreateFileGoneOnClose(const Folder& folder, const std::string& /*name*/) {
  // Without O_EXCL, so that KeepFile can link it. A kernel or file system without unnamed files
  // says so in several ways: EOPNOTSUPP, EISDIR (a kernel that knows no O_TMPFILE opens the folder
  // itself), EINVAL.
  FileHandle file(::openat(Fd(folder.handle()), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!file.is_open()) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT) {
      return std::make_error_code(std::errc::not_supported);
    }
    return Errno();
  }
  // It can take a name only through /proc; without /proc (a bare chroot) it never could.
  struct stat own {};
  struct stat linked {};
  if (::fstat(Fd(file.get()), &own) != 0 ||
      ::stat(ProcFdPath(Fd(file.get())).c_str(), &linked) != 0 || own.st_ino != linked.st_ino ||
      own.st_dev != linked.st_dev) {
    return std::make_error_code(std::errc::not_supported);
  }
  return file;
}

Result<void> KeepFile(const Folder& folder, NativeHandle file, const std::string& /*name*/,
                      const std::string& to) {
  // linkat never replaces: a name that is taken gives EEXIST. AT_EMPTY_PATH would need a right
  // that a user lacks; the name in /proc does not.
  return ErrnoUnless(::linkat(AT_FDCWD, ProcFdPath(Fd(file)).c_str(), Fd(folder.handle()),
                              to.c_str(), AT_SYMLINK_FOLLOW) == 0);
}

Result<void> SetOwnMark(NativeHandle file, std::string_view value) {
  if (::fsetxattr(Fd(file), kOwnMarkName, value.data(), value.size(), XATTR_CREATE) == 0) {
    return {};
  }
  if (errno == ENOTSUP) {
    return std::make_error_code(std::errc::not_supported);
  }
  return Errno();
}

bool HasOwnMark(NativeHandle file, std::string_view value) {
  // One byte more than the mark, so that a longer value that starts with it does not match.
  std::string found(value.size() + 1, '\0');
  const ssize_t got = ::fgetxattr(Fd(file), kOwnMarkName, found.data(), found.size());
  return got >= 0 && static_cast<std::size_t>(got) == value.size() &&
         std::string_view(found.data(), value.size()) == value;
}

void RemoveOwnMark(NativeHandle file) {
  ::fremovexattr(Fd(file), kOwnMarkName);
}

std::uint32_t NewFilePermissions() {
  // The mask is read where the kernel tells it; setting it to read it back would race with any
  // other thread that makes a file meanwhile.
  std::uint32_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = value;
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

Result<FileHandle> OpenExistingFile(const Folder& folder, const std::string& name) {
  return OpenAt(folder, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
}

Result<void> RemoveEntry(const Folder& folder, const std::string& name) {
  return ErrnoUnless(::unlinkat(Fd(folder.handle()), name.c_str(), 0) == 0);
}

Result<void> RemoveLink(const Folder& folder, const std::string& name) {
  const auto facts = EntryFacts(folder, name);
  if (!facts) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (facts->kind != EntryKind::kLink) {
    return make_error_code(FileErrc::kNotALink);
  }
  // Removing a name never follows it, and a link to a folder is removed as any other link.
  return RemoveEntry(folder, name);
}

Result<std::vector<std::string>> EntryNames(const Folder& folder) {
  // The folder is held by a descriptor that may only name entries; one that reads it is opened
  // through it, so that the same folder is listed whatever its path now leads to.
  const int fd = ::openat(Fd(folder.handle()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return Errno();
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const std::error_code error = Errno();
    ::close(fd);
    return error;
  }
  std::vector<std::string> names;
  std::error_code error;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) {
        error = Errno();
      }
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  ::closedir(dir);
  if (error) {
    return error;
  }
  return names;
}

Result<void> CheckRemovable(const Folder& folder, const std::string& name) {
  const int fd = Fd(folder.handle());
  struct stat entry {};
  if (::fstatat(fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    return Errno();
  }
  if (S_ISDIR(entry.st_mode)) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  // Only a file's own flags keep it; a link's are not read (it cannot be opened as itself).
  if (S_ISREG(entry.st_mode)) {
    const FileHandle file(
        ::openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    int flags = 0;
    if (file.is_open() && ::ioctl(Fd(file.get()), FS_IOC_GETFLAGS, &flags) == 0 &&
        (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) {
      return std::make_error_code(std::errc::operation_not_permitted);
    }
  }
  // In a folder with the sticky bit only the owner of an entry, or of the folder, removes it.
  struct stat here {};
  if (::fstat(fd, &here) == 0 && (here.st_mode & S_ISVTX) != 0) {
    const uid_t me = EffectiveUser();
    if (me != 0 && entry.st_uid != me && here.st_uid != me) {
      return std::make_error_code(std::errc::permission_denied);
    }
  }
  return {};
}

Result<void> RenameNoReplace(const Folder& folder, const std::string& from, const std::string& to) {
  const int fd = Fd(folder.handle());
  if (::renameat2(fd, from.c_str(), fd, to.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
    return Errno();
  }
  // File systems without RENAME_NOREPLACE: a hard link fails just as well when the name is taken.
  if (::linkat(fd, from.c_str(), fd, to.c_str(), 0) == 0) {
    ::unlinkat(fd, from.c_str(), 0);
    return {};
  }
  if (errno == EEXIST) {
    return Errno();
  }
  // Nor hard links (FAT): the name is looked at first, which leaves a moment in which a file
  // made there by someone else could be replaced.
  if (EntryFacts(folder, to)) {
    return std::make_error_code(std::errc::file_exists);
  }
  if (::renameat(fd, from.c_str(), fd, to.c_str()) != 0) {
    return Errno();
  }
  return {};
}

Result<void> RenameReplacing(const Folder& folder, const std::string& from, const std::string& to) {
  const int fd = Fd(folder.handle());
  return ErrnoUnless(::renameat(fd, from.c_str(), fd, to.c_str()) == 0);
}

Result<void> SyncFolder(const Folder& folder) {
  // The folder is held open for the path only (O_PATH), which fsync does not take. A folder that
  // this user may write into but not list cannot be opened for it: there is no way to ask, and
  // its entries reach the disk with the file system's next commit.
  const FileHandle fd(::openat(Fd(folder.handle()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.is_open()) {
    return errno == EACCES ? Result<void>{} : Errno();
  }
  if (::fsync(Fd(fd.get())) != 0 && errno != EINVAL && errno != EOPNOTSUPP) {
    return Errno();
  }
  return {};
}

Result<FolderRoom> RoomIn(const Folder& folder) {
  struct statvfs volume {};
  if (::fstatvfs(Fd(folder.handle()), &volume) != 0) {
    return Errno();
  }
  FolderRoom room;
  room.available =
      static_cast<std::int64_t>(volume.f_bavail) * static_cast<std::int64_t>(volume.f_frsize);
  room.block = static_cast<std::int64_t>(volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize);
  room.read_only = (volume.f_flag & ST_RDONLY) != 0;
  // A file system that counts no inodes (btrfs, for one) tells 0 of them in all.
  if (volume.f_files != 0) {
    room.entries = static_cast<std::int64_t>(volume.f_favail);
  }
  return room;
}

Result<void> CheckWritable(const Folder& folder) {
  return ErrnoUnless(::faccessat(Fd(folder.handle()), ".", W_OK | X_OK, AT_EACCESS) == 0);
}

std::size_t LongestNameIn(const Folder& folder) {
  const long longest = ::fpathconf(Fd(folder.handle()), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

std::size_t NameLength(std::string_view name) {
  return name.size();
}

Result<FileHandle> OpenForReading(const std::filesystem::path& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.is_open()) {
    return Errno();
  }
  return file;
}

std::optional<FileFacts> PathFacts(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return FactsFrom(info);
}

std::filesystem::path PathAsStored(const std::filesystem::path& path) {
  // A name is found only in its own case, and has no other form: nothing to look up.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute;
}

bool CanListFolder(const std::filesystem::path& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) {
    return false;
  }
  const bool listed = ::readdir(dir) != nullptr;
  ::closedir(dir);
  return listed;
}

Result<FileFacts> FactsOf(NativeHandle file) {
  struct stat info {};
  if (::fstat(Fd(file), &info) != 0) {
    return Errno();
  }
  return FactsFrom(info);
}

Result<std::size_t> ReadAt(NativeHandle file, std::span<char> bytes, std::int64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(Fd(file), bytes.data(), bytes.size(), offset);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      return Errno();
    }
  }
}

Result<void> WriteAllAt(NativeHandle file, std::string_view bytes, std::int64_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(Fd(file), bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Errno();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return {};
}

Result<void> SetLength(NativeHandle file, std::int64_t length) {
  return ErrnoUnless(::ftruncate(Fd(file), length) == 0);
}

Result<void> SyncFile(NativeHandle file) {
  return ErrnoUnless(::fsync(Fd(file)) == 0);
}

Result<void> StartWriteback(NativeHandle file) {
  // Where the file system cannot start it on its own, the later SyncFile does all of it.
  return ErrnoUnless(::sync_file_range(Fd(file), 0, 0, SYNC_FILE_RANGE_WRITE) == 0 ||
                     errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP);
}

std::optional<std::int64_t> LargestFileAllowed() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(limit.rlim_cur);
}

Result<void> SetPermissions(NativeHandle file, std::uint32_t permissions) {
  return ErrnoUnless(::fchmod(Fd(file), static_cast<mode_t>(permissions)) == 0);
}

Result<void> LockExclusive(NativeHandle file) {
  if (::flock(Fd(file), LOCK_EX | LOCK_NB) == 0) {
    return {};
  }
  if (errno == EWOULDBLOCK) {
    return FileErrc::kLockHeld;
  }
  return Errno();
}

Result<void> AllowHoles(NativeHandle /*file*/) {
  return {};
}

Result<DataStretch> NextData(NativeHandle file, std::int64_t from, std::int64_t end) {
  const off_t data = ::lseek(Fd(file), from, SEEK_DATA);
  if (data < 0) {
    if (errno != ENXIO) {
      return Errno();
    }
    return DataStretch{end, end};  // nothing but hole (or the end of the file) from here on
  }
  DataStretch stretch{std::min<std::int64_t>(data, end), end};
  if (data < end) {
    const off_t hole = ::lseek(Fd(file), data, SEEK_HOLE);
    if (hole < 0) {
      return Errno();
    }
    stretch.end = std::min<std::int64_t>(hole, end);
  }
  return stretch;
}

Result<void> RandomBytes(std::span<unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t got = ::getrandom(bytes.data(), bytes.size(), 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Errno();
    }
    bytes = bytes.subspan(static_cast<std::size_t>(got));
  }
  return {};
}

SystemTextEncoding SettingsTextEncoding() {
  return SystemTextEncoding::kUtf8;
}

std::string StoredFileName(NativeHandle /*file*/, const std::filesystem::path& path) {
  return Utf8FileName(path);
}

}  // namespace orindel
