#include "ini_file.h"

#include <filesystem>

#include "file_system.h"
#include "ini_text.h"
#include "path_text.h"

namespace orindel::settings {

namespace {

// The file's first bytes, at most kLargestSettingsFile of them; nothing when it cannot be read.
std::optional<std::string> ReadHead(const std::filesystem::path& path) {
  FileHandle file;
  FileFacts facts;
  if (OpenForReading(path, file) || FactsOf(file.get(), facts) || facts.kind != EntryKind::kFile) {
    return std::nullopt;
  }
  std::string bytes(kLargestSettingsFile, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    std::size_t got = 0;
    if (ReadAt(file.get(), std::span(bytes).subspan(filled), static_cast<std::int64_t>(filled),
               got)) {
      return std::nullopt;
    }
    if (got == 0) {
      break;
    }
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

// Writes `bytes` to a new file of a name of its own beside `target`, with `permissions`, and
// puts it on disk; its name, or nothing when that failed (and it is gone again).
std::optional<std::string> WriteBeside(const Folder& folder, const std::string& target,
                                       std::string_view bytes, std::uint32_t permissions) {
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6] = {};
    if (RandomBytes(random)) {
      return std::nullopt;
    }
    std::string name = "." + target + ".";
    for (const unsigned char byte : random) {
      name += kLetters[byte % (sizeof kLetters - 1)];
    }
    FileHandle file;
    const auto made = CreateNewFile(folder, name, file);
    if (made == std::errc::file_exists) {
      continue;
    }
    if (made) {
      return std::nullopt;
    }
    const bool written = !SetPermissions(file.get(), permissions) &&
                         !WriteAllAt(file.get(), bytes, 0) && !SyncFile(file.get());
    if (file.Close() || !written) {
      RemoveEntry(folder, name);
      return std::nullopt;
    }
    return name;
  }
  return std::nullopt;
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

}  // namespace

std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& path) {
  const auto bytes = ReadHead(PathFromUtf8(path));
  return bytes ? ReadProfileValue(*bytes, section, key) : std::string();
}

void WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& path) {
  const std::filesystem::path target = PathFromUtf8(path);
  const auto old = ReadHead(target);
  const auto facts = PathFacts(target);
  if (facts && !old) {
    return;  // there, but not a file that can be read: leave it alone
  }
  const auto bytes = WriteProfileValue(old.value_or(""), FieldName(section), FieldName(key), value);
  if (!bytes) {
    return;
  }
  Folder folder;
  const std::filesystem::path parent = target.parent_path();
  if (folder.Open(parent.empty() ? std::filesystem::path(".") : parent)) {
    return;
  }
  const auto written =
      WriteBeside(folder, Utf8FileName(target), *bytes, facts ? facts->permissions : 0644);
  if (written && RenameReplacing(folder.path() / PathFromUtf8(*written), target)) {
    RemoveEntry(folder, *written);
  }
}

}  // namespace orindel::settings
