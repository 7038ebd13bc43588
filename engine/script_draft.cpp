#include "engine/script_draft.h"

#include "engine/errors.h"
#include "engine/folder.h"
#include "engine/join_script.h"

namespace orindel {

void ScriptDraft::Release() {
  if (ours_) {
    (void)Discard();  // a draft that cannot be removed is one a later run finds and removes
  }
  file_.reset();
}

namespace {

// What a killed run left is the start of a script for this name; anything else is the user's.
bool IsStaleDraft(const Folder& folder, const std::string& name, std::string_view bare_name) {
  const std::size_t limit = JoinScriptSizeLimit(LongestNameIn(folder));
  const auto bytes = ReadSmallFile(folder, name, limit, Links::kRefuse);
  return bytes.ok() && IsJoinScriptDraftOf(bytes.value(), bare_name);
}

// Removes what stands at the draft's name when a killed run of this user left it there: a file of
// this user's with no other name, which no run holds (its lock is free) and which holds the start
// of a script for this name. Nothing when it is gone, whoever removed it; otherwise why it stays.
Result<void> RemoveStaleDraft(const Folder& folder, const std::string& name,
                              std::string_view bare_name) {
  const auto leftover = OpenLeftover(folder, name);  // and locked while it is looked at
  if (!leftover.ok()) {
    const std::error_code error = leftover.error();
    if (error == std::errc::no_such_file_or_directory || error == EngineErrc::kReplacedMeanwhile) {
      return {};  // the caller looks again
    }
    if (error == FileErrc::kLockHeld) {
      return EngineErrc::kSplitUnderWay;
    }
    return error;
  }
  if (!IsStaleDraft(folder, name, bare_name)) {
    return EngineErrc::kNotOurs;
  }
  const auto now = EntryFacts(folder, name);
  if (!now || now->id != leftover->id) {
    return {};
  }
  if (auto removed = RemoveEntry(folder, name);
      !removed.ok() && removed.error() != std::errc::no_such_file_or_directory) {
    return removed;
  }
  return {};
}

}  // namespace

Result<void> ScriptDraft::Claim(const Folder& folder, std::string bare_name) {
  folder_ = &folder;
  bare_name_ = std::move(bare_name);
  const std::string name = JoinScriptDraftName(bare_name_);
  // Another run may take the name, or remove what is there, between any two steps; each time the
  // name is looked at again.
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto made = CreateLockedFile(folder, name);
    if (made.ok()) {
      file_ = std::move(made->file);
      identity_ = made->id;
      ours_ = true;
      return {};
    }
    const std::error_code error = made.error();
    if (error == std::errc::file_exists) {
      if (auto stays = RemoveStaleDraft(folder, name, bare_name_); !stays.ok()) {
        return stays;
      }
    } else if (error != EngineErrc::kTakenMeanwhile) {
      if (error == FileErrc::kIsALink || error == std::errc::is_a_directory) {
        return EngineErrc::kNotOurs;
      }
      return error;
    }
  }
  return EngineErrc::kSplitUnderWay;
}

Result<void> ScriptDraft::Write(std::string_view bytes) {
  if (auto done = SetLength(file_.get(), 0); !done.ok()) {
    return done;
  }
  return WriteAllAt(file_.get(), bytes, 0);
}

Result<void> ScriptDraft::Publish(Durability durability) {
  const std::string name = JoinScriptFileName(bare_name_);
  const auto placed = PutInPlace(*folder_, {file_.get(), JoinScriptDraftName(bare_name_)}, name,
                                 NewFilePermissions(), durability, Replacing::kNever);
  if (!placed.ok()) {
    // A name that may not outlive a power cut: the split has not ended well, and a script that
    // does not stand for good is taken away with the run's other files.
    if (placed.error().named()) {
      if (const auto now = EntryFacts(*folder_, name); now && now->id == identity_) {
        (void)RemoveEntry(*folder_, name);  // the failed sync is the reason
      }
    }
    return placed.error().error;
  }
  ours_ = false;
  file_.reset();  // and with it the lock: the split of this name is over
  return {};
}

Result<void> ScriptDraft::Discard() {
  Result<void> removed;
  if (file_.is_open()) {
    // Only the draft this run holds: the path is looked at once more, since a user may have
    // moved it aside.
    const std::string name = JoinScriptDraftName(bare_name_);
    const auto now = EntryFacts(*folder_, name);
    if (now && now->id == identity_) {
      removed = RemoveEntry(*folder_, name);
    }
  }
  ours_ = false;
  file_.reset();
  return removed;
}

}  // namespace orindel
