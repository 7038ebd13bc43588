#include "script_draft.h"

#include "errors.h"
#include "folder.h"
#include "join_script.h"

namespace orindel {

void ScriptDraft::Release() {
  if (ours_) {
    Discard();
  }
  file_.reset();
}

namespace {

// What a killed run left is the start of a script for this name; anything else is the user's.
bool IsStaleDraft(const Folder& folder, const std::string& name, std::string_view bare_name) {
  std::string bytes;
  const std::size_t limit = JoinScriptSizeLimit(LongestNameIn(folder));
  return !ReadSmallFile(folder, name, limit, false, bytes) && IsJoinScriptDraftOf(bytes, bare_name);
}

// Removes what stands at the draft's name when a killed run of this user left it there: a file of
// this user's with no other name, which no run holds (its lock is free) and which holds the start
// of a script for this name. Nothing when it is gone, whoever removed it; otherwise why it stays.
std::error_code RemoveStaleDraft(const Folder& folder, const std::string& name,
                                 std::string_view bare_name) {
  FileHandle file;
  FileId id;
  if (auto error = OpenLeftover(folder, name, file, id)) {
    if (error == std::errc::no_such_file_or_directory) {
      return {};  // the caller looks again
    }
    return error == FileErrc::kLockHeld ? std::error_code(EngineErrc::kSplitUnderWay) : error;
  }
  if (!IsStaleDraft(folder, name, bare_name)) {
    return EngineErrc::kNotOurs;
  }
  const auto now = EntryFacts(folder, name);
  if (!now || now->id != id) {
    return {};
  }
  if (auto removed = RemoveEntry(folder, name);
      !removed.ok() && removed.error() != std::errc::no_such_file_or_directory) {
    return removed.error();
  }
  return {};
}

}  // namespace

std::error_code ScriptDraft::Claim(const Folder& folder, std::string bare_name) {
  folder_ = &folder;
  bare_name_ = std::move(bare_name);
  const std::string name = JoinScriptDraftName(bare_name_);
  // Another run may take the name, or remove what is there, between any two steps; each time the
  // name is looked at again.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const auto error = CreateLockedFile(folder, name, file_, identity_);
    if (!error) {
      ours_ = true;
      return {};
    }
    if (error == std::errc::file_exists) {
      if (auto stays = RemoveStaleDraft(folder, name, bare_name_)) {
        return stays;
      }
    } else if (error != std::errc::resource_unavailable_try_again) {
      return error == FileErrc::kIsALink || error == std::errc::is_a_directory
                 ? std::error_code(EngineErrc::kNotOurs)
                 : error;
    }
  }
  return EngineErrc::kSplitUnderWay;
}

std::error_code ScriptDraft::Write(std::string_view bytes) {
  if (auto done = SetLength(file_.get(), 0); !done.ok()) {
    return done.error();
  }
  if (auto done = WriteAllAt(file_.get(), bytes, 0); !done.ok()) {
    return done.error();
  }
  return {};
}

std::error_code ScriptDraft::Publish(Durability durability) {
  if (auto done = SetPermissions(file_.get(), NewFilePermissions()); !done.ok()) {
    return done.error();
  }
  if (durability == Durability::kOnDisk) {
    if (auto done = SyncFile(file_.get()); !done.ok()) {
      return done.error();
    }
  }
  if (auto done = RenameNoReplace(*folder_, JoinScriptDraftName(bare_name_),
                                  JoinScriptFileName(bare_name_));
      !done.ok()) {
    return done.error();
  }
  if (durability == Durability::kOnDisk) {
    SyncFolder(*folder_);
  }
  ours_ = false;
  file_.reset();  // and with it the lock: the split of this name is over
  return {};
}

std::error_code ScriptDraft::Discard() {
  std::error_code error;
  if (file_.is_open()) {
    // Only the draft this run holds: the path is looked at once more, since a user may have
    // moved it aside.
    const std::string name = JoinScriptDraftName(bare_name_);
    const auto now = EntryFacts(*folder_, name);
    if (now && now->id == identity_) {
      if (auto removed = RemoveEntry(*folder_, name); !removed.ok()) {
        error = removed.error();
      }
    }
  }
  ours_ = false;
  file_.reset();
  return error;
}

}  // namespace orindel
