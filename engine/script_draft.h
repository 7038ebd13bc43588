#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "file_system.h"

namespace orindel {

// The join script of a split under way: NAME.bat.tmp in the save folder, which becomes NAME.bat
// only once every piece is whole, so that no script ever lists a piece that is missing or cut
// short, whether the run ends by a failure, a signal, a crash or a power cut.
//
// The draft is also what keeps two runs of one name in one folder apart: its run holds an
// exclusive lock on it, which the system drops when the process ends, however it ends. A second
// run that finds the draft locked is refused. A draft that a killed run left is unlocked and is
// taken over by the next run of that name.
class ScriptDraft {
 public:
  ScriptDraft() = default;
  ScriptDraft(const ScriptDraft&) = delete;
  ScriptDraft& operator=(const ScriptDraft&) = delete;
  ~ScriptDraft() { Release(); }

  // Takes the draft for `bare_name` in `folder` (an open folder), making it empty if there is
  // none. EngineErrc::kSplitUnderWay when another run holds it; EngineErrc::kNotOurs when
  // something other than a draft stands at its name (a link, a folder, a file of other contents).
  std::error_code Claim(const Folder& folder, std::string bare_name);

  // The bytes a killed run left in the draft, which writing it gives back.
  std::int64_t stale_bytes() const { return stale_bytes_; }
  // Which file the draft is, to tell it from the source.
  const FileId& identity() const { return identity_; }

  // Replaces the draft's contents with `bytes`.
  std::error_code Write(std::string_view bytes);

  // Puts the draft on disk and gives it the script's name, which must be free: a NAME.bat that
  // appeared meanwhile is never replaced (errc::file_exists).
  std::error_code Publish();

  // Removes the draft now, for a run that ends without its script.
  std::error_code Discard();

  // Lets a draft that is not published go: removed when this run made it or wrote to it, left
  // as it was found otherwise (a refused run touches nothing).
  void Release();

 private:
  const Folder* folder_ = nullptr;
  std::string bare_name_;
  FileHandle file_;  // open and locked while claimed
  FileId identity_;
  std::int64_t stale_bytes_ = 0;
  bool ours_ = false;  // made or written by this run, so its to remove
};

}  // namespace orindel
