// The file-system operations on Windows: Win32 calls on wide paths. A folder is held open without
// leave to delete, which keeps it, and every folder above it, from being renamed or removed while
// it is open; its entries are named by the folder's final path, which has no link left in it and
// is in the long form ("\\?\C:\..."), so that no length limit of the old API applies.

// windows.h first: the others need its types.
#include <windows.h>
//
#include <aclapi.h>
#include <winioctl.h>

#include <algorithm>
#include <vector>

#include "base/cng.h"
#include "base/file_system.h"
#include "base/os_error.h"
#include "base/path_text.h"
#include "base/system_text.h"
#include "base/utf8.h"
#include "base/windows_names.h"

namespace orindel {

namespace {

std::error_code Win32Error(DWORD error = ::GetLastError()) {
  return {static_cast<int>(error), std::system_category()};
}

// Nothing when the call succeeded, GetLastError's error when it did not.
Result<void> Win32ErrorUnless(bool succeeded) {
  if (succeeded) {
    return {};
  }
  return Win32Error();
}

HANDLE Native(NativeHandle handle) {
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr): held as intptr_t
}

NativeHandle Held(HANDLE handle) {
  return reinterpret_cast<NativeHandle>(handle);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The path of `name` in the folder. A name is one component: a separator, "." or ".." would
// name something else, and a device name would open the device.
Result<std::filesystem::path> EntryPath(const Folder& folder, const std::string& name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string::npos || IsWindowsDeviceName(name)) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  return folder.path() / PathFromUtf8(name);
}

// The long form of an absolute path, which no MAX_PATH limit applies to.
std::wstring LongForm(const std::filesystem::path& path) {
  std::wstring text = path.native();
  std::replace(text.begin(), text.end(), L'/', L'\\');
  if (text.starts_with(LR"(\\?\)") || text.starts_with(LR"(\\.\)") || text.size() < MAX_PATH - 12) {
    return text;
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) {
    return text;
  }
  std::wstring full = absolute.lexically_normal().native();
  std::replace(full.begin(), full.end(), L'/', L'\\');
  if (full.starts_with(LR"(\\)")) {
    return LR"(\\?\UNC\)" + full.substr(2);
  }
  return LR"(\\?\)" + full;
}

HANDLE Open(const std::filesystem::path& path, DWORD access, DWORD disposition, DWORD flags) {
  return ::CreateFileW(LongForm(path).c_str(), access, kShareAll, nullptr, disposition,
                       flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A SID of the token this process runs with: its user, or the owner it gives what it makes (an
// elevated administrator's files belong to the Administrators group).
std::vector<unsigned char> TokenSid(TOKEN_INFORMATION_CLASS which) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return {};
  }
  DWORD size = 0;
  ::GetTokenInformation(token, which, nullptr, 0, &size);
  std::vector<unsigned char> data(size);
  const bool got = size > 0 && ::GetTokenInformation(token, which, data.data(), size, &size);
  ::CloseHandle(token);
  if (!got) {
    return {};
  }
  const PSID sid = which == TokenUser ? reinterpret_cast<TOKEN_USER*>(data.data())->User.Sid
                                      : reinterpret_cast<TOKEN_OWNER*>(data.data())->Owner;
  std::vector<unsigned char> copy(::GetLengthSid(sid));
  ::CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
  return copy;
}

// Whether the file open as `handle` belongs to this process's user; false when the handle may
// not read the file's owner.
bool OwnedByThisUser(HANDLE handle) {
  static const std::vector<unsigned char> user = TokenSid(TokenUser);
  static const std::vector<unsigned char> owner = TokenSid(TokenOwner);
  PSID file_owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &file_owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  auto same = [&](const std::vector<unsigned char>& sid) {
    return !sid.empty() && ::EqualSid(const_cast<unsigned char*>(sid.data()), file_owner);
  };
  const bool mine = same(user) || same(owner);
  ::LocalFree(descriptor);
  return mine;
}

// Whether a reparse point is a link to somewhere else (a symbolic link, a junction), as opposed
// to one that a file system filter keeps on a file of its own (a OneDrive file, a deduplicated
// one), which is that file. A tag that cannot be read counts as a link.
bool IsLinkReparsePoint(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
    return true;
  }
  return tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT;
}

FileFacts FactsFrom(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info) {
  FileFacts facts;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkReparsePoint(handle)) {
    facts.kind = EntryKind::kLink;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    facts.kind = EntryKind::kFolder;
  } else if (::GetFileType(handle) == FILE_TYPE_DISK) {
    facts.kind = EntryKind::kFile;
  }
  facts.size =
      static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  facts.allocated = facts.size;
  FILE_STANDARD_INFO standard{};
  if (::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
    facts.allocated = standard.AllocationSize.QuadPart;
  }
  facts.links = info.nNumberOfLinks;
  facts.owned_by_me = OwnedByThisUser(handle);
  facts.modified =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  facts.id = {info.dwVolumeSerialNumber,
              (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, 0};
  return facts;
}

Result<FileFacts> FactsOfNative(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) {
    const DWORD error = ::GetLastError();
    // A device, a pipe or a console has no such facts; it is simply no file.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
      return FileFacts{};
    }
    return Win32Error(error);
  }
  return FactsFrom(handle, info);
}

