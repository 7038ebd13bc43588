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

// Opens the draft at `name`, making it when there is none; `made` says which, and `vanished` that
// a draft found there was gone by the time it was opened. A link or a folder at the name is not
// something a run left; a draft another process holds open so that it cannot be opened (as
// Windows keeps it) is a run under way.
std::error_code OpenDraft(const Folder& folder, const std::string& name, FileHandle& file,
                          bool& made, bool& vanished) {
  made = true;
  vanished = false;
  auto error = CreateNewFile(folder, name, file);
  if (error == std::errc::file_exists) {
    made = false;
    error = OpenExistingFile(folder, name, file);
    vanished = error == std::errc::no_such_file_or_directory;
  }
  if (!error || vanished) {
    return {};
  }
  if (error == std::errc::too_many_links || error == std::errc::is_a_directory) {
    return EngineErrc::kNotOurs;
  }
  if (error == std::errc::device_or_resource_busy) {
    return EngineErrc::kSplitUnderWay;
  }
  return error;
}

// What a killed run left is the start of a script for this name; anything else is the user's.
bool IsStaleDraft(const Folder& folder, const std::string& name, std::string_view bare_name) {
  std::string bytes;
  const std::size_t limit = JoinScriptSizeLimit(LongestNameIn(folder));
  return !ReadSmallFile(folder, name, limit, false, bytes) && IsJoinScriptDraftOf(bytes, bare_name);
}

}  // namespace

std::error_code ScriptDraft::Claim(const Folder& folder, std::string bare_name) {
  folder_ = &folder;
  bare_name_ = std::move(bare_name);
  const std::string name = JoinScriptDraftName(bare_name_);
  // Another run may rename or remove the draft between the open and the lock; then the lock
  // holds a file that is no longer the draft, and the open is tried again.
  for (int attempt = 0; attempt < 16; ++attempt) {
    bool made = false;
    bool vanished = false;
    if (auto error = OpenDraft(folder, name, file_, made, vanished)) {
      return error;
    }
    if (vanished) {
      continue;
    }
    FileFacts facts;
    if (auto error = FactsOf(file_.get(), facts)) {
      file_.reset();
      return error;
    }
    if (facts.kind != EntryKind::kFile) {
      file_.reset();
      return EngineErrc::kNotOurs;
    }
    identity_ = facts.id;
    if (auto error = LockExclusive(file_.get())) {
      file_.reset();
      return error == std::errc::resource_unavailable_try_again
                 ? std::error_code(EngineErrc::kSplitUnderWay)
                 : error;
    }
    const auto now = EntryFacts(folder, name);
    if (!now || now->id != identity_) {
      file_.reset();
      continue;
    }
    if (!made && !IsStaleDraft(folder, name, bare_name_)) {
      file_.reset();
      return EngineErrc::kNotOurs;
    }
    ours_ = made;
    stale_bytes_ = made ? 0 : facts.allocated;
    return {};
  }
  return EngineErrc::kSplitUnderWay;
}

std::error_code ScriptDraft::Write(std::string_view bytes) {
  ours_ = true;
  if (auto error = SetLength(file_.get(), 0)) {
    return error;
  }
  return WriteAllAt(file_.get(), bytes, 0);
}

std::error_code ScriptDraft::Publish() {
  if (auto error = SyncFile(file_.get())) {
    return error;
  }
  if (auto error = RenameNoReplace(*folder_, JoinScriptDraftName(bare_name_),
                                   JoinScriptFileName(bare_name_))) {
    return error;
  }
  SyncFolder(*folder_);
  ours_ = false;
  file_.reset();  // and with it the lock: the split of this name is over
  return {};
}

std::error_code ScriptDraft::Discard() {
  std::error_code error;
  if (file_) {
    // Only the draft this run holds: the path is looked at once more, since a user may have
    // moved it aside.
    const std::string name = JoinScriptDraftName(bare_name_);
    const auto now = EntryFacts(*folder_, name);
    if (now && now->id == identity_) {
      error = RemoveEntry(*folder_, name);
    }
  }
  ours_ = false;
  file_.reset();
  return error;
}

}  // namespace orindel
