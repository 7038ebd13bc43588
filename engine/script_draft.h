#pragma once

#include <string>
#include <string_view>

#include "base/file_system.h"
#include "base/put_in_place.h"

namespace orindel {

// The join script of a split under way: NAME.bat.tmp in the save folder, which becomes NAME.bat
// only once every piece is whole, so that no script ever lists a piece that is missing or cut
// short, whether the run ends by a failure, a signal, a crash or a power cut.
//
// The draft is always this run's own: made new, for this user alone, and given the permissions a
// script should have only when it is published. It is also what keeps two runs of one name in one
// folder apart: its run holds an exclusive lock on it, which the system drops when the process
// ends, however it ends, and which no other user can take, since no other user may open it. A
// second run that finds the draft locked is refused. A draft that a killed run of this user left
// (a file of this user's, of one name, unlocked, holding the start of a script for this name) is
// removed and made anew; anything else at the name is somebody else's and stays.
class ScriptDraft {
 public:
  ScriptDraft() = default;
  ScriptDraft(const ScriptDraft&) = delete;
  ScriptDraft& operator=(const ScriptDraft&) = delete;
  ~ScriptDraft() { Release(); }

  // Makes the draft for `bare_name` in `folder` (an open folder), empty, removing one that a
  // killed run left first. EngineErrc::kSplitUnderWay when another run holds it; when something
  // else stands at its name: EngineErrc::kOtherOwner (another user's), kOtherNames (a file with
  // hard links), kNotOurs (a link, a folder, a file of other contents).
  Result<void> Claim(const Folder& folder, std::string bare_name);

  // Which file the draft is, to tell it from the source.
  const FileId& identity() const { return identity_; }

  // Replaces the draft's contents with `bytes`.
  Result<void> Write(std::string_view bytes);

  // Gives the draft the permissions of a new file, puts it on disk and gives it the script's name,
  // which must be free: a NAME.bat that appeared meanwhile is never replaced (errc::file_exists).
  Result<void> Publish(Durability durability);

  // Removes the draft now, for a run that ends without its script.
  Result<void> Discard();

  // Lets a draft that is not published go: removed when this run made it or wrote to it, left
  // as it was found otherwise (a refused run touches nothing).
  void Release();

 private:
  const Folder* folder_ = nullptr;
  std::string bare_name_;
  FileHandle file_;  // open and locked while claimed
  FileId identity_;
  bool ours_ = false;  // made by this run and not yet published, so this run removes it
};

}  // namespace orindel