// The facts of whatever `path` names, opened for its attributes alone (which no other opener's
// sharing rules refuse); Links::kRefuse looks at a link itself.
std::optional<FileFacts> FactsAt(const std::filesystem::path& path, Links links) {
  // The owner is read too where the access list lets anyone do so, as it does its owner.
  const DWORD flags = links == Links::kFollow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle = Open(path, FILE_READ_ATTRIBUTES | READ_CONTROL, OPEN_EXISTING, flags);
  if (handle == INVALID_HANDLE_VALUE) {
    handle = Open(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, flags);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    // Some entries (a file being deleted, a system file) open for nothing; their attributes can
    // still say that they are there.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(LongForm(path).c_str(), GetFileExInfoStandard, &data)) {
      return std::nullopt;
    }
    FileFacts facts;
    facts.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? EntryKind::kLink
                 : (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? EntryKind::kFolder
                                                                             : EntryKind::kFile;
    facts.size =
        static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
    facts.allocated = facts.size;
    return facts;
  }
  auto facts = FactsOfNative(handle);
  ::CloseHandle(handle);
  if (!facts.ok()) {
    return std::nullopt;
  }
  return facts.value();
}

// The folder open as `handle` as it is now, links resolved, which its entries are named from; the
// absolute form of `path` where the system cannot tell.
std::filesystem::path FinalPath(HANDLE handle, const std::filesystem::path& path) {
  std::vector<wchar_t> final_path(32768);
  const DWORD length = ::GetFinalPathNameByHandleW(
      handle, final_path.data(), static_cast<DWORD>(final_path.size()), VOLUME_NAME_DOS);
  if (length > 0 && length < final_path.size()) {
    return std::filesystem::path(std::wstring(final_path.data(), length));
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute;
}

// The root of the volume that holds `path` ("C:\", "\\?\Volume{...}\", "\\server\share\").
std::wstring VolumeRoot(const std::filesystem::path& path) {
  std::vector<wchar_t> root(32768);
  if (!::GetVolumePathNameW(LongForm(path).c_str(), root.data(), static_cast<DWORD>(root.size()))) {
    return {};
  }
  return root.data();
}

}  // namespace

Result<void> CloseNative(NativeHandle handle) {
  return Win32ErrorUnless(::CloseHandle(Native(handle)));
}

Result<Folder> Folder::Open(const std::filesystem::path& path) {
  // Held without leave to delete: no one can rename or remove it, or a folder above it, while
  // it is open. The right to list it is not needed.
  const HANDLE handle = ::CreateFileW(LongForm(path).c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Win32Error();
  }
  FileHandle held(Held(handle));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) {
    return Win32Error();
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::make_error_code(std::errc::not_a_directory);
  }
  Folder folder;
  folder.path_ = FinalPath(handle, path);
  folder.handle_ = std::move(held);
  return folder;
}

