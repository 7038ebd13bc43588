#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "copier.h"
#include "file_system.h"
#include "join_script.h"
#include "part_plan.h"
#include "result.h"
#include "script_draft.h"

namespace orindel {

struct SplitRequest {
  std::filesystem::path source;
  std::filesystem::path folder;  // the save folder, with or without a trailing separator
  int count = kMinPartCount;
};

enum class SplitFailure {
  kSourceUnreadable,  // the source cannot be opened, is not a regular file or has no known size
  kFolderMissing,     // the save folder does not exist or is not a folder
  kFolderNotWritable,
  kNotEnoughSpace,  // needed and available say how much
  kUnsafeName,      // name_problem says why the script could not name the source
  kNameTooLong,     // path is the longest name; needed its bytes, available the folder's limit
  kSourceIsOutput,  // path is the file in the save folder that the source is
  kSplitUnderWay,   // another run splits a file of this name into this folder (path: NAME there)
  kFileInTheWay,    // path is a NAME.bat (or draft) that this program did not write; it stays
  kReadFailed,      // reading the source failed during the run
  kSourceShrunk,    // the source ended before all of its planned bytes were read
  kWriteFailed,     // a piece or the script could not be removed, created or written
  kCancelled,       // the observer asked the run to stop
};

struct SplitError {
  SplitFailure failure;
  std::filesystem::path path;  // the file or folder the failure concerns
  std::error_code error;       // the system's reason, where there is one
  std::int64_t needed = 0;     // kNotEnoughSpace, kNameTooLong: what it takes, and what there is
  std::int64_t available = 0;
  ScriptNameProblem name_problem = ScriptNameProblem::kNone;
  // For a run that stopped once under way: whether it had removed files of an earlier split by
  // then, whether it had written any of its own, and those of its own it could not remove again.
  bool earlier_split_removed = false;
  bool wrote_files = false;
  std::vector<std::filesystem::path> left_behind = {};
};

// What a run tells while it works, and where it may be stopped. Every call comes from inside
// Execute, on its thread; a call that returns false stops the run (kCancelled).
class SplitObserver {
 public:
  virtual ~SplitObserver() = default;
  // Before file `index` of the `total` files an earlier split left is removed.
  virtual bool RemovingEarlierFile(int /*index*/, int /*total*/) { return true; }
  // Before piece `index` of `count` is cut.
  virtual bool PartStarted(int /*index*/, int /*count*/) { return true; }
  // During a piece, after each chunk: `done` of `size` bytes of this piece are written.
  virtual bool PartProgress(int /*index*/, std::int64_t /*done*/, std::int64_t /*size*/) {
    return true;
  }
  // After piece `index` is written and closed.
  virtual void PartFinished(int /*index*/) {}
};

// What the room rule looks at: the save folder's disk, the source, and what stands at the names
// the split removes or replaces there.
struct SplitRoomFacts {
  std::int64_t block = 1;        // what a file's size is rounded up to on that disk
  std::int64_t free = 0;         // what this user may still write there
  std::int64_t length = 0;       // the source's length
  std::int64_t allocated = 0;    // what the source takes on its own disk: less where it has holes
  int count = kMinPartCount;     // the pieces
  std::int64_t script = 0;       // the join script's length
  std::int64_t stale_draft = 0;  // what a killed run's draft holds, given back as it is written
  std::vector<FileFacts> replaced;  // the entries at the names the run removes or replaces
};

struct SplitRoom {
  std::int64_t needed = 0;     // what the pieces and the script will take
  std::int64_t available = 0;  // the free room and what removing the stale files gives back
  bool enough = false;
};

// Whether the files of a split fit the disk: what they will take there, block by block, against
// the room there is once the files an earlier split left are gone.
SplitRoom RoomForSplit(const SplitRoomFacts& facts);

// The files of a split: NAME[01].bun to NAME[NN].bun and NAME.bat in the save folder.
std::filesystem::path PartPath(const std::filesystem::path& folder, std::string_view bare_name,
                               int index);
std::filesystem::path ScriptPath(const std::filesystem::path& folder, std::string_view bare_name);

// One split of one source. Prepare checks everything it can before anything in the save folder is
// touched, and claims the name there for this run; Execute then removes what an earlier split of
// the same name left (its script first, then its pieces numbered from 01 without a gap), writes
// the pieces one after the other and, once all are whole, puts the script in place. Every file is
// named through the save folder opened once, so a folder renamed or replaced by a link meanwhile
// takes the files with it. A failure during Execute removes every file this run wrote, since
// pieces with a script that rebuilds a wrong file are worse than none; the script never exists
// beside pieces that are not all there.
class SplitRun {
 public:
  explicit SplitRun(SplitRequest request, CopyOptions copy = {});
  ~SplitRun();
  SplitRun(const SplitRun&) = delete;
  SplitRun& operator=(const SplitRun&) = delete;

  // Opens the source and takes its length; checks the count, the name (for the script, for
  // Windows and for the folder's file system), the folder (exists, may be written), that no other
  // run splits this name into it, that the source is none of the files the split replaces, that
  // a NAME.bat there is a script this program wrote, and the room the files will take (counting
  // what removing the earlier ones gives back).
  Result<void, SplitError> Prepare();

  // Runs the split; Prepare must have succeeded.
  Result<void, SplitError> Execute(SplitObserver& observer);

  // For a process that ends during Execute (from inside an observer call): removes the piece being
  // written and the draft script, so that what stays is whole pieces and no script. The run
  // stops at its next step, keeping those pieces.
  void Abandon();

  const SplitRequest& request() const { return request_; }
  const std::string& bare_name() const { return bare_name_; }
  std::int64_t source_length() const { return length_; }

 private:
  SplitError Refuse(SplitError error);
  Result<void, SplitError> CheckFolderContents();
  Result<void, SplitError> RemoveEarlierSplit(SplitObserver& observer);
  Result<void, SplitError> WritePiece(RangeCopier& copier, int index, SplitObserver& observer);
  SplitError FailCopy(const RangeCopier& copier, const std::string& piece, std::error_code error);
  SplitError Fail(SplitFailure failure, std::filesystem::path path, std::error_code error);
  std::filesystem::path InFolder(const std::string& name) const;

  SplitRequest request_;
  CopyOptions copy_;
  std::string bare_name_;
  std::int64_t length_ = 0;
  std::int64_t allocated_ = 0;
  FileHandle source_;
  FileId source_identity_;
  Folder folder_;
  ScriptDraft draft_;
  std::vector<std::string> earlier_;  // what an earlier split left: its script first, then pieces
  bool prepared_ = false;
  bool abandoned_ = false;
  bool earlier_removed_ = false;
  std::vector<std::string> written_;    // pieces this run created, in order
  std::optional<std::string> current_;  // the piece being written, if any
};

}  // namespace orindel
