#include "settings/ini_file.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "base/file_system.h"
#include "base/path_text.h"
#include "base/put_in_place.h"
#include "settings/ini_text.h"

namespace orindel::settings {

namespace {

// What stands at the settings file's name. A link is never followed: whoever may write the
// program's folder could point it at a file of the user's that they may not read, to have it read
// as settings and copied beside the program. It counts as no file, and its place is free for a
// file of our own. A file of another user's gives nothing either: not its values, which would
// choose the folders this user writes to, nor its mode, which would be given to a file of ours.
// It is left alone, as is anything else that is no file that can be read (a folder, a device).
struct Found {
  enum class Kind { kNothing, kLink, kFile, kOther } kind = Kind::kNothing;
  std::string head;               // a file's first bytes, at most kLargestSettingsFile of them
  bool whole = true;              // false when the file goes on past them
  std::uint32_t permissions = 0;  // a file's
};

Found Look(const Folder& folder, const std::string& name) {
  Found found;
  const auto opened = OpenForReading(folder, name, Links::kRefuse);
  if (!opened.ok()) {
    const auto entry = EntryFacts(folder, name);
    found.kind = !entry                            ? Found::Kind::kNothing
                 : entry->kind == EntryKind::kLink ? Found::Kind::kLink
                                                   : Found::Kind::kOther;
    return found;
  }
  const FileHandle& file = opened.value();
  const auto facts = FactsOf(file.get());
  if (!facts.ok() || facts->kind != EntryKind::kFile || !facts->owned_by_me) {
    found.kind = Found::Kind::kOther;
    return found;
  }
  // One byte more than is taken tells a file that goes on past the limit.
  std::string bytes(kLargestSettingsFile + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const auto got =
        ReadAt(file.get(), std::span(bytes).subspan(filled), static_cast<std::int64_t>(filled));
    if (!got.ok()) {
      found.kind = Found::Kind::kOther;
      return found;
    }
    if (got.value() == 0) {
      break;
    }
    filled += got.value();
  }
  found.kind = Found::Kind::kFile;
  found.whole = filled <= kLargestSettingsFile;
  bytes.resize(std::min(filled, kLargestSettingsFile));
  found.head = std::move(bytes);
  found.permissions = facts->permissions;
  return found;
}

// The folder of `target`, opened; nothing when it cannot be.
std::optional<Folder> FolderOf(const std::filesystem::path& target) {
  const std::filesystem::path parent = target.parent_path();
  auto folder = Folder::Open(parent.empty() ? std::filesystem::path(".") : parent);
  if (!folder.ok()) {
    return std::nullopt;
  }
  return std::move(folder.value());
}

// Cuts a name to its first 128 characters, as the fixed-size name fields of the write do.
std::string FieldName(std::string name) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && ++characters > 128) {
      name.resize(i);
      break;
    }
  }
  return name;
}

// The settings files of this process that are kept in memory instead of on disk: each one's
// contents as this run's writes left them, by the path as the caller gave it.
struct KeptFiles {
  std::mutex mutex;
  std::map<std::string, std::string> contents;
};

KeptFiles& Kept() {
  static KeptFiles kept;
  return kept;
}

// The value from the file at `path` when the run holds that file in memory; nothing otherwise.
std::optional<std::string> KeptValue(const std::string& section, const std::string& key,
                                     const std::string& path) {
  KeptFiles& kept = Kept();
  const std::lock_guard lock(kept.mutex);
  const auto it = kept.contents.find(path);
  if (it == kept.contents.end()) {
    return std::nullopt;
  }
  return ReadProfileValue(it->second, section, key);
}

// Writes the value into the file at `path` when the run holds that file in memory; whether it does.
bool WriteKept(const std::string& section, const std::string& key, const std::string& value,
               const std::string& path) {
  KeptFiles& kept = Kept();
  const std::lock_guard lock(kept.mutex);
  const auto it = kept.contents.find(path);
  if (it == kept.contents.end()) {
    return false;
  }
  if (auto bytes = WriteProfileValue(it->second, FieldName(section), FieldName(key), value)) {
    it->second = std::move(*bytes);
  }
  return true;
}

// Holds the file at `path` in memory from now on, as `contents` unless it is held already.
void KeepIniInMemory(const std::string& path, std::string contents) {
  KeptFiles& kept = Kept();
  const std::lock_guard lock(kept.mutex);
  kept.contents.emplace(path, std::move(contents));
}

