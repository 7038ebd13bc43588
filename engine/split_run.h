#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_system.h"
#include "base/result.h"
#include "engine/background_writeback.h"
#include "engine/copier.h"
#include "engine/join_script.h"
#include "engine/part_plan.h"
#include "engine/script_draft.h"
#include "engine/source_file.h"
#include "engine/temporary_file.h"
#include "engine/trailing_hasher.h"

namespace orindel {

// Whether a split also writes NAME.sha256, the checksums of its pieces and of the whole file, by
// which a join can tell a piece damaged on its way.
enum class Checksums { kNone, kSha256 };

struct SplitRequest {
  std::filesystem::path source;
  std::filesystem::path folder;  // the save folder, with or without a trailing separator
  int count = kMinPartCount;
  // In place of `count`: the smallest count from 2 to 99 whose largest piece holds at most this
  // many bytes, for the length the run measures (the one it splits).
  std::optional<std::int64_t> max_piece_size = std::nullopt;
  // Whether the split counts as done only once its files are on the disk, as it does unless
  // asked: a user moves the pieces to a stick or a share as soon as the split says it is done,
  // and after a power cut a script must never stand beside pieces that are short or empty.
  Durability durability = Durability::kOnDisk;
  Checksums checksums = Checksums::kNone;
};

enum class SplitFailure {
  kSourceUnreadable,  // the source cannot be opened, is not a regular file or has no known size
  kFolderMissing,     // the save folder does not exist or is not a folder
  kFolderNotWritable,
  kNotEnoughSpace,  // needed and available say how much
  kOutOfEntries,    // the file system can make no more files: needed and available say how many
  kPieceTooLarge,   // a piece is larger than this process may write: needed, and the limit
  kNoCountFits,     // no count gives pieces within max_piece_size: needed is the smallest there is
  kUnsafeName,      // name_problem says why the script could not name the source
  kNameTooLong,     // path is the longest name; needed its bytes, available the folder's limit
  kSourceIsOutput,  // path is the file in the save folder that the source is
  kSplitUnderWay,   // another run splits a file of this name into this folder (path: NAME there)
  kFileInTheWay,    // path is what stands where the run writes and is not the run's to remove
                    // (a NAME.bat, NAME.sha256 or draft this program did not write, a folder at
                    // a piece's name); error says why; it stays
  kCannotRemove,    // path is a file of the earlier split that cannot be removed; error says why
  kChecksumsUnusable,  // path is a NAME.sha256 that a join of the new pieces would refuse and that
                       // is no earlier split's to remove: it cannot be read, is a link, or names
                       // the pieces beside lines of someone else's; error says why, line where;
                       // it stays
  kReadFailed,         // reading the source failed during the run
  kSourceShrunk,       // the source ended before all of its planned bytes were read
  kSourceChanged,      // the source's size, time of change or identity changed during the run
  kWriteFailed,        // a piece, the checksums or the script could not be removed, created or
                       // written, or a piece could not be read back for its checksum
  kCancelled,          // the observer asked the run to stop
};

struct SplitError {
  SplitFailure failure;
  std::filesystem::path path;  // the file or folder the failure concerns
  std::error_code error;       // the system's reason, where there is one
  // kNotEnoughSpace, kOutOfEntries, kPieceTooLarge, kNoCountFits and kNameTooLong: what it
  // takes, and what there is.
  std::int64_t needed = 0;
  std::int64_t available = 0;
  ScriptNameProblem name_problem = ScriptNameProblem::kNone;
  // For a run that stopped once under way: whether it had removed files of an earlier split by
  // then, whether it had written any of its own, and those of its own it could not remove again.
  bool earlier_split_removed = false;
  bool wrote_files = false;
  std::vector<std::filesystem::path> left_behind = {};
  // Of an earlier split that was removed in part or whole: what of it is still there.
  std::vector<std::filesystem::path> earlier_left = {};
  // kChecksumsUnusable: the line of NAME.sha256 at fault, from 1; 0 for none in particular.
  std::size_t line = 0;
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
  // After piece `index` is written.
  virtual void PartFinished(int /*index*/) {}
  // Once every piece is written, now and then while the run waits for the last of their
  // checksums.
  virtual bool Checksumming() { return true; }
  // Once every piece is written, before the run waits for piece `index` of `count` to reach the
  // disk.
  virtual bool SavingToDisk(int /*index*/, int /*count*/) { return true; }
};

// What the room rule looks at: the save folder's disk, the source, and what stands at the names
// the split removes or replaces there.
struct SplitRoomFacts {
  std::int64_t block = 1;      // what a file's size is rounded up to on that disk
  std::int64_t free = 0;       // what this user may still write there
  std::int64_t length = 0;     // the source's length
  std::int64_t allocated = 0;  // what the source takes on its own disk: less where it has holes
  int count = kMinPartCount;   // the pieces
  std::int64_t script = 0;     // the join script's length
  std::int64_t checksums = 0;  // the checksum file's length; 0 for none
  // The new files this user may still make there, the draft already made; none for no limit.
  std::optional<std::int64_t> free_entries;
  std::vector<FileFacts> replaced;  // the entries at the names the run removes or replaces
};

struct SplitRoom {
  std::int64_t needed = 0;     // what the pieces, the script and any checksums will take
  std::int64_t available = 0;  // the free room and what removing the stale files gives back
  // The same for the files themselves: the pieces and the checksums' draft, against the files
  // the disk may still make
  // once the earlier ones are gone (both 0 where the file system sets no limit).
  std::int64_t entries_needed = 0;
  std::int64_t entries_available = 0;
  bool enough = false;          // room for the bytes
  bool enough_entries = false;  // room for the files
};

// Whether the files of a split fit the disk: what they will take there, block by block and file
// by file, against the room there is once the files an earlier split left are gone. Only a file
// whose last name goes gives its blocks back.
SplitRoom RoomForSplit(const SplitRoomFacts& facts);

// The files of a split: NAME[01].bun to NAME[NN].bun, NAME.bat and NAME.sha256 in the save folder.
std::filesystem::path PartPath(const std::filesystem::path& folder, std::string_view bare_name,
                               int index);
std::filesystem::path ScriptPath(const std::filesystem::path& folder, std::string_view bare_name);
std::filesystem::path ChecksumPath(const std::filesystem::path& folder, std::string_view bare_name);

// The split's first checks of its source, which the window also makes as soon as a file is
// chosen: that it opens for reading as a regular file (measured then), and that the join script
// can name it and its pieces.
Result<SourceFile, SplitError> OpenSourceForSplit(const std::filesystem::path& source);
Result<void, SplitError> CheckSourceName(const std::filesystem::path& source);

// One split of one source. Prepare checks everything it can before anything in the save folder is
// touched, and claims the name there for this run; Execute then removes what an earlier split of
// the same name left (its script first, then its checksums, then its pieces numbered from 01
// without a gap), writes the pieces one after the other and, once all are whole, puts the checksums
// (when asked for) and then the script in place. The checksums are of the pieces as they were
// written, read back as they are written. Every file is named through the save folder opened once,
// so a folder renamed or replaced by a link meanwhile takes the files with it. A failure during
// Execute removes every file this run wrote, since pieces with a script that rebuilds a wrong file
// are worse than none; the script never exists beside pieces that are not all there.
class SplitRun {
 public:
  explicit SplitRun(SplitRequest request, CopyOptions copy = {});
  ~SplitRun();
  SplitRun(const SplitRun&) = delete;
  SplitRun& operator=(const SplitRun&) = delete;

