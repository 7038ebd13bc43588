#include "engine/folder.h"

#include "engine/errors.h"

namespace orindel {

Result<FileFacts> RegularFileFacts(NativeHandle file) {
  auto facts = FactsOf(file);
  if (!facts.ok()) {
    return facts;
  }
  if (facts->kind == EntryKind::kFolder) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  if (facts->kind != EntryKind::kFile) {
    return EngineErrc::kNotARegularFile;
  }
  return facts;
}

Result<std::string> ReadSmallFile(const Folder& folder, const std::string& name, std::size_t limit,
                                  Links links) {
  const auto file = OpenForReading(folder, name, links);
  if (!file.ok()) {
    return file.error();
  }
  const auto facts = RegularFileFacts(file->get());
  if (!facts.ok()) {
    return facts.error();
  }
  if (static_cast<std::size_t>(facts->size) > limit) {
    return EngineErrc::kTooLargeToRead;
  }
  // One byte more than it holds is asked for, so that a file that grew since is caught.
  std::string bytes(static_cast<std::size_t>(facts->size) + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const auto read =
        ReadAt(file->get(), std::span(bytes).subspan(got), static_cast<std::int64_t>(got));
    if (!read.ok()) {
      return read.error();
    }
    if (read.value() == 0) {
      break;
    }
    got += read.value();
  }
  if (got > limit) {
    return EngineErrc::kTooLargeToRead;
  }
  bytes.resize(got);
  return bytes;
}

Result<LockedFile> CreateLockedFile(const Folder& folder, const std::string& name) {
  auto made = CreateNewFile(folder, name, NewFileAccess::kOwnerOnly);
  if (!made.ok()) {
    return made.error();
  }
  LockedFile locked{std::move(made.value()), {}};
  const auto facts = FactsOf(locked.file.get());
  std::error_code error = facts.ok() ? std::error_code() : facts.error();
  if (!error) {
    if (auto lock = LockExclusive(locked.file.get()); !lock.ok()) {
      error = lock.error();
    }
  }
  // Until it is locked, another run of this user's can take it for a killed run's and remove it:
  // only a file that still has the name is this run's.
  const auto now = EntryFacts(folder, name);
  const bool named = facts.ok() && now && now->id == facts->id;
  if (!error && named) {
    locked.id = facts->id;
    return locked;
  }
  locked.file.reset();
  if (error && error != FileErrc::kLockHeld && named) {
    (void)RemoveEntry(folder, name);  // its failure is not this one's reason
    return error;
  }
  return EngineErrc::kTakenMeanwhile;
}

Result<LockedFile> OpenLeftover(const Folder& folder, const std::string& name) {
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
    if (error == FileErrc::kIsALink || error == std::errc::is_a_directory) {
      return EngineErrc::kNotOurs;
    }
    return error;
  }
  LockedFile leftover{std::move(opened.value()), {}};
  const auto facts = FactsOf(leftover.file.get());
  if (!facts.ok()) {
    return facts.error();
  }
  if (facts->id != found->id || facts->links != 1) {
    return EngineErrc::kReplacedMeanwhile;
  }
  if (auto lock = LockExclusive(leftover.file.get()); !lock.ok()) {
    return lock.error();
  }
  leftover.id = facts->id;
  return leftover;
}

}  // namespace orindel
