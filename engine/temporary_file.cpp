/*
 * Creates, discards and sweeps up files that stand under random names in a folder. Making and
 * sweeping share the constants below, so whatever name is made is also one the sweep recognises.
 * Both removals happen while a handle to the file is still open, and neither reports a failure.
 */
#include "temporary_file.h"

#include <string_view>

#include "errors.h"
#include "folder.h"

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

}  // namespace

Result<TemporaryFile> MakeTemporaryFile(const Folder& folder) {
  TemporaryFile temporary;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kTemporaryRandomLength] = {};
    if (auto done = RandomBytes(random); !done.ok()) {
      return done.error();
    }
    temporary.name = kTemporaryPrefix;
    for (const unsigned char byte : random) {
      // The remainder wraps around the 62 letters: byte 61 gives '9', 62 gives 'a' again.
      temporary.name += kTemporaryLetters[byte % kTemporaryLetters.size()];
    }
    auto made = CreateLockedFile(folder, temporary.name);
    if (made.ok()) {
      temporary.file = std::move(made->file);
      temporary.id = made->id;
      return temporary;
    }
    // Only a name already taken is worth another draw; any other error would likely repeat, so it
    // ends the loop.
    if (made.error() != std::errc::file_exists && made.error() != EngineErrc::kTakenMeanwhile) {
      return made.error();
    }
  }
  return std::make_error_code(std::errc::file_exists);
}

void RemoveStaleTemporaries(const Folder& folder) {
  const auto names = EntryNames(folder);
  if (!names.ok()) {
    return;
  }
  for (const std::string& name : names.value()) {
    if (!IsTemporaryName(name)) {
      continue;
    }
    // Held, and so locked, while it is removed.
    if (const auto leftover = OpenLeftover(folder, name); leftover.ok()) {
      (void)RemoveEntry(folder, name);  // what cannot be removed stays
    }
  }
}

void DiscardTemporary(const Folder& folder, TemporaryFile& temporary) {
  if (!temporary.file.is_open()) {
    return;
  }
  // Still open, and so still locked: nobody else can have taken the name meanwhile.
  if (const auto now = EntryFacts(folder, temporary.name); now && now->id == temporary.id) {
    (void)RemoveEntry(folder, temporary.name);  // the caller has a failure of its own to report
  }
  temporary.file.reset();
}

}  // namespace orindel
