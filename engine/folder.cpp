#include "folder.h"

#include "errors.h"

namespace orindel {

std::error_code RegularFileFacts(NativeHandle file, FileFacts& facts) {
  auto got = FactsOf(file);
  if (!got.ok()) {
    return got.error();
  }
  facts = got.value();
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
  auto opened = OpenForReading(folder, name, follow_links);
  if (!opened.ok()) {
    return opened.error();
  }
  const FileHandle& file = opened.value();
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
    const auto read =
        ReadAt(file.get(), std::span(bytes).subspan(got), static_cast<std::int64_t>(got));
    if (!read.ok()) {
      return read.error();
    }
    if (read.value() == 0) {
      break;
    }
    got += read.value();
  }
  if (got > limit) {
    return std::make_error_code(std::errc::file_too_large);
  }
  bytes.resize(got);
  return {};
}

std::error_code CreateLockedFile(const Folder& folder, const std::string& name, FileHandle& file,
                                 FileId& id) {
  auto made = CreateNewFile(folder, name, NewFileAccess::kOwnerOnly);
  if (!made.ok()) {
    return made.error();
  }
  file = std::move(made.value());
  const auto facts = FactsOf(file.get());
  std::error_code error = facts.ok() ? std::error_code() : facts.error();
  if (!error) {
    if (auto locked = LockExclusive(file.get()); !locked.ok()) {
      error = locked.error();
    }
  }
  // Until it is locked, another run of this user's can take it for a killed run's and remove it:
  // only a file that still has the name is this run's.
  const auto now = EntryFacts(folder, name);
  const bool named = !error && now && now->id == facts->id;
  if (named) {
    id = facts->id;
    return {};
  }
  file.reset();
  if (error && error != FileErrc::kLockHeld && facts.ok() && now && now->id == facts->id) {
    (void)RemoveEntry(folder, name);  // its failure is not this one's reason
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
  auto opened = OpenExistingFile(folder, name);
  if (!opened.ok()) {
    const std::error_code error = opened.error();
    // A file another process holds open so that it cannot be opened (as Windows keeps a run's) is
    // one a run holds.
    if (error == FileErrc::kHeldElsewhere) {
      return FileErrc::kLockHeld;
    }
    return error == FileErrc::kIsALink || error == std::errc::is_a_directory
               ? std::error_code(EngineErrc::kNotOurs)
               : error;
  }
  FileHandle held = std::move(opened.value());
  const auto opened_facts = FactsOf(held.get());
  if (!opened_facts.ok()) {
    return opened_facts.error();
  }
  if (opened_facts->id != found->id || opened_facts->links != 1) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (auto locked = LockExclusive(held.get()); !locked.ok()) {
    return locked.error();
  }
  file = std::move(held);
  id = opened_facts->id;
  return {};
}

}  // namespace orindel
