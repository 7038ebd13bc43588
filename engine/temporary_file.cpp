#include "engine/temporary_file.h"

#include <algorithm>
#include <string_view>

#include "engine/errors.h"
#include "engine/folder.h"

namespace orindel {

namespace {

// Changing the prefix, letters or length strands leftovers made under the old pattern, since the
// sweep no longer matches them.
constexpr std::string_view kTemporaryPrefix = ".orindel-";
constexpr std::string_view kTemporaryLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kTemporaryRandomLength = 8;

bool IsTemporaryName(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) {
    return false;
  }
  const std::string_view random = name.substr(kTemporaryPrefix.size());
  // The length must match exactly: nine characters of prefix and eight random ones, 17 in all.
  return random.size() == kTemporaryRandomLength &&
         random.find_first_not_of(kTemporaryLetters) == std::string_view::npos;
}

Result<std::string> RandomTemporaryName() {
  unsigned char random[kTemporaryRandomLength] = {};
  if (auto done = RandomBytes(random); !done.ok()) {
    return done.error();
  }
  std::string name(kTemporaryPrefix);
  for (const unsigned char byte : random) {
    name += kTemporaryLetters[byte % kTemporaryLetters.size()];
  }
  return name;
}

// The mark binds the file to its name and to itself: a copy of a leftover, a file renamed to the
// name, or one restored from a backup does not carry it.
std::string MarkOf(const std::string& name, const FileId& id) {
  return "orindel temporary " + name + " " + std::to_string(id.index);
}

// A temporary that goes when it is closed; errc::not_supported where the file system has none.
Result<TemporaryFile> MakeGoneOnClose(const Folder& folder, std::string name) {
  auto made = CreateFileGoneOnClose(folder, name);
  if (!made.ok()) {
    return made.error();
  }
  const auto facts = FactsOf(made->get());
  if (!facts.ok()) {
    return facts.error();
  }
#ifndef _WIN32
  name.clear();  // it has none
#endif
  return TemporaryFile{std::move(name), std::move(made.value()), facts->id, true};
}

// A temporary under its own name, locked, and marked where the file system keeps a mark: one
// that keeps none keeps the file unmarked, and should its run be killed, it stays, as anything
// that is not provably ours does.
Result<TemporaryFile> MakeMarked(const Folder& folder, std::string name) {
  auto made = CreateLockedFile(folder, name);
  if (!made.ok()) {
    return made.error();
  }
  (void)SetOwnMark(made->file.get(), MarkOf(name, made->id));
  return TemporaryFile{std::move(name), std::move(made->file), made->id, false};
}

}  // namespace

Result<TemporaryFile> MakeTemporaryFile(const Folder& folder) {
  bool goes_on_close = true;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto name = RandomTemporaryName();
    if (!name.ok()) {
      return name.error();
    }
    auto made = goes_on_close ? MakeGoneOnClose(folder, std::move(name.value()))
                              : MakeMarked(folder, std::move(name.value()));
    if (made.ok()) {
      return made;
    }
    const std::error_code error = made.error();
    if (goes_on_close && error == std::errc::not_supported) {
      goes_on_close = false;
    } else if (error != std::errc::file_exists && error != EngineErrc::kTakenMeanwhile) {
      return error;
    }
  }
  return std::make_error_code(std::errc::file_exists);
}

Result<void, PlaceError> PublishTemporary(const Folder& folder, TemporaryFile& temporary,
                                          const std::string& to, std::uint32_t permissions,
                                          Durability durability) {
  auto placed = PutInPlace(folder, {temporary.file.get(), temporary.name, temporary.goes_on_close},
                           to, permissions, durability, Replacing::kNever);
  if (!placed.ok() && !placed.error().named()) {
    return placed;
  }
  if (!temporary.goes_on_close) {
    // Under its own name the file is the user's: nothing of it may later pass for a leftover.
    RemoveOwnMark(temporary.file.get());
  }
  temporary.goes_on_close = false;
  temporary.name = to;
  return placed;
}

void RemoveStaleTemporaries(const Folder& folder, std::span<const FileId> keep) {
  const auto names = EntryNames(folder);
  if (!names.ok()) {
    return;
  }
  for (const std::string& name : names.value()) {
    if (!IsTemporaryName(name)) {
      continue;
    }
    // Held, and so locked, while it is looked at and removed.
    const auto leftover = OpenLeftover(folder, name);
    if (!leftover.ok() || std::find(keep.begin(), keep.end(), leftover->id) != keep.end() ||
        !HasOwnMark(leftover->file.get(), MarkOf(name, leftover->id))) {
      continue;
    }
    if (const auto now = EntryFacts(folder, name); now && now->id == leftover->id) {
      (void)RemoveEntry(folder, name);  // what cannot be removed stays
    }
  }
}

void DiscardTemporary(const Folder& folder, TemporaryFile& temporary) {
  if (!temporary.file.is_open()) {
    return;
  }
  // One that goes on close goes now. One with a name of its own is still open, and so still
  // locked: nobody else can have taken the name meanwhile.
  if (!temporary.goes_on_close) {
    if (const auto now = EntryFacts(folder, temporary.name); now && now->id == temporary.id) {
      (void)RemoveEntry(folder, temporary.name);  // the caller has a failure of its own to report
    }
  }
  temporary.file.reset();
}

}  // namespace orindel
