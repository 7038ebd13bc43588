#include "join_run.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "errors.h"
#include "join_script.h"

namespace orindel {

namespace fs = std::filesystem;

namespace {

std::error_code LastError() {
  return {errno, std::system_category()};
}

JoinOutcome Failed(JoinFailure failure, fs::path path, std::error_code error) {
  return {std::nullopt, JoinError{failure, std::move(path), error}};
}

// Gives `from` the name `to` unless `to` exists: a file that appeared meanwhile is never replaced.
std::error_code RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return LastError();
  }
  // File systems without RENAME_NOREPLACE: a hard link fails just as well when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) {
    return LastError();
  }
  ::unlink(from.c_str());
  return {};
}

struct OpenPiece {
  int fd = -1;
  std::int64_t length = 0;
};

}  // namespace

JoinOutcome JoinPieces(const fs::path& script, const fs::path& output_folder, CopyOptions copy,
                       const JoinProgress& progress) {
  std::ifstream in(script, std::ios::binary);
  if (!in) {
    return Failed(JoinFailure::kScriptUnreadable, script, LastError());
  }
  // A script Orindel wrote is a few kilobytes; anything much larger is not one.
  constexpr std::size_t kLargestScript = 64 * 1024;
  std::string bytes(kLargestScript + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) {
    return Failed(JoinFailure::kScriptUnreadable, script,
                  std::make_error_code(std::errc::io_error));
  }
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  const auto contents = bytes.size() > kLargestScript ? std::nullopt : ParseJoinScript(bytes);
  if (!contents) {
    return Failed(JoinFailure::kNotAJoinScript, script, EngineErrc::kNotAJoinScript);
  }

  const fs::path piece_folder = script.parent_path().empty() ? fs::path(".") : script.parent_path();
  const fs::path folder = output_folder.empty() ? piece_folder : output_folder;
  const fs::path target = folder / contents->name;

  // Refuse before reading anything, as the script does.
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0) {
    return Failed(JoinFailure::kTargetExists, target, std::make_error_code(std::errc::file_exists));
  }

  // Every piece must be there and readable before a byte is written.
  std::vector<OpenPiece> pieces;
  auto close_all = [&pieces] {
    for (const auto& piece : pieces) {
      ::close(piece.fd);
    }
  };
  for (const auto& name : contents->pieces) {
    const fs::path path = piece_folder / name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      const auto error = LastError();
      close_all();
      return Failed(JoinFailure::kPieceMissing, path, error);
    }
    pieces.push_back({fd, 0});
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      close_all();
      return Failed(JoinFailure::kPieceMissing, path, EngineErrc::kNotARegularFile);
    }
    pieces.back().length = info.st_size;
  }

  // The bytes go to a hidden temporary file beside the target, which takes the target's name only
  // once it is complete and on disk.
  std::string temporary = (folder / ("." + contents->name + ".orindel-XXXXXX")).string();
  const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (out < 0) {
    const auto error = LastError();
    close_all();
    return Failed(JoinFailure::kWriteFailed, folder, error);
  }
  auto abandon = [&](JoinFailure failure, fs::path path, std::error_code error) {
    ::close(out);
    ::unlink(temporary.c_str());
    close_all();
    return Failed(failure, std::move(path), error);
  };

  // A file as a copy would make it: what the user's umask allows of rw for everybody.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(out, 0666 & ~mask) != 0) {
    return abandon(JoinFailure::kWriteFailed, temporary, LastError());
  }

  std::int64_t total = 0;
  for (const auto& piece : pieces) {
    total += piece.length;
  }
  RangeCopier copier(copy);
  std::int64_t position = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const fs::path path = piece_folder / contents->pieces[i];
    const auto copied = copier.CopyTo(
        pieces[i].fd, 0, pieces[i].length, out, position,
        [&](std::int64_t done) { return !progress || progress(position + done, total); });
    if (copied == EngineErrc::kCancelled) {
      return abandon(JoinFailure::kCancelled, target, copied);
    }
    if (copied) {
      const bool reading = copier.failed_side() == CopySide::kSource;
      return abandon(reading ? JoinFailure::kReadFailed : JoinFailure::kWriteFailed,
                     reading ? path : fs::path(temporary), copied);
    }
    position += pieces[i].length;
  }
  if (::fsync(out) != 0) {
    return abandon(JoinFailure::kWriteFailed, target, LastError());
  }
  if (::close(out) != 0) {
    const auto error = LastError();
    ::unlink(temporary.c_str());
    close_all();
    return Failed(JoinFailure::kWriteFailed, target, error);
  }
  close_all();
  if (auto error = RenameNoReplace(temporary, target)) {
    ::unlink(temporary.c_str());
    return Failed(
        error == std::errc::file_exists ? JoinFailure::kTargetExists : JoinFailure::kWriteFailed,
        target, error);
  }
  return {JoinResult{target, position}, std::nullopt};
}

}  // namespace orindel
