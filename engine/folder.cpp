#include "folder.h"

#include "errors.h"

namespace orindel {

std::error_code RegularFileFacts(NativeHandle file, FileFacts& facts) {
  if (auto error = FactsOf(file, facts)) {
    return error;
  }
  if (facts.kind == EntryKind::kFolder) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  if (facts.kind != EntryKind::kFile) {
    return EngineErrc::kNotARegularFile;
  }
  return {};
}

std::error_code ReadSmallFile(const Folder& folder, const std::string& name, std::size_t limit,
                              bool follow_links, std::string& bytes) {
  FileHandle file;
  if (auto error = OpenForReading(folder, name, follow_links, file)) {
    return error;
  }
  FileFacts facts;
  if (auto error = RegularFileFacts(file.get(), facts)) {
    return error;
  }
  if (static_cast<std::size_t>(facts.size) > limit) {
    return std::make_error_code(std::errc::file_too_large);
  }
  // One byte more than it holds is asked for, so that a file that grew since is caught.
  bytes.assign(static_cast<std::size_t>(facts.size) + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    std::size_t read = 0;
    if (auto error = ReadAt(file.get(), std::span(bytes).subspan(got),
                            static_cast<std::int64_t>(got), read)) {
      return error;
    }
    if (read == 0) {
      break;
    }
    got += read;
  }
  if (got > limit) {
    return std::make_error_code(std::errc::file_too_large);
  }
  bytes.resize(got);
  return {};
}

std::error_code CreateLockedFile(const Folder& folder, const std::string& name, FileHandle& file,
                                 FileId& id) {
  if (auto error = CreateNewFile(folder, name, file, NewFileAccess::kOwnerOnly)) {
    return error;
  }
  FileFacts facts;
  std::error_code error = FactsOf(file.get(), facts);
  if (!error) {
    error = LockExclusive(file.get());
  }
  // Until it is locked, another run of this user's can take it for a killed run's and remove it:
  // only a file that still has the name is this run's.
  const auto now = EntryFacts(folder, name);
  const bool named = !error && now && now->id == facts.id;
  if (named) {
    id = facts.id;
    return {};
  }
  file.reset();
  if (error && error != FileErrc::kLockHeld && now && now->id == facts.id) {
    RemoveEntry(folder, name);
    return error;
  }
  return std::make_error_code(std::errc::resource_unavailable_try_again);
}

std::error_code OpenLeftover(const Folder& folder, const std::string& name, FileHandle& file,
                             FileId& id) {
  const auto found = EntryFacts(folder, name);
  if (!found) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (found->kind != EntryKind::kFile) {
    return EngineErrc::kNotOurs;
  }
  if (!found->owned_by_me) {
    return EngineErrc::kOtherOwner;
  }
  if (found->links != 1) {
    return EngineErrc::kOtherNames;
  }
  if (auto error = OpenExistingFile(folder, name, file)) {
    // A file another process holds open so that it cannot be opened (as Windows keeps a run's) is
    // one a run holds.
    if (error == FileErrc::kHeldElsewhere) {
      return FileErrc::kLockHeld;
    }
    return error == FileErrc::kIsALink || error == std::errc::is_a_directory
               ? std::error_code(EngineErrc::kNotOurs)
               : error;
  }
  FileFacts opened;
  if (auto error = FactsOf(file.get(), opened)) {
    file.reset();
    return error;
  }
  if (opened.id != found->id || opened.links != 1) {
    file.reset();
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (auto error = LockExclusive(file.get())) {
    file.reset();
    return error;
  }
  id = opened.id;
  return {};
}

}  // namespace orindel