Result<Folder> Folder::OpenPrivate(const std::filesystem::path& path) {
  // As Open holds it, and with the right to read its owner; a link is opened as itself.
  const HANDLE handle =
      ::CreateFileW(LongForm(path).c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Win32Error();
  }
  FileHandle held(Held(handle));
  const auto facts = FactsOfNative(handle);
  if (!facts.ok()) {
    return facts.error();
  }
  if (facts->kind == EntryKind::kLink) {
    return make_error_code(FileErrc::kIsALink);
  }
  if (facts->kind != EntryKind::kFolder) {
    return std::make_error_code(std::errc::not_a_directory);
  }
  if (!IsPrivateFolder(facts.value())) {
    return make_error_code(FileErrc::kNotPrivate);
  }
  Folder folder;
  folder.path_ = FinalPath(handle, path);
  folder.handle_ = std::move(held);
  return folder;
}

bool IsPrivateFolder(const FileFacts& facts) {
  // A folder's access list is its own matter: the user's profile, where the settings folder is
  // made, gives it the user's.
  return facts.kind == EntryKind::kFolder && facts.owned_by_me;
}

void Folder::Close() {
  handle_.reset();
  path_.clear();
}

std::optional<FileFacts> EntryFacts(const Folder& folder, const std::string& name) {
  const auto path = EntryPath(folder, name);
  if (!path.ok()) {
    return std::nullopt;
  }
  return FactsAt(path.value(), Links::kRefuse);
}

Result<FileHandle> OpenForReading(const Folder& folder, const std::string& name, Links links) {
  const auto path = EntryPath(folder, name);
  if (!path.ok()) {
    return path.error();
  }
  const HANDLE handle = Open(path.value(), GENERIC_READ, OPEN_EXISTING,
                             links == Links::kFollow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    return Win32Error();
  }
  FileHandle file(Held(handle));
  if (links == Links::kRefuse) {
    const auto facts = FactsOfNative(handle);
    if (facts.ok() && facts->kind == EntryKind::kLink) {
      return FileErrc::kIsALink;
    }
  }
  return file;
}

Result<FileHandle> CreateNewFile(const Folder& folder, const std::string& name,
                                 NewFileAccess /*access*/, std::uint32_t /*most*/) {
  const auto path = EntryPath(folder, name);
  if (!path.ok()) {
    return path.error();
  }
  // CREATE_NEW fails for anything that stands at the name, a link included. The file may be
  // deleted and renamed by name while it is open, as a run that ends early needs; the handle
  // itself asks for no right to delete, so that programs that do not share that right (the C
  // runtime's fopen) can still read the file meanwhile.
  const HANDLE handle =
      ::CreateFileW(LongForm(path.value()).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Win32Error();
  }
  return FileHandle(Held(handle));
}

std::uint32_t NewFilePermissions() {
  return 0;  // a new file takes its folder's access list
}

namespace {

// Sets the open file to be deleted once its last handle closes, or no longer.
Result<void> SetDeletedOnClose(HANDLE handle, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return Win32ErrorUnless(
      ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition));
}

}  // namespace

Result<FileHandle> CreateFileGoneOnClose(const Folder& folder, const std::string& name) {
  const auto path = EntryPath(folder, name);
  if (!path.ok()) {
    return path.error();
  }
  // The right to delete, on this handle alone, is what lets it be set to go and then kept. Not
  // FILE_FLAG_DELETE_ON_CLOSE, which nothing can take back.
  const HANDLE handle =
      ::CreateFileW(LongForm(path.value()).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                    kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Win32Error();
  }
  FileHandle file(Held(handle));
  if (auto set = SetDeletedOnClose(handle, true); !set.ok()) {
    // A file that would stay: removed now, and the caller makes one of its own.
    ::DeleteFileW(LongForm(path.value()).c_str());
    return std::make_error_code(std::errc::not_supported);
  }
  return file;
}

Result<void> KeepFile(const Folder& folder, NativeHandle file, const std::string& name,
                      const std::string& to) {
  // A file set to be deleted cannot be renamed: it is kept first, and set to go again when the
  // name is taken.
  if (auto kept = SetDeletedOnClose(Native(file), false); !kept.ok()) {
    return kept;
  }
  auto renamed = RenameNoReplace(folder, name, to);
  if (!renamed.ok()) {
    (void)SetDeletedOnClose(Native(file), true);  // the failed rename is the reason
  }
  return renamed;
}

Result<void> SetOwnMark(NativeHandle /*file*/, std::string_view /*value*/) {
  // An alternate stream would be the place, but Wine keeps one as a file of its own beside the
  // file; a temporary of this program's is deleted on close instead.
  return std::make_error_code(std::errc::not_supported);
}

