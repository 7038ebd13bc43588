#include "split_run.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>

#include "errors.h"
#include "file_exists.h"
#include "folder.h"
#include "os_error.h"
#include "source_file.h"

namespace orindel {

namespace fs = std::filesystem;

namespace {

std::int64_t RoundUp(std::int64_t bytes, std::int64_t block) {
  return (bytes + block - 1) / block * block;
}

// Bytes that removing the entry gives back to its file system: none for a file that another name
// still holds, or for anything but a file.
std::int64_t FreedByRemoving(int folder, const std::string& name) {
  const auto info = StatEntry(folder, name);
  if (!info || !S_ISREG(info->st_mode) || info->st_nlink > 1) {
    return 0;
  }
  return static_cast<std::int64_t>(info->st_blocks) * 512;
}

}  // namespace

fs::path PartPath(const fs::path& folder, std::string_view bare_name, int index) {
  return folder / PartFileName(bare_name, index);
}

fs::path ScriptPath(const fs::path& folder, std::string_view bare_name) {
  return folder / JoinScriptFileName(bare_name);
}

SplitRun::SplitRun(SplitRequest request, CopyOptions copy)
    : request_(std::move(request)), copy_(std::move(copy)) {
  assert(IsValidPartCount(request_.count));
}

SplitRun::~SplitRun() = default;

fs::path SplitRun::InFolder(const std::string& name) const {
  return request_.folder / name;
}

SplitError SplitRun::Refuse(SplitError error) {
  draft_.Release();
  folder_.reset();
  source_.reset();
  return error;
}

Result<void, SplitError> SplitRun::Prepare() {
  prepared_ = false;
  abandoned_ = false;
  draft_.Release();
  const fs::path& source = request_.source;
  const fs::path& folder = request_.folder;

  // The source: a regular file of known size that opens for reading, measured now and never again.
  SourceFile opened;
  if (auto error = OpenSourceFile(source, opened)) {
    return Refuse({SplitFailure::kSourceUnreadable, source, error});
  }
  source_.reset(opened.fd);
  length_ = opened.length;
  allocated_ = opened.allocated;
  if (::fstat(source_.get(), &source_identity_) != 0) {
    return Refuse({SplitFailure::kSourceUnreadable, source, LastError()});
  }
  bare_name_ = source.filename().string();

  // The name: the script must be able to name the source and every piece.
  if (const auto problem = CheckScriptName(bare_name_); problem != ScriptNameProblem::kNone) {
    SplitError error{SplitFailure::kUnsafeName, source, {}};
    error.name_problem = problem;
    return Refuse(std::move(error));
  }

  // The folder: there, a folder, and writable. From here on it is named through its descriptor.
  if (auto error = OpenFolder(folder, folder_)) {
    return Refuse({error == std::errc::permission_denied ? SplitFailure::kFolderNotWritable
                                                         : SplitFailure::kFolderMissing,
                   folder, error});
  }
  struct statvfs volume {};
  if (::fstatvfs(folder_.get(), &volume) != 0) {
    return Refuse({SplitFailure::kFolderNotWritable, folder, LastError()});
  }
  if ((volume.f_flag & ST_RDONLY) != 0) {
    return Refuse({SplitFailure::kFolderNotWritable, folder,
                   std::make_error_code(std::errc::read_only_file_system)});
  }
  if (::faccessat(folder_.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    return Refuse({SplitFailure::kFolderNotWritable, folder, LastError()});
  }

  // Every name the run makes must fit the folder's file system, or the run would fail half-way.
  const std::string longest_piece = PartFileName(bare_name_, kMaxPartCount);
  const std::string draft_name = JoinScriptDraftName(bare_name_);
  const std::string& longest =
      draft_name.size() > longest_piece.size() ? draft_name : longest_piece;
  const std::size_t limit = LongestNameIn(folder_.get());
  if (longest.size() > limit) {
    SplitError error{SplitFailure::kNameTooLong, InFolder(longest),
                     std::make_error_code(std::errc::filename_too_long)};
    error.needed = static_cast<std::int64_t>(longest.size());
    error.available = static_cast<std::int64_t>(limit);
    return Refuse(std::move(error));
  }

  // This name in this folder is this run's from here on, until it ends.
  if (auto error = draft_.Claim(folder_.get(), bare_name_)) {
    if (error == EngineErrc::kSplitUnderWay) {
      return Refuse({SplitFailure::kSplitUnderWay, InFolder(bare_name_), error});
    }
    if (error == EngineErrc::kNotOurs) {
      return Refuse({SplitFailure::kFileInTheWay, InFolder(draft_name), error});
    }
    return Refuse({SplitFailure::kWriteFailed, InFolder(draft_name), error});
  }
  if (auto checked = CheckFolderContents(); !checked) {
    return Refuse(std::move(checked.error()));
  }
  prepared_ = true;
  return {};
}

Result<void, SplitError> SplitRun::CheckFolderContents() {
  const int folder = folder_.get();
  const std::string script = JoinScriptFileName(bare_name_);

  // What an earlier split left: its script, and its pieces numbered from 01 without a gap.
  earlier_.clear();
  if (StatEntry(folder, script)) {
    earlier_.push_back(script);
  }
  for (int index = 1; index <= kMaxPartCount; ++index) {
    std::string piece = PartFileName(bare_name_, index);
    if (!FileExists(folder, piece)) {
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

  // The source must survive the run: it is none of those files, nor the draft.
  for (const std::string& name : replaced) {
    const auto info = StatEntry(folder, name);
    if (info && SameFile(*info, source_identity_)) {
      return SplitError{SplitFailure::kSourceIsOutput, InFolder(name), {}};
    }
  }
  if (SameFile(draft_.identity(), source_identity_)) {
    return SplitError{SplitFailure::kSourceIsOutput, InFolder(JoinScriptDraftName(bare_name_)), {}};
  }

  // A NAME.bat that is not a script this program wrote is the user's, and is not removed.
  if (!earlier_.empty() && earlier_.front() == script) {
    std::string bytes;
    const auto read =
        ReadSmallFile(folder, script, JoinScriptSizeLimit(LongestNameIn(folder)), false, bytes);
    if (read || !IsJoinScriptOf(bytes, bare_name_)) {
      return SplitError{SplitFailure::kFileInTheWay, InFolder(script), EngineErrc::kNotOurs};
    }
  }

  // The room: what the files will take on the disk, block by block, less what the earlier ones
  // give back.
  struct statvfs volume {};
  if (::fstatvfs(folder, &volume) != 0) {
    return SplitError{SplitFailure::kFolderNotWritable, request_.folder, LastError()};
  }
  const auto block =
      static_cast<std::int64_t>(volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize);
  const int count = request_.count;
  std::int64_t pieces = 0;
  for (int index = 1; index <= count; ++index) {
    pieces += RoundUp(PartSize(length_, count, index), block);
  }
  // Pieces are written sparse where the source has holes, so only its allocated bytes need room,
  // and at most a block more for each piece whose ends fall inside one.
  pieces = std::min(pieces, RoundUp(allocated_, block) + count * block);
  const std::int64_t needed =
      pieces +
      RoundUp(static_cast<std::int64_t>(JoinScriptBytes(bare_name_, count)->size()), block);
  std::int64_t freed = draft_.stale_bytes();
  for (const std::string& name : replaced) {
    freed += FreedByRemoving(folder, name);
  }
  const std::int64_t available =
      static_cast<std::int64_t>(volume.f_bavail) * static_cast<std::int64_t>(volume.f_frsize) +
      freed;
  if (available < needed) {
    SplitError error{SplitFailure::kNotEnoughSpace, request_.folder, {}};
    error.needed = needed;
    error.available = available;
    return error;
  }
  return {};
}

Result<void, SplitError> SplitRun::Execute(SplitObserver& observer) {
  assert(prepared_);
  const int count = request_.count;
  written_.clear();
  current_.reset();
  earlier_removed_ = false;

  if (auto removed = RemoveEarlierSplit(observer); !removed) {
    return removed;
  }
  const std::string draft_name = JoinScriptDraftName(bare_name_);
  if (auto error = draft_.Write(*JoinScriptBytes(bare_name_, count))) {
    return Fail(SplitFailure::kWriteFailed, InFolder(draft_name), error);
  }
  RangeCopier copier(copy_);
  for (int index = 1; index <= count; ++index) {
    if (auto written = WritePiece(copier, index, observer); !written) {
      return written;
    }
  }

  // Every piece is whole: now, and only now, the script takes its name.
  if (abandoned_) {
    return Fail(SplitFailure::kCancelled, request_.folder, EngineErrc::kCancelled);
  }
  if (auto error = draft_.Publish()) {
    return Fail(SplitFailure::kWriteFailed, ScriptPath(request_.folder, bare_name_), error);
  }
  source_.reset();
  folder_.reset();
  prepared_ = false;
  return {};
}

Result<void, SplitError> SplitRun::RemoveEarlierSplit(SplitObserver& observer) {
  // The earlier script goes first, so that at no moment a script lists pieces that are gone. A
  // stale piece that cannot be removed does not stop the run: writing the new piece of its number
  // then reports the failure, and one of a higher number is no part of the new split.
  const std::string script = JoinScriptFileName(bare_name_);
  const int total = static_cast<int>(earlier_.size());
  for (int i = 0; i < total; ++i) {
    if (!observer.RemovingEarlierFile(i + 1, total) || abandoned_) {
      return Fail(SplitFailure::kCancelled, request_.folder, EngineErrc::kCancelled);
    }
    if (::unlinkat(folder_.get(), earlier_[i].c_str(), 0) == 0) {
      earlier_removed_ = true;
    } else if (errno != ENOENT && earlier_[i] == script) {
      return Fail(SplitFailure::kWriteFailed, InFolder(earlier_[i]), LastError());
    }
  }
  return {};
}

Result<void, SplitError> SplitRun::WritePiece(RangeCopier& copier, int index,
                                              SplitObserver& observer) {
  const int folder = folder_.get();
  const int count = request_.count;
  if (!observer.PartStarted(index, count) || abandoned_) {
    return Fail(SplitFailure::kCancelled, request_.folder, EngineErrc::kCancelled);
  }
  const std::int64_t size = PartSize(length_, count, index);
  const std::string name = PartFileName(bare_name_, index);

  // Always a new file: whatever stands at the name, a link included, is removed first.
  if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
    return Fail(SplitFailure::kWriteFailed, InFolder(name), LastError());
  }
  UniqueFd piece(
      ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!piece) {
    return Fail(SplitFailure::kWriteFailed, InFolder(name), LastError());
  }
  written_.push_back(name);
  current_ = name;
  const auto copied = copier.Copy(
      source_.get(), PartOffset(length_, count, index), size, piece.get(),
      [&](std::int64_t done) { return observer.PartProgress(index, done, size) && !abandoned_; });
  const int close_error = piece.Close();
  if (copied) {
    return FailCopy(copier, name, copied);
  }
  if (close_error != 0) {
    return Fail(SplitFailure::kWriteFailed, InFolder(name), {close_error, std::system_category()});
  }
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
    ::unlinkat(folder_.get(), current_->c_str(), 0);
    current_.reset();
  }
  draft_.Discard();
}

SplitError SplitRun::Fail(SplitFailure failure, fs::path path, std::error_code error) {
  SplitError result{failure, std::move(path), error};
  result.earlier_split_removed = earlier_removed_;
  result.wrote_files = !written_.empty();
  // A run abandoned for the process's end keeps its whole pieces; any other leaves nothing.
  if (!abandoned_) {
    for (const std::string& name : written_) {
      if (::unlinkat(folder_.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
        result.left_behind.push_back(InFolder(name));
      }
    }
    if (draft_.Discard() != 0) {
      result.left_behind.push_back(InFolder(JoinScriptDraftName(bare_name_)));
    }
  }
  written_.clear();
  current_.reset();
  draft_.Release();
  source_.reset();
  folder_.reset();
  prepared_ = false;
  return result;
}

}  // namespace orindel
