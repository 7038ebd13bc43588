#include "engine/split_run.h"

#include <algorithm>
#include <cassert>
#include <span>

#include "base/path_text.h"
#include "engine/checksum_file.h"
#include "engine/errors.h"
#include "engine/file_exists.h"
#include "engine/folder.h"
#include "engine/source_file.h"

namespace orindel {

namespace fs = std::filesystem;

namespace {

// How much of a piece a durable run copies between two starts of its writeback: enough that the
// starts are few, little enough that the disk is kept busy from the piece's first bytes on.
constexpr std::int64_t kWritebackStep = std::int64_t{32} << 20;

std::int64_t RoundUp(std::int64_t bytes, std::int64_t block) {
  return (bytes + block - 1) / block * block;
}

// Bytes that removing the entry gives back to its file system: none for a file that another name
// still holds, or for anything but a file.
std::int64_t FreedByRemoving(const FileFacts& entry) {
  if (entry.kind != EntryKind::kFile || entry.links > 1) {
    return 0;
  }
  return entry.allocated;
}

}  // namespace

SplitRoom RoomForSplit(const SplitRoomFacts& facts) {
  const std::int64_t block = facts.block;
  const int count = facts.count;
  std::int64_t pieces = 0;
  for (int index = 1; index <= count; ++index) {
    pieces += RoundUp(PartSize(facts.length, count, index), block);
  }
  // Pieces are written sparse where the source has holes, so only its allocated bytes need room,
  // and at most a block more for each piece whose ends fall inside one.
  pieces = std::min(pieces, RoundUp(facts.allocated, block) + count * block);
  SplitRoom room;
  room.needed = pieces + RoundUp(facts.script, block) + RoundUp(facts.checksums, block);
  std::int64_t freed = 0;
  std::int64_t entries_freed = 0;
  for (const FileFacts& entry : facts.replaced) {
    freed += FreedByRemoving(entry);
    // A link or a file whose last name goes gives its entry back; a folder is never removed.
    entries_freed += entry.kind != EntryKind::kFolder && entry.links == 1 ? 1 : 0;
  }
  room.available = facts.free + freed;
  room.enough = room.available >= room.needed;
  // The script's draft is made by then and becomes the script: only the pieces and the checksums'
  // draft are new files.
  if (facts.free_entries) {
    room.entries_needed = count + (facts.checksums > 0 ? 1 : 0);
    room.entries_available = *facts.free_entries + entries_freed;
  }
  room.enough_entries = room.entries_available >= room.entries_needed;
  return room;
}

fs::path PartPath(const fs::path& folder, std::string_view bare_name, int index) {
  return folder / PathFromUtf8(PartFileName(bare_name, index));
}

fs::path ScriptPath(const fs::path& folder, std::string_view bare_name) {
  return folder / PathFromUtf8(JoinScriptFileName(bare_name));
}

fs::path ChecksumPath(const fs::path& folder, std::string_view bare_name) {
  return folder / PathFromUtf8(ChecksumFileName(bare_name));
}

SplitRun::SplitRun(SplitRequest request, CopyOptions copy)
    : request_(std::move(request)), copy_(std::move(copy)) {
  assert(IsValidPartCount(request_.count));
}

SplitRun::~SplitRun() = default;

fs::path SplitRun::InFolder(const std::string& name) const {
  return request_.folder / PathFromUtf8(name);
}

SplitError SplitRun::Refuse(SplitError error) {
  draft_.Release();
  folder_.Close();
  source_.reset();
  return error;
}

Result<SourceFile, SplitError> OpenSourceForSplit(const fs::path& source) {
  auto opened = OpenSourceFile(source);
  if (!opened.ok()) {
    return SplitError{SplitFailure::kSourceUnreadable, source, opened.error()};
  }
  return std::move(opened.value());
}

Result<void, SplitError> CheckSourceName(const fs::path& source) {
  if (const auto checked = CheckScriptName(Utf8FileName(source)); !checked.ok()) {
    // Where no name could be checked, the system's reason goes with the error.
    SplitError error{SplitFailure::kUnsafeName, source, checked.error().code_page_error};
    error.name_problem = checked.error().problem;
    return error;
  }
  return {};
}

Result<void, SplitError> SplitRun::Prepare() {
  prepared_ = false;
  abandoned_ = false;
  draft_.Release();
  // Each step finds what it finds before anything in the save folder is touched; the claim on the
  // name comes last but one, and the folder's contents are looked at under it.
  for (const auto step :
       {&SplitRun::OpenSource, &SplitRun::ChooseCount, &SplitRun::CheckName, &SplitRun::OpenFolder,
        &SplitRun::CheckNameLengths, &SplitRun::ClaimName, &SplitRun::CheckFolderContents}) {
    if (auto checked = (this->*step)(); !checked.ok()) {
      return Refuse(std::move(checked.error()));
    }
  }
  prepared_ = true;
  return {};
}

Result<void, SplitError> SplitRun::OpenSource() {
  // A regular file of known size that opens for reading, measured now and never again.
  auto opened = OpenSourceForSplit(request_.source);
  if (!opened.ok()) {
    return opened.error();
  }
  source_ = std::move(opened->file);
  length_ = opened->length;
  allocated_ = opened->allocated;
  source_identity_ = opened->id;
  source_modified_ = opened->modified;
  source_permissions_ = opened->permissions;
  bare_name_ = opened->name;
  return {};
}

Result<void, SplitError> SplitRun::ChooseCount() {
  // The count for a largest piece, from the length just measured: the one the run splits.
  if (!request_.max_piece_size) {
    return {};
  }
  const std::optional<int> fitting = SmallestPartCount(length_, *request_.max_piece_size);
  if (!fitting) {
    SplitError error{SplitFailure::kNoCountFits, request_.source, {}};
    error.needed = length_;
    for (int count = kMinPartCount; count <= kMaxPartCount; ++count) {
      error.needed = std::min(error.needed, PartSize(length_, count, count));
    }
    error.available = *request_.max_piece_size;
    return error;
  }
  request_.count = *fitting;
  return {};
}

Result<void, SplitError> SplitRun::CheckName() {
  // The script must be able to name the source and every piece.
  return CheckSourceName(request_.source);
}

Result<void, SplitError> SplitRun::OpenFolder() {
  // There, a folder, and writable. From here on it is named through its descriptor.
  const fs::path& folder = request_.folder;
  auto opened = Folder::Open(folder);
  if (!opened.ok()) {
    const std::error_code error = opened.error();
    return SplitError{error == std::errc::permission_denied ? SplitFailure::kFolderNotWritable
                                                            : SplitFailure::kFolderMissing,
                      folder, error};
  }
  folder_ = std::move(opened.value());
  const auto room = RoomIn(folder_);
  if (!room.ok()) {
    return SplitError{SplitFailure::kFolderNotWritable, folder, room.error()};
  }
  if (room->read_only) {
    return SplitError{SplitFailure::kFolderNotWritable, folder,
                      std::make_error_code(std::errc::read_only_file_system)};
  }
  if (auto writable = CheckWritable(folder_); !writable.ok()) {
    return SplitError{SplitFailure::kFolderNotWritable, folder, writable.error()};
  }
  return {};
}

Result<void, SplitError> SplitRun::CheckNameLengths() {
  // Every name the run makes must fit the folder's file system, or the run would fail half-way.
  // Every piece's name is as long as the last one's, which the message names.
  const std::string longest_piece = PartFileName(bare_name_, request_.count);
  const std::string draft_name = JoinScriptDraftName(bare_name_);
  const std::string& longest =
      NameLength(draft_name) > NameLength(longest_piece) ? draft_name : longest_piece;
  const std::size_t limit = LongestNameIn(folder_);
  if (NameLength(longest) > limit) {
    SplitError error{SplitFailure::kNameTooLong, InFolder(longest),
                     std::make_error_code(std::errc::filename_too_long)};
    error.needed = static_cast<std::int64_t>(NameLength(longest));
    error.available = static_cast<std::int64_t>(limit);
    return error;
  }
  return {};
}

Result<void, SplitError> SplitRun::ClaimName() {
  // This name in this folder is this run's from here on, until it ends.
  const auto claimed = draft_.Claim(folder_, bare_name_);
  if (claimed.ok()) {
    return {};
  }
  const std::error_code error = claimed.error();
  const fs::path draft = InFolder(JoinScriptDraftName(bare_name_));
  if (error == EngineErrc::kSplitUnderWay) {
    return SplitError{SplitFailure::kSplitUnderWay, InFolder(bare_name_), error};
  }
  if (error == EngineErrc::kNotOurs || error == EngineErrc::kOtherOwner ||
      error == EngineErrc::kOtherNames) {
    return SplitError{SplitFailure::kFileInTheWay, draft, error};
  }
  return SplitError{SplitFailure::kWriteFailed, draft, error};
}

Result<void, SplitError> SplitRun::CheckFolderContents() {
  if (auto judged = JudgeEarlierChecksums(); !judged.ok()) {
    return judged;
  }
  // Each name looked at once: most are free, and a split of 99 pieces asked for each three times.
  std::vector<Standing> replaced;
  for (std::string& name : ListReplaced()) {
    if (auto facts = EntryFacts(folder_, name)) {
      replaced.push_back({std::move(name), *facts});
    }
  }
  if (auto checked = CheckSourceIsNoOutput(replaced); !checked.ok()) {
    return checked;
  }
  if (auto checked = CheckEarlierFilesAreOurs(); !checked.ok()) {
    return checked;
  }
  if (auto checked = CheckRemovals(replaced); !checked.ok()) {
    return checked;
  }
  if (auto checked = CheckPieceSizeLimit(); !checked.ok()) {
    return checked;
  }
  return CheckRoom(replaced);
}

std::vector<std::string> SplitRun::ListReplaced() {
  const std::string script = JoinScriptFileName(bare_name_);
  const std::string checksums = ChecksumFileName(bare_name_);
  // What an earlier split left: its script, its checksums, and its pieces numbered from 01
  // without a gap. Checksums of an earlier split go whether or not this run writes its own, or
  // they would call the new pieces damaged.
  earlier_.clear();
  if (EntryFacts(folder_, script)) {
    earlier_.push_back(script);
  }
  if (earlier_checksums_) {
    earlier_.push_back(checksums);
  }
  for (int index = 1; index <= kMaxPartCount; ++index) {
    std::string piece = PartFileName(bare_name_, index);
    if (!FileExists(folder_, piece)) {
      break;
    }
    earlier_.push_back(std::move(piece));
  }
  // Every entry the run removes or replaces: those, and the pieces of its own count.
  std::vector<std::string> replaced = earlier_;
  for (int index = 1; index <= request_.count; ++index) {
    std::string piece = PartFileName(bare_name_, index);
    if (std::find(replaced.begin(), replaced.end(), piece) == replaced.end()) {
      replaced.push_back(std::move(piece));
    }
  }
  if (std::find(replaced.begin(), replaced.end(), script) == replaced.end()) {
    replaced.push_back(script);
  }
  if (request_.checksums != Checksums::kNone &&
      std::find(replaced.begin(), replaced.end(), checksums) == replaced.end()) {
    replaced.push_back(checksums);
  }
  return replaced;
}

Result<void, SplitError> SplitRun::CheckSourceIsNoOutput(const std::vector<Standing>& replaced) {
  // The source must survive the run: it is none of those files, nor the draft.
  for (const auto& [name, facts] : replaced) {
    if (facts.id == source_identity_) {
      return SplitError{SplitFailure::kSourceIsOutput, InFolder(name), {}};
    }
  }
  if (draft_.identity() == source_identity_) {
    return SplitError{SplitFailure::kSourceIsOutput, InFolder(JoinScriptDraftName(bare_name_)), {}};
  }
  return {};
}

Result<void, SplitError> SplitRun::JudgeEarlierChecksums() {
  // A join of the new pieces reads whatever NAME.sha256 stands beside them as their checksums, so
  // the file goes with the earlier split whose pieces it names, edited or not, or stays only as
  // one that such a join passes over: the split never ends beside checksums that refuse its own
  // join. What it cannot tell for either stays, and the split is refused before anything is
  // touched.
  earlier_checksums_ = false;
  const std::string name = ChecksumFileName(bare_name_);
  const auto entry = EntryFacts(folder_, name);
  // A source that a run with checksums would replace is told as such once the names are listed.
  if (!entry || (request_.checksums != Checksums::kNone && entry->id == source_identity_)) {
    return {};
  }
  const auto read =
      ReadSmallFile(folder_, name, ChecksumFileSizeLimit(LongestNameIn(folder_)), Links::kRefuse);
  if (!read.ok()) {
    return SplitError{SplitFailure::kChecksumsUnusable, InFolder(name), read.error()};
  }
  const auto found = JudgeFoundChecksums(read.value(), bare_name_);
  if (!found.ok()) {
    SplitError error{SplitFailure::kChecksumsUnusable, InFolder(name), found.error().problem};
    error.line = found.error().line;
    return error;
  }
  if (found.value() == FoundChecksums::kEarlierSplits) {
    earlier_checksums_ = true;
    return {};
  }
  // Checksums of no split (those of a download, say) stay, unless this run needs their name,
  // and are then in its way.
  if (request_.checksums != Checksums::kNone) {
    return SplitError{SplitFailure::kFileInTheWay, InFolder(name), EngineErrc::kNotOurs};
  }
  return {};
}

Result<void, SplitError> SplitRun::CheckEarlierFilesAreOurs() {
  // A NAME.bat that is not a script this program wrote is the user's, and is not removed.
  const std::string script = JoinScriptFileName(bare_name_);
  if (std::find(earlier_.begin(), earlier_.end(), script) == earlier_.end()) {
    return {};
  }
  const auto read =
      ReadSmallFile(folder_, script, JoinScriptSizeLimit(LongestNameIn(folder_)), Links::kRefuse);
  if (!read.ok() || !IsJoinScriptOf(read.value(), bare_name_)) {
    return SplitError{SplitFailure::kFileInTheWay, InFolder(script), EngineErrc::kNotOurs};
  }
  return {};
}

Result<void, SplitError> SplitRun::CheckRemovals(const std::vector<Standing>& replaced) {
  // Whatever the run removes must go when it is removed: found now, the earlier split is kept
  // whole; found then, it would be gone with no new split in its place. A folder where a piece
  // goes is never removed.
  for (const Standing& entry : replaced) {
    const std::string& name = entry.name;
    const auto removable = CheckRemovable(folder_, name);
    if (removable.ok() || removable.error() == std::errc::no_such_file_or_directory) {
      continue;
    }
    const std::error_code error = removable.error();
    return SplitError{error == std::errc::is_a_directory ? SplitFailure::kFileInTheWay
                                                         : SplitFailure::kCannotRemove,
                      InFolder(name), error};
  }
  return {};
}

Result<void, SplitError> SplitRun::CheckPieceSizeLimit() {
  // No piece may be larger than this process may write; the last is the largest.
  const auto limit = LargestFileAllowed();
  const int count = request_.count;
  const std::int64_t largest = PartSize(length_, count, count);
  if (!limit || largest <= *limit) {
    return {};
  }
  SplitError error{SplitFailure::kPieceTooLarge, InFolder(PartFileName(bare_name_, count)),
                   std::make_error_code(std::errc::file_too_large)};
  error.needed = largest;
  error.available = *limit;
  return error;
}

Result<void, SplitError> SplitRun::CheckRoom(const std::vector<Standing>& replaced) {
  // The room: what the files will take on the disk, block by block and file by file, less what
  // the earlier ones give back.
  const auto found = RoomIn(folder_);
  if (!found.ok()) {
    return SplitError{SplitFailure::kFolderNotWritable, request_.folder, found.error()};
  }
  const FolderRoom& room = found.value();
  SplitRoomFacts facts;
  facts.block = room.block;
  facts.free = room.available;
  facts.length = length_;
  facts.allocated = allocated_;
  facts.count = request_.count;
  const auto script = JoinScriptBytes(bare_name_, request_.count);
  if (!script.ok()) {
    // The name was checked, so only the conversion can have failed since; that is told as a
    // conversion the system does not support.
    return SplitError{SplitFailure::kUnsafeName,
                      request_.source,
                      std::make_error_code(std::errc::not_supported),
                      0,
                      0,
                      ScriptNameProblem::kCodePageUnavailable};
  }
  facts.script = static_cast<std::int64_t>(script->size());
  if (request_.checksums != Checksums::kNone) {
    facts.checksums = static_cast<std::int64_t>(ChecksumFileLength(bare_name_, request_.count));
  }
  facts.free_entries = room.entries;
  for (const Standing& entry : replaced) {
    facts.replaced.push_back(entry.facts);
  }
  const SplitRoom split_room = RoomForSplit(facts);
  if (!split_room.enough) {
    SplitError error{SplitFailure::kNotEnoughSpace, request_.folder, {}};
    error.needed = split_room.needed;
    error.available = split_room.available;
    return error;
  }
  if (!split_room.enough_entries) {
    SplitError error{SplitFailure::kOutOfEntries, request_.folder,
                     std::make_error_code(std::errc::no_space_on_device)};
    error.needed = split_room.entries_needed;
    error.available = split_room.entries_available;
    return error;
  }
  return {};
}

Result<void, SplitError> SplitRun::Execute(SplitObserver& observer) {
  assert(prepared_);
  const int count = request_.count;
  written_.clear();
  pieces_.clear();
  current_.reset();
  earlier_removed_ = false;

  if (auto removed = RemoveEarlierSplit(observer); !removed.ok()) {
    return removed;
  }
  const std::string draft_name = JoinScriptDraftName(bare_name_);
  const auto script = JoinScriptBytes(bare_name_, count);
  if (!script.ok()) {
    SplitError error = Fail(SplitFailure::kUnsafeName, request_.source,
                            std::make_error_code(std::errc::not_supported));
    error.name_problem = ScriptNameProblem::kCodePageUnavailable;
    return error;
  }
  if (auto written = draft_.Write(script.value()); !written.ok()) {
    return Fail(SplitFailure::kWriteFailed, InFolder(draft_name), written.error());
  }
  if (request_.checksums != Checksums::kNone) {
    // The checksums' draft of a run that was killed would otherwise stay for good. The source
    // stays whatever its name.
    RemoveStaleTemporaries(folder_, std::span(&source_identity_, 1));
    hasher_ = std::make_unique<TrailingHasher>();
  }
  if (request_.durability == Durability::kOnDisk) {
    writeback_ = std::make_unique<BackgroundWriteback>();
  }
  RangeCopier copier(copy_);
  for (int index = 1; index <= count; ++index) {
    if (auto written = WritePiece(copier, index, observer); !written.ok()) {
      return written;
    }
  }

  // Every piece is whole: of the source as it was measured, and on the disk. Now, and only now,
  // the script takes its name.
  if (abandoned_) {
    return Fail(SplitFailure::kCancelled, request_.folder, EngineErrc::kCancelled);
  }
  std::optional<TrailingHasher::Digests> digests;
  if (hasher_) {
    auto finished = FinishChecksums(observer);
    if (!finished.ok()) {
      return finished.error();
    }
    digests = std::move(finished.value());
  }
  if (auto unchanged = CheckSourceUnchanged(); !unchanged.ok()) {
    return unchanged;
  }
  if (auto started = FinishWriteback(); !started.ok()) {
    return started;
  }
  if (auto saved = PutPiecesOnDisk(observer); !saved.ok()) {
    return saved;
  }
  if (abandoned_) {
    return Fail(SplitFailure::kCancelled, request_.folder, EngineErrc::kCancelled);
  }
  // The checksums before the script, so that a script never stands beside missing ones.
  if (digests) {
    if (auto published = PublishChecksums(*digests); !published.ok()) {
      return published;
    }
  }
  if (auto published = draft_.Publish(request_.durability); !published.ok()) {
    return Fail(SplitFailure::kWriteFailed, ScriptPath(request_.folder, bare_name_),
                published.error());
  }
  checksums_published_.reset();
  source_.reset();
  folder_.Close();
  prepared_ = false;
  return {};
}

Result<void, SplitError> SplitRun::CheckSourceUnchanged() {
  // Bytes added since it was measured would be left out, and bytes changed may have been read
  // half before and half after: either way the pieces are not the file the user has now.
  const auto now = FactsOf(source_.get());
  const auto named = PathFacts(request_.source);
  if (!now.ok() || now->size != length_ || now->modified != source_modified_ || !named ||
      named->id != source_identity_) {
    return Fail(SplitFailure::kSourceChanged, request_.source,
                now.ok() ? std::error_code(EngineErrc::kSourceChanged) : now.error());
  }
  return {};
}

Result<TrailingHasher::Digests, SplitError> SplitRun::FinishChecksums(SplitObserver& observer) {
  // The hashing follows the copy by a chunk or so; what is left of it is short.
  auto digests = hasher_->Finish([&] { return observer.Checksumming() && !abandoned_; });
  const std::optional<std::size_t> failed = hasher_->Failed();
  hasher_.reset();
  if (!digests.ok()) {
    const std::error_code error = digests.error();
    if (error == EngineErrc::kCancelled) {
      return Fail(SplitFailure::kCancelled, request_.folder, error);
    }
    // The piece that could not be read back; the folder where no piece is to blame.
    return Fail(SplitFailure::kWriteFailed,
                failed ? InFolder(PartFileName(bare_name_, static_cast<int>(*failed) + 1))
                       : request_.folder,
                error);
  }
  return std::move(digests.value());
}

Result<void, SplitError> SplitRun::PublishChecksums(const TrailingHasher::Digests& digests) {
  ChecksumList list;
  list.name = bare_name_;
  list.whole = digests.whole;
  for (int index = 1; index <= request_.count; ++index) {
    list.pieces.push_back(
        {PartFileName(bare_name_, index), digests.stretches[static_cast<std::size_t>(index - 1)]});
  }
  const std::string name = ChecksumFileName(bare_name_);
  auto made = MakeTemporaryFile(folder_);
  if (!made.ok()) {
    return Fail(SplitFailure::kWriteFailed, InFolder(name), made.error());
  }
  checksums_draft_ = std::move(made.value());
  if (auto written = WriteAllAt(checksums_draft_->file.get(), ChecksumFileBytes(list), 0);
      !written.ok()) {
    return Fail(SplitFailure::kWriteFailed, InFolder(name), written.error());
  }
  // Its name on the disk before the script's, which a failed run takes away with its files.
  auto published =
      PublishTemporary(folder_, *checksums_draft_, name, NewFilePermissions(), request_.durability);
  if (published.ok() || published.error().named()) {
    checksums_published_ = checksums_draft_->id;
  }
  if (!published.ok()) {
    return Fail(SplitFailure::kWriteFailed, InFolder(name), published.error().error);
  }
  // Its lock goes with it: the file has its own name now. A write the system could not finish
  // may show only here.
  const auto closed = checksums_draft_->file.Close();
  checksums_draft_.reset();
  if (!closed.ok()) {
    return Fail(SplitFailure::kWriteFailed, InFolder(name), closed.error());
  }
  return {};
}

void SplitRun::StopHashing() {
  if (hasher_) {
    hasher_->Stop();
    hasher_.reset();
  }
}

Result<void, SplitError> SplitRun::FinishWriteback() {
  if (!writeback_) {
    return {};
  }
  const auto failed = writeback_->Wait();
  writeback_.reset();
  if (failed) {
    return Fail(SplitFailure::kWriteFailed,
                InFolder(PartFileName(bare_name_, static_cast<int>(failed->index) + 1)),
                failed->error);
  }
  return {};
}

void SplitRun::StopWriteback() {
  if (writeback_) {
    writeback_->Stop();
    writeback_.reset();
  }
}

Result<void, SplitError> SplitRun::PutPiecesOnDisk(SplitObserver& observer) {
  // The writeback of each piece began as it was finished, so what is left to wait for is short.
  const int count = request_.count;
  for (int index = 1; index <= count; ++index) {
    FileHandle& piece = pieces_[static_cast<std::size_t>(index - 1)];
    const std::string name = PartFileName(bare_name_, index);
    if (request_.durability == Durability::kOnDisk) {
      if (!observer.SavingToDisk(index, count) || abandoned_) {
        return Fail(SplitFailure::kCancelled, request_.folder, EngineErrc::kCancelled);
      }
      if (auto synced = SyncFile(piece.get()); !synced.ok()) {
        return Fail(SplitFailure::kWriteFailed, InFolder(name), synced.error());
      }
    }
    // A write the system could not finish may show only when the file is closed.
    if (auto closed = piece.Close(); !closed.ok()) {
      return Fail(SplitFailure::kWriteFailed, InFolder(name), closed.error());
    }
  }
  pieces_.clear();
  if (request_.durability == Durability::kOnDisk) {
    // The pieces' names, before the script that lists them.
    if (auto synced = SyncFolder(folder_); !synced.ok()) {
      return Fail(SplitFailure::kWriteFailed, request_.folder, synced.error());
    }
  }
  return {};
}

Result<void, SplitError> SplitRun::RemoveEarlierSplit(SplitObserver& observer) {
  // The earlier script goes first, so that at no moment a script lists pieces that are gone. A
  // stale piece that cannot be removed does not stop the run: writing the new piece of its number
  // then reports the failure, and one of a higher number is no part of the new split. Stale
  // checksums that stayed would call the new pieces damaged.
  const std::string script = JoinScriptFileName(bare_name_);
  const std::string checksums = ChecksumFileName(bare_name_);
  const int total = static_cast<int>(earlier_.size());
  for (int i = 0; i < total; ++i) {
    if (!observer.RemovingEarlierFile(i + 1, total) || abandoned_) {
      return Fail(SplitFailure::kCancelled, request_.folder, EngineErrc::kCancelled);
    }
    const auto removed = RemoveEntry(folder_, earlier_[i]);
    if (removed.ok()) {
      earlier_removed_ = true;
    } else if (removed.error() != std::errc::no_such_file_or_directory &&
               (earlier_[i] == script || earlier_[i] == checksums)) {
      return Fail(SplitFailure::kWriteFailed, InFolder(earlier_[i]), removed.error());
    }
  }
  return {};
}

Result<void, SplitError> SplitRun::WritePiece(RangeCopier& copier, int index,
                                              SplitObserver& observer) {
  const int count = request_.count;
  if (!observer.PartStarted(index, count) || abandoned_) {
    return Fail(SplitFailure::kCancelled, request_.folder, EngineErrc::kCancelled);
  }
  const std::int64_t size = PartSize(length_, count, index);
  const std::string name = PartFileName(bare_name_, index);

  // Always a new file: whatever stands at the name, a link included, is removed first, once a new
  // file cannot be made there (the name is rarely taken). It is no more open than the source, from
  // the start: a private file's pieces are private too.
  auto made = CreateNewFile(folder_, name, NewFileAccess::kAsACopy, source_permissions_);
  if (!made.ok()) {
    if (auto removed = RemoveEntry(folder_, name);
        !removed.ok() && removed.error() != std::errc::no_such_file_or_directory) {
      return Fail(SplitFailure::kWriteFailed, InFolder(name), removed.error());
    }
    made = CreateNewFile(folder_, name, NewFileAccess::kAsACopy, source_permissions_);
  }
  if (!made.ok()) {
    return Fail(SplitFailure::kWriteFailed, InFolder(name), made.error());
  }
  FileHandle piece = std::move(made.value());
  written_.push_back(name);
  current_ = name;
  if (hasher_) {
    hasher_->Begin(piece.get(), 0, size);
  }
  // A durable run has the writeback of what is written started as the copy goes on, where that
  // costs no wait, so that the disk is busy all along and what is left at the end is short.
  std::int64_t started = 0;
  const auto copied = copier.Copy(
      source_.get(), PartOffset(length_, count, index), size, piece.get(), [&](std::int64_t done) {
        if (hasher_) {
          hasher_->Written(done);
        }
        if (kWritebackStartsWithoutWaiting && writeback_ && done - started >= kWritebackStep) {
          writeback_->Start(piece.get(), index - 1);
          started = done;
        }
        return observer.PartProgress(index, done, size) && !abandoned_;
      });
  if (!copied.ok()) {
    StopHashing();  // before the piece they read is closed
    StopWriteback();
    piece.reset();
    return FailCopy(copier, name, copied.error());
  }
  if (hasher_) {
    hasher_->Written(size);
  }
  if (writeback_) {
    writeback_->Start(piece.get(), index - 1);
    if (const auto failed = writeback_->Failed()) {
      StopHashing();
      StopWriteback();
      piece.reset();
      return Fail(SplitFailure::kWriteFailed,
                  InFolder(PartFileName(bare_name_, static_cast<int>(failed->index) + 1)),
                  failed->error);
    }
  }
  pieces_.push_back(std::move(piece));
  current_.reset();
  observer.PartFinished(index);
  return {};
}

SplitError SplitRun::FailCopy(const RangeCopier& copier, const std::string& piece,
                              std::error_code error) {
  if (error == EngineErrc::kSourceShrunk) {
    return Fail(SplitFailure::kSourceShrunk, request_.source, error);
  }
  if (error == EngineErrc::kCancelled) {
    return Fail(SplitFailure::kCancelled, InFolder(piece), error);
  }
  if (copier.failed_side() == CopySide::kSource) {
    return Fail(SplitFailure::kReadFailed, request_.source, error);
  }
  return Fail(SplitFailure::kWriteFailed, InFolder(piece), error);
}

void SplitRun::Abandon() {
  abandoned_ = true;
  if (current_) {
    (void)RemoveEntry(folder_, *current_);  // the process is ending; nothing is left to tell
    current_.reset();
  }
  if (checksums_draft_) {
    DiscardTemporary(folder_, *checksums_draft_);
  }
  (void)draft_.Discard();  // the process is ending; nothing is left to tell
}

std::vector<fs::path> SplitRun::RemoveOwnFiles() {
  std::vector<fs::path> left;
  const auto remove = [&](const std::string& name) {
    if (auto removed = RemoveEntry(folder_, name);
        !removed.ok() && removed.error() != std::errc::no_such_file_or_directory) {
      left.push_back(InFolder(name));
    }
  };
  for (const std::string& name : written_) {
    remove(name);
  }
  if (!draft_.Discard().ok()) {
    left.push_back(InFolder(JoinScriptDraftName(bare_name_)));
  }
  if (checksums_draft_) {
    DiscardTemporary(folder_, *checksums_draft_);
  }
  // Checksums this run put in place, with no script beside them yet, are of no use alone.
  const std::string checksums = ChecksumFileName(bare_name_);
  const auto now = EntryFacts(folder_, checksums);
  if (checksums_published_ && now && now->id == *checksums_published_) {
    remove(checksums);
  }
  return left;
}

SplitError SplitRun::Fail(SplitFailure failure, fs::path path, std::error_code error) {
  SplitError result{failure, std::move(path), error};
  result.earlier_split_removed = earlier_removed_;
  result.wrote_files = !written_.empty();
  StopHashing();  // before the pieces they read are closed
  StopWriteback();
  pieces_.clear();
  // A run abandoned for the process's end keeps its whole pieces; any other leaves nothing.
  if (!abandoned_) {
    result.left_behind = RemoveOwnFiles();
  }
  checksums_draft_.reset();
  checksums_published_.reset();
  if (earlier_removed_) {
    for (const std::string& name : earlier_) {
      if (EntryFacts(folder_, name)) {
        result.earlier_left.push_back(InFolder(name));
      }
    }
  }
  written_.clear();
  current_.reset();
  draft_.Release();
  source_.reset();
  folder_.Close();
  prepared_ = false;
  return result;
}

}  // namespace orindel
