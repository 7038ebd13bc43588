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
#include "source_file.h"

namespace orindel {

namespace fs = std::filesystem;

namespace {

std::error_code LastError() {
  return {errno, std::system_category()};
}

// Bytes that removing the file at `path` gives back to its file system: none for a file that
// another name still holds.
std::int64_t FreedByRemoving(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || info.st_nlink > 1) {
    return 0;
  }
  return static_cast<std::int64_t>(info.st_blocks) * 512;
}

// The pieces an earlier split of the same source left: numbered from 01 without a gap.
std::vector<fs::path> StaleParts(const fs::path& folder, std::string_view bare_name) {
  std::vector<fs::path> parts;
  for (int index = 1; index <= kMaxPartCount; ++index) {
    fs::path part = PartPath(folder, bare_name, index);
    if (!FileExists(part.string())) {
      break;
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace

fs::path PartPath(const fs::path& folder, std::string_view bare_name, int index) {
  return folder / PartFileName(bare_name, index);
}

fs::path ScriptPath(const fs::path& folder, std::string_view bare_name) {
  return folder / JoinScriptFileName(bare_name);
}

SplitRun::SplitRun(SplitRequest request, CopyOptions copy)
    : request_(std::move(request)), copy_(copy) {
  assert(IsValidPartCount(request_.count));
}

SplitRun::~SplitRun() {
  if (source_fd_ >= 0) {
    ::close(source_fd_);
  }
}

std::optional<SplitError> SplitRun::Prepare() {
  prepared_ = false;
  const fs::path& source = request_.source;
  const fs::path& folder = request_.folder;

  // The source: a regular file that opens for reading, measured now and never again.
  if (source_fd_ >= 0) {
    ::close(source_fd_);
    source_fd_ = -1;
  }
  SourceFile opened;
  if (auto error = OpenSourceFile(source, opened)) {
    return SplitError{SplitFailure::kSourceUnreadable, source, error};
  }
  source_fd_ = opened.fd;
  length_ = opened.length;
  bare_name_ = source.filename().string();
  // Pieces are written sparse where the source has holes, so only its allocated bytes need room.
  const std::int64_t source_bytes = std::min(length_, opened.allocated);

  // The name: the script must be able to name the source and every piece.
  if (const auto problem = CheckScriptName(bare_name_); problem != ScriptNameProblem::kNone) {
    SplitError error{SplitFailure::kUnsafeName, source, {}};
    error.name_problem = problem;
    return error;
  }

  // The folder: there, a folder, and writable.
  struct stat folder_info {};
  if (::stat(folder.c_str(), &folder_info) != 0) {
    return SplitError{SplitFailure::kFolderMissing, folder, LastError()};
  }
  if (!S_ISDIR(folder_info.st_mode)) {
    return SplitError{SplitFailure::kFolderMissing, folder,
                      std::make_error_code(std::errc::not_a_directory)};
  }
  struct statvfs volume {};
  if (::statvfs(folder.c_str(), &volume) != 0) {
    return SplitError{SplitFailure::kFolderNotWritable, folder, LastError()};
  }
  if ((volume.f_flag & ST_RDONLY) != 0) {
    return SplitError{SplitFailure::kFolderNotWritable, folder,
                      std::make_error_code(std::errc::read_only_file_system)};
  }
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return SplitError{SplitFailure::kFolderNotWritable, folder, LastError()};
  }

  // The room: the source's bytes and the script, less what the stale files give back.
  std::int64_t freed = FreedByRemoving(ScriptPath(folder, bare_name_));
  for (const auto& part : StaleParts(folder, bare_name_)) {
    freed += FreedByRemoving(part);
  }
  const std::int64_t needed =
      source_bytes + static_cast<std::int64_t>(JoinScriptBytes(bare_name_, request_.count)->size());
  const std::int64_t available =
      static_cast<std::int64_t>(volume.f_bavail) * static_cast<std::int64_t>(volume.f_frsize) +
      freed;
  if (available < needed) {
    SplitError error{SplitFailure::kNotEnoughSpace, folder, {}};
    error.needed = needed;
    error.available = available;
    return error;
  }

  prepared_ = true;
  return std::nullopt;
}

std::optional<SplitError> SplitRun::Execute(SplitObserver& observer) {
  assert(prepared_);
  const fs::path& folder = request_.folder;
  const int count = request_.count;
  written_.clear();

  // What an earlier split left goes first. A stale file that cannot be removed does not stop the
  // run: creating the new file in its place then reports the failure.
  for (const auto& part : StaleParts(folder, bare_name_)) {
    ::unlink(part.c_str());
  }

  const fs::path script_path = ScriptPath(folder, bare_name_);
  JoinScriptWriter script;
  written_.push_back(script_path);
  if (auto error = script.Create(script_path, bare_name_)) {
    return Fail(SplitFailure::kWriteFailed, script_path, error);
  }

  RangeCopier copier(copy_);
  for (int index = 1; index <= count; ++index) {
    observer.PartStarted(index, count);
    const std::int64_t size = PartSize(length_, count, index);
    const fs::path part = PartPath(folder, bare_name_, index);

    // Always a new file: whatever stands at the path, a link included, is removed first.
    if (::unlink(part.c_str()) != 0 && errno != ENOENT) {
      return Fail(SplitFailure::kWriteFailed, part, LastError());
    }
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      return Fail(SplitFailure::kWriteFailed, part, LastError());
    }
    written_.push_back(part);
    current_ = part;
    const auto copied =
        copier.Copy(source_fd_, PartOffset(length_, count, index), size, fd,
                    [&](std::int64_t done) { return observer.PartProgress(index, done, size); });
    const int closed = ::close(fd);
    const std::error_code close_error = closed != 0 ? LastError() : std::error_code{};
    if (copied) {
      if (copied == EngineErrc::kSourceShrunk) {
        return Fail(SplitFailure::kSourceShrunk, request_.source, copied);
      }
      if (copied == EngineErrc::kCancelled) {
        return Fail(SplitFailure::kCancelled, part, copied);
      }
      if (copier.failed_side() == CopySide::kSource) {
        return Fail(SplitFailure::kReadFailed, request_.source, copied);
      }
      return Fail(SplitFailure::kWriteFailed, part, copied);
    }
    if (close_error) {
      return Fail(SplitFailure::kWriteFailed, part, close_error);
    }
    current_.reset();

    if (auto error = script.WritePartLine(index)) {
      return Fail(SplitFailure::kWriteFailed, script_path, error);
    }
    observer.PartFinished(index);
  }

  if (auto error = script.WriteClosingLines()) {
    return Fail(SplitFailure::kWriteFailed, script_path, error);
  }
  if (auto error = script.Close()) {
    return Fail(SplitFailure::kWriteFailed, script_path, error);
  }
  ::close(source_fd_);
  source_fd_ = -1;
  prepared_ = false;
  return std::nullopt;
}

void SplitRun::AbandonCurrentPart() {
  abandoned_ = true;
  if (current_) {
    ::unlink(current_->c_str());
    current_.reset();
  }
}

std::optional<SplitError> SplitRun::Fail(SplitFailure failure, fs::path path,
                                         std::error_code error) {
  if (!abandoned_) {
    RemoveWritten();
  }
  if (source_fd_ >= 0) {
    ::close(source_fd_);
    source_fd_ = -1;
  }
  prepared_ = false;
  return SplitError{failure, std::move(path), error};
}

void SplitRun::RemoveWritten() {
  for (const auto& path : written_) {
    ::unlink(path.c_str());
  }
  written_.clear();
  current_.reset();
}

}  // namespace orindel
