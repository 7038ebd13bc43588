#include "script_draft.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "errors.h"
#include "folder.h"
#include "join_script.h"
#include "os_error.h"

namespace orindel {

void ScriptDraft::Release() {
  if (ours_) {
    Discard();
  }
  fd_.reset();
}

namespace {

// Opens the draft at `name`, making it when there is none; `made` says which, and `vanished` that
// a draft found there was gone by the time it was opened. A link or a folder at the name is not
// something a run left.
std::error_code OpenDraft(int folder, const std::string& name, UniqueFd& fd, bool& made,
                          bool& vanished) {
  constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  made = true;
  vanished = false;
  fd.reset(::openat(folder, name.c_str(), kFlags | O_CREAT | O_EXCL, 0666));
  if (!fd && errno == EEXIST) {
    made = false;
    fd.reset(::openat(folder, name.c_str(), kFlags));
    vanished = !fd && errno == ENOENT;
  }
  if (fd || vanished) {
    return {};
  }
  return errno == ELOOP || errno == EISDIR ? std::error_code(EngineErrc::kNotOurs) : LastError();
}

// What a killed run left is the start of a script for this name; anything else is the user's.
bool IsStaleDraft(int folder, const std::string& name, std::string_view bare_name) {
  std::string bytes;
  const std::size_t limit = JoinScriptSizeLimit(LongestNameIn(folder));
  return !ReadSmallFile(folder, name, limit, false, bytes) && IsJoinScriptDraftOf(bytes, bare_name);
}

}  // namespace

std::error_code ScriptDraft::Claim(int folder, std::string bare_name) {
  folder_ = folder;
  bare_name_ = std::move(bare_name);
  const std::string name = JoinScriptDraftName(bare_name_);
  // Another run may rename or remove the draft between the open and the lock; then the lock
  // holds a file that is no longer the draft, and the open is tried again.
  for (int attempt = 0; attempt < 16; ++attempt) {
    bool made = false;
    bool vanished = false;
    if (auto error = OpenDraft(folder, name, fd_, made, vanished)) {
      return error;
    }
    if (vanished) {
      continue;
    }
    if (::fstat(fd_.get(), &identity_) != 0) {
      return LastError();
    }
    if (!S_ISREG(identity_.st_mode)) {
      fd_.reset();
      return EngineErrc::kNotOurs;
    }
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      fd_.reset();
      return error == EWOULDBLOCK ? std::error_code(EngineErrc::kSplitUnderWay)
                                  : std::error_code(error, std::system_category());
    }
    const auto now = StatEntry(folder, name);
    if (!now || !SameFile(*now, identity_)) {
      fd_.reset();
      continue;
    }
    if (!made && !IsStaleDraft(folder, name, bare_name_)) {
      fd_.reset();
      return EngineErrc::kNotOurs;
    }
    ours_ = made;
    stale_bytes_ = made ? 0 : static_cast<std::int64_t>(identity_.st_blocks) * 512;
    return {};
  }
  return EngineErrc::kSplitUnderWay;
}

std::error_code ScriptDraft::Write(std::string_view bytes) {
  ours_ = true;
  if (::ftruncate(fd_.get(), 0) != 0) {
    return LastError();
  }
  off_t at = 0;
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd_.get(), bytes.data(), bytes.size(), at);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return LastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    at += written;
  }
  return {};
}

std::error_code ScriptDraft::Publish() {
  if (::fsync(fd_.get()) != 0) {
    return LastError();
  }
  if (auto error = RenameNoReplace(folder_, JoinScriptDraftName(bare_name_),
                                   JoinScriptFileName(bare_name_))) {
    return error;
  }
  SyncFolder(folder_);
  ours_ = false;
  fd_.reset();  // and with it the lock: the split of this name is over
  return {};
}

int ScriptDraft::Discard() {
  int error = 0;
  if (fd_) {
    // Only the draft this run holds: the path is looked at once more, since a user may have
    // moved it aside.
    const std::string name = JoinScriptDraftName(bare_name_);
    const auto now = StatEntry(folder_, name);
    if (now && SameFile(*now, identity_) && ::unlinkat(folder_, name.c_str(), 0) != 0) {
      error = errno;
    }
  }
  ours_ = false;
  fd_.reset();
  return error;
}

}  // namespace orindel