bool HasOwnMark(NativeHandle /*file*/, std::string_view /*value*/) {
  return false;
}

void RemoveOwnMark(NativeHandle /*file*/) {}

Result<FileHandle> OpenExistingFile(const Folder& folder, const std::string& name) {
  const auto path = EntryPath(folder, name);
  if (!path.ok()) {
    return path.error();
  }
  const HANDLE handle =
      Open(path.value(), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
      return FileErrc::kHeldElsewhere;
    }
    return Win32Error(error);
  }
  FileHandle file(Held(handle));
  const auto facts = FactsOfNative(handle);
  if (!facts.ok()) {
    return facts.error();
  }
  if (facts->kind == EntryKind::kLink) {
    return FileErrc::kIsALink;
  }
  if (facts->kind == EntryKind::kFolder) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  return file;
}

Result<void> RemoveEntry(const Folder& folder, const std::string& name) {
  const auto path = EntryPath(folder, name);
  if (!path.ok()) {
    return path.error();
  }
  // A file open elsewhere goes as soon as the last handle to it closes; every handle this program
  // opens allows that.
  return Win32ErrorUnless(::DeleteFileW(LongForm(path.value()).c_str()));
}

Result<void> RemoveLink(const Folder& folder, const std::string& name) {
  const auto path = EntryPath(folder, name);
  if (!path.ok()) {
    return path.error();
  }
  // The link itself is opened, never what it points at, and it is that handle, once it has shown
  // itself a link, that is marked for deletion: nothing put at the name meanwhile can be removed
  // in its place.
  const HANDLE handle = Open(path.value(), DELETE | FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    return Win32Error();
  }
  const auto facts = FactsOfNative(handle);
  std::error_code error = facts.ok() ? std::error_code() : facts.error();
  if (!error && facts->kind != EntryKind::kLink) {
    error = make_error_code(FileErrc::kNotALink);
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!error && !::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                              sizeof disposition)) {
    error = Win32Error();
  }
  ::CloseHandle(handle);  // the link goes as this, the last handle to it, closes
  if (error) {
    return error;
  }
  return {};
}

Result<std::vector<std::string>> EntryNames(const Folder& folder) {
  // The folder is held open, so that its path (the final one, taken when it was opened) leads to
  // it for as long as it is held.
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder.path(), error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(Utf8FileName(it->path()));
  }
  if (error) {
    return error;
  }
  return names;
}

Result<void> CheckRemovable(const Folder& folder, const std::string& name) {
  const auto path = EntryPath(folder, name);
  if (!path.ok()) {
    return path.error();
  }
  const DWORD attributes = ::GetFileAttributesW(LongForm(path.value()).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return Win32Error();
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  // DeleteFileW refuses a read-only file.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return std::make_error_code(std::errc::operation_not_permitted);
  }
  return {};
}

namespace {

// Renames `from` to `to` in the folder, which is held open without leave to delete: its path names
// the folder that was opened.
Result<void> MoveInFolder(const Folder& folder, const std::string& from, const std::string& to,
                          DWORD flags) {
  const auto from_path = EntryPath(folder, from);
  if (!from_path.ok()) {
    return from_path.error();
  }
  const auto to_path = EntryPath(folder, to);
  if (!to_path.ok()) {
    return to_path.error();
  }
  return Win32ErrorUnless(::MoveFileExW(LongForm(from_path.value()).c_str(),
                                        LongForm(to_path.value()).c_str(),
                                        flags | MOVEFILE_WRITE_THROUGH));
}

}  // namespace

Result<void> RenameNoReplace(const Folder& folder, const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING a name that is taken fails the rename (ERROR_ALREADY_EXISTS).
  return MoveInFolder(folder, from, to, 0);
}

Result<void> RenameReplacing(const Folder& folder, const std::string& from, const std::string& to) {
  return MoveInFolder(folder, from, to, MOVEFILE_REPLACE_EXISTING);
}

Result<void> SyncFolder(const Folder& /*folder*/) {
  // NTFS writes a rename to its journal before the rename returns; there is nothing to flush.
  return {};
}