// A new copy of the settings file, still open, under a name of its own.
struct Written {
  FileHandle file;
  std::string name;
};

// Writes `bytes` to a new file of a name of its own beside `target`, which has no permission bit
// beyond `permissions` from the start; nothing when that failed (and it is gone again).
std::optional<Written> WriteBeside(const Folder& folder, const std::string& target,
                                   std::string_view bytes, std::uint32_t permissions) {
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6] = {};
    if (!RandomBytes(random).ok()) {
      return std::nullopt;
    }
    std::string name = "." + target + ".";
    for (const unsigned char byte : random) {
      name += kLetters[byte % (sizeof kLetters - 1)];
    }
    auto made = CreateNewFile(folder, name, NewFileAccess::kAsACopy, permissions);
    if (!made.ok() && made.error() == std::errc::file_exists) {
      continue;
    }
    if (!made.ok()) {
      return std::nullopt;
    }
    if (!WriteAllAt(made->get(), bytes, 0).ok()) {
      made->reset();
      (void)RemoveEntry(folder, name);  // a write that is not kept is not reported either
      return std::nullopt;
    }
    return Written{std::move(made.value()), std::move(name)};
  }
  return std::nullopt;
}

}  // namespace

std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& path) {
  const auto folder = FolderOf(PathFromUtf8(path));
  if (!folder) {
    return KeptValue(section, key, path).value_or(std::string());
  }
  return ReadIniString(section, key, path, *folder);
}

std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& path, const Folder& folder) {
  if (auto kept = KeptValue(section, key, path)) {
    return std::move(*kept);
  }
  const Found found = Look(folder, Utf8FileName(PathFromUtf8(path)));
  return found.kind == Found::Kind::kFile ? ReadProfileValue(found.head, section, key)
                                          : std::string();
}

void WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& path) {
  const auto folder = FolderOf(PathFromUtf8(path));
  if (!folder) {
    (void)WriteKept(section, key, value, path);
    return;
  }
  WriteIniString(section, key, value, path, *folder);
}

void WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& path, const Folder& folder) {
  if (WriteKept(section, key, value, path)) {
    return;
  }
  const std::string name = Utf8FileName(PathFromUtf8(path));
  const Found found = Look(folder, name);
  if (found.kind == Found::Kind::kOther) {
    return;  // there, but not a file of ours that can be read: leave it alone
  }
  auto bytes = WriteProfileValue(found.head, FieldName(section), FieldName(key), value);
  if (!bytes) {
    return;
  }
  if (!found.whole || bytes->size() > kLargestSettingsFile) {
    // Written, it would lose what was not read of it, or hold what the next read would not
    // take: the file stays as it is, and the run keeps its settings to itself.
    KeepIniInMemory(path, std::move(*bytes));
    return;
  }
  // Our own file keeps who may read and write it, and nothing more; a file of our own where there
  // was none or a link is made as any new file is, whatever the link pointed at.
  constexpr std::uint32_t kReadAndWrite = 0666;
  const std::uint32_t permissions =
      found.kind == Found::Kind::kFile ? found.permissions & kReadAndWrite : NewFilePermissions();
  auto written = WriteBeside(folder, name, *bytes, permissions);
  if (!written) {
    return;
  }
  const DraftFile draft{written->file.get(), written->name};
  auto placed =
      PutInPlace(folder, draft, name, permissions, Durability::kOnDisk, Replacing::kAllowed);
  // No file can be renamed over a link to a folder on Windows; with the link gone, the name is
  // free.
  if (!placed.ok() && placed.error().step == PlaceError::Step::kName &&
      found.kind == Found::Kind::kLink && RemoveLink(folder, name).ok()) {
    placed = PutInPlace(folder, draft, name, permissions, Durability::kOnDisk, Replacing::kNever);
  }
  // Whatever fails is not reported: the settings of this run are not kept, or are kept where the
  // old ones were, which a folder that cannot be synced may lose again.
  const bool named = placed.ok() || placed.error().named();
  written->file.reset();
  if (!named) {
    (void)RemoveEntry(folder, written->name);
  }
}

void KeepIniInMemory(const std::string& path) {
  KeepIniInMemory(path, std::string());
}

}  // namespace orindel::settings