  // Opens the source and takes its length, once for the whole run (the count for a largest piece
  // is chosen from it); checks the count, the name (for the script, for Windows and for the
  // folder's file system), the folder (exists, may be written), that no other run splits this
  // name into it, that the source is none of the files the split replaces, that a NAME.bat there
  // is a script this program wrote, that a NAME.sha256 there is an earlier split's checksums (to
  // go with it) or, for a run without checksums of its own, one that names none of its pieces (to
  // stay), that every file the run removes can be removed and nothing but a file stands where a
  // piece goes, that no piece is larger than this process may write, and the room the files will
  // take, bytes and files (counting what removing the earlier ones gives back). Whatever it finds,
  // it finds before anything of an earlier split is touched.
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
  // The count the run cuts into: the request's, or the one Prepare chose for a largest piece.
  int count() const { return request_.count; }

 private:
  SplitError Refuse(SplitError error);
  // The steps of Prepare, in their order.
  Result<void, SplitError> OpenSource();
  Result<void, SplitError> ChooseCount();
  Result<void, SplitError> CheckName();
  Result<void, SplitError> OpenFolder();
  Result<void, SplitError> CheckNameLengths();
  Result<void, SplitError> ClaimName();
  Result<void, SplitError> CheckFolderContents();
  // What stands at a name the run removes or replaces.
  struct Standing {
    std::string name;
    FileFacts facts;
  };
  std::vector<std::string> ListReplaced();
  Result<void, SplitError> CheckSourceIsNoOutput(const std::vector<Standing>& replaced);
  Result<void, SplitError> JudgeEarlierChecksums();
  Result<void, SplitError> CheckEarlierFilesAreOurs();
  Result<void, SplitError> CheckRemovals(const std::vector<Standing>& replaced);
  Result<void, SplitError> CheckPieceSizeLimit();
  Result<void, SplitError> CheckRoom(const std::vector<Standing>& replaced);
  Result<void, SplitError> RemoveEarlierSplit(SplitObserver& observer);
  Result<void, SplitError> WritePiece(RangeCopier& copier, int index, SplitObserver& observer);
  Result<void, SplitError> CheckSourceUnchanged();
  Result<void, SplitError> PutPiecesOnDisk(SplitObserver& observer);
  Result<TrailingHasher::Digests, SplitError> FinishChecksums(SplitObserver& observer);
  Result<void, SplitError> PublishChecksums(const TrailingHasher::Digests& digests);
  void StopHashing();
  // Waits for the writeback asked for so far, where a durable run started any; the piece that
  // failed it.
  Result<void, SplitError> FinishWriteback();
  void StopWriteback();
  SplitError FailCopy(const RangeCopier& copier, const std::string& piece, std::error_code error);
  SplitError Fail(SplitFailure failure, std::filesystem::path path, std::error_code error);
  // Removes what this run wrote: its pieces, its drafts and checksums it put in place; what of
  // that stays.
  std::vector<std::filesystem::path> RemoveOwnFiles();
  std::filesystem::path InFolder(const std::string& name) const;

  SplitRequest request_;
  CopyOptions copy_;
  std::string bare_name_;
  std::int64_t length_ = 0;
  std::int64_t allocated_ = 0;
  FileHandle source_;
  FileId source_identity_;
  std::int64_t source_modified_ = 0;
  std::uint32_t source_permissions_ = 07777;
  Folder folder_;
  ScriptDraft draft_;
  std::vector<std::string> earlier_;  // what an earlier split left: its script first, then pieces
  bool earlier_checksums_ = false;    // whether NAME.sha256 there is an earlier split's
  bool prepared_ = false;
  bool abandoned_ = false;
  bool earlier_removed_ = false;
  std::vector<std::string> written_;        // pieces this run created, in order
  std::vector<FileHandle> pieces_;          // those that are whole, open until they are on the disk
  std::optional<std::string> current_;      // the piece being written, if any
  std::unique_ptr<TrailingHasher> hasher_;  // with checksums, while the pieces are written
  std::optional<TemporaryFile> checksums_draft_;
  std::optional<FileId> checksums_published_;  // NAME.sha256, once this run has put it in place
  // For a durable run, while the pieces are written; it goes before the pieces it starts.
  std::unique_ptr<BackgroundWriteback> writeback_;
};

}  // namespace orindel