Result<FolderRoom> RoomIn(const Folder& folder) {
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExW(LongForm(folder.path()).c_str(), &available, nullptr, nullptr)) {
    return Win32Error();
  }
  FolderRoom room;
  room.available = static_cast<std::int64_t>(available.QuadPart);
  room.block = 4096;
  room.read_only = false;
  // NTFS and FAT set no limit on the number of files beside their room: no entries.
  const std::wstring root = VolumeRoot(folder.path());
  DWORD sectors_per_cluster = 0;
  DWORD bytes_per_sector = 0;
  DWORD free_clusters = 0;
  DWORD clusters = 0;
  if (!root.empty() && ::GetDiskFreeSpaceW(root.c_str(), &sectors_per_cluster, &bytes_per_sector,
                                           &free_clusters, &clusters)) {
    room.block = std::max<std::int64_t>(std::int64_t{sectors_per_cluster} * bytes_per_sector, 1);
  }
  DWORD flags = 0;
  if (!root.empty() &&
      ::GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
    room.read_only = (flags & FILE_READ_ONLY_VOLUME) != 0;
  }
  return room;
}

Result<void> CheckWritable(const Folder& folder) {
  // Windows decides by the folder's access list, which only the file system reads rightly: a
  // file made there and gone again when it is closed is the test.
  for (int attempt = 0; attempt < 10; ++attempt) {
    unsigned char random[6] = {};
    if (auto made = RandomBytes(random); !made.ok()) {
      return made;
    }
    std::wstring name = L".orindel-probe-";
    for (const unsigned char byte : random) {
      name += static_cast<wchar_t>(L'a' + byte % 26);
    }
    const HANDLE handle = ::CreateFileW(
        LongForm(folder.path() / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle);
      return {};
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) {
      return Win32Error();
    }
  }
  return std::make_error_code(std::errc::file_exists);
}

std::size_t LongestNameIn(const Folder& folder) {
  const std::wstring root = VolumeRoot(folder.path());
  DWORD longest = 0;
  if (!root.empty() &&
      ::GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, &longest, nullptr, nullptr, 0) &&
      longest > 0) {
    return longest;
  }
  return 255;
}

std::size_t NameLength(std::string_view name) {
  const auto wide = Utf16FromUtf8(name);
  return wide ? wide->size() : name.size();
}

Result<FileHandle> OpenForReading(const std::filesystem::path& path) {
  const HANDLE handle = Open(path, GENERIC_READ, OPEN_EXISTING, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    return Win32Error();
  }
  return FileHandle(Held(handle));
}

std::optional<FileFacts> PathFacts(const std::filesystem::path& path) {
  return FactsAt(path, Links::kFollow);
}

std::filesystem::path PathAsStored(const std::filesystem::path& path) {
  std::wstring stored = path.native();
  std::vector<wchar_t> room(32768);
  const auto take = [&](DWORD length) {
    if (length > 0 && length < room.size()) {
      stored.assign(room.data(), length);
    }
  };
  if (!stored.empty()) {
    take(::GetFullPathNameW(stored.c_str(), static_cast<DWORD>(room.size()), room.data(), nullptr));
    take(::GetLongPathNameW(stored.c_str(), room.data(), static_cast<DWORD>(room.size())));
  }
  std::filesystem::path result(stored);
  if (!result.has_filename()) {
    return result;
  }
  // Read as the split reads its source's name, so that the window names the file as its pieces
  // will be named. Its attributes only: a file this user may not read has a name all the same.
  const HANDLE handle = Open(result, FILE_READ_ATTRIBUTES, OPEN_EXISTING, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    return result;
  }
  const FileHandle file(Held(handle));
  return result.parent_path() / PathFromUtf8(StoredFileName(file.get(), result));
}

bool CanListFolder(const std::filesystem::path& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(LongForm(path / L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    return false;
  }
  ::FindClose(search);
  return true;
}

Result<FileFacts> FactsOf(NativeHandle file) {
  return FactsOfNative(Native(file));
}

Result<std::size_t> ReadAt(NativeHandle file, std::span<char> bytes, std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), DWORD{1} << 30));
  DWORD got = 0;
  if (!::ReadFile(Native(file), bytes.data(), wanted, &got, &at)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_HANDLE_EOF) {
      return Win32Error(error);
    }
    got = 0;
  }
  return std::size_t{got};
}

Result<void> WriteAllAt(NativeHandle file, std::string_view bytes, std::int64_t offset) {
  while (!bytes.empty()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(Native(file), bytes.data(), wanted, &written, &at)) {
      return Win32Error();
    }
    if (written == 0) {
      return std::make_error_code(std::errc::io_error);
    }
    bytes.remove_prefix(written);
    offset += written;
  }
  return {};
}

Result<void> SetLength(NativeHandle file, std::int64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  return Win32ErrorUnless(
      ::SetFileInformationByHandle(Native(file), FileEndOfFileInfo, &end, sizeof end));
}

Result<void> SyncFile(NativeHandle file) {
  return Win32ErrorUnless(::FlushFileBuffers(Native(file)));
}

Result<void> StartWriteback(NativeHandle file) {
  // Windows starts no writeback on request: the wait is taken now, piece by piece, so that the
  // one at the end is short.
  return SyncFile(file);
}

std::optional<std::int64_t> LargestFileAllowed() {
  return std::nullopt;  // Windows sets a process no limit on the size of what it writes
}

Result<void> SetPermissions(NativeHandle /*file*/, std::uint32_t /*permissions*/) {
  return {};  // a new file takes its folder's access list, as a copy made there would
}

Result<void> LockExclusive(NativeHandle file) {
  // One byte far beyond any data: the lock keeps a second run out without keeping this process's
  // other handles from reading the file, as a lock on its bytes would.
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;
  if (::LockFileEx(Native(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &at)) {
    return {};
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
    return FileErrc::kLockHeld;
  }
  return Win32Error(error);
}

Result<void> AllowHoles(NativeHandle file) {
  DWORD returned = 0;
  if (!::DeviceIoControl(Native(file), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned,
                         nullptr)) {
    // A file system without sparse files (FAT) writes the zeros; the bytes are the same.
    const DWORD error = ::GetLastError();
    if (error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED) {
      return Win32Error(error);
    }
  }
  return {};
}

Result<DataStretch> NextData(NativeHandle file, std::int64_t from, std::int64_t end) {
  if (from >= end) {
    return DataStretch{end, end};
  }
  FILE_ALLOCATED_RANGE_BUFFER query{};
  query.FileOffset.QuadPart = from;
  query.Length.QuadPart = end - from;
  FILE_ALLOCATED_RANGE_BUFFER ranges[1]{};
  DWORD returned = 0;
  if (!::DeviceIoControl(Native(file), FSCTL_QUERY_ALLOCATED_RANGES, &query, sizeof query, ranges,
                         sizeof ranges, &returned, nullptr) &&
      ::GetLastError() != ERROR_MORE_DATA) {
    return DataStretch{from, end};  // a file system that cannot tell: all of it is data
  }
  if (returned < sizeof ranges[0]) {
    return DataStretch{end, end};  // nothing allocated from here on
  }
  DataStretch stretch;
  stretch.start = std::clamp<std::int64_t>(ranges[0].FileOffset.QuadPart, from, end);
  stretch.end = std::clamp<std::int64_t>(ranges[0].FileOffset.QuadPart + ranges[0].Length.QuadPart,
                                         stretch.start, end);
  if (stretch.end == stretch.start) {
    stretch.end = end;  // an answer that makes no sense: copy the rest
  }
  return stretch;
}

Result<void> RandomBytes(std::span<unsigned char> bytes) {
  const CngFunctions& cng = Cng();
  if (cng.missing) {
    return cng.missing;
  }
  const NTSTATUS status = cng.gen_random(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                         BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) {
    return NtStatusError(status);
  }
  return {};
}

SystemTextEncoding SettingsTextEncoding() {
  return SystemTextEncoding::kAnsiOrUtf16;
}

std::string StoredFileName(NativeHandle file, const std::filesystem::path& path) {
  const std::wstring given = path.filename().wstring();
  const std::wstring stored = FinalPath(Native(file), path).filename().wstring();
  // The file's own name only where it is the one given in another case: a link is named as given,
  // not by where it leads.
  if (!given.empty() && !stored.empty() &&
      ::CompareStringOrdinal(given.c_str(), static_cast<int>(given.size()), stored.c_str(),
                             static_cast<int>(stored.size()), TRUE) == CSTR_EQUAL) {
    return Utf8FromPath(std::filesystem::path(stored));
  }
  return Utf8FileName(path);
}

}  // namespace orindel
