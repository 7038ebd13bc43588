#include "join_run.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "errors.h"
#include "folder.h"
#include "join_script.h"
#include "os_error.h"
#include "unique_fd.h"

namespace orindel {

namespace fs = std::filesystem;

namespace {

JoinOutcome Failed(JoinFailure failure, fs::path path, std::error_code error) {
  return {std::nullopt, JoinError{failure, std::move(path), error}};
}

struct OpenPiece {
  UniqueFd fd;
  std::int64_t length = 0;
};

// A new file of a short name of its own in `folder`, hidden where the system hides dot files:
// the rebuilt file's name may already be as long as the folder allows.
std::error_code MakeTemporaryFile(int folder, std::string& name, UniqueFd& file) {
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[8] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      return LastError();
    }
    name = ".orindel-";
    for (const unsigned char byte : random) {
      name += kLetters[byte % (sizeof kLetters - 1)];
    }
    // 0666 less the umask: the file a copy would make.
    file.reset(
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file) {
      return {};
    }
    if (errno != EEXIST) {
      return LastError();
    }
  }
  return std::make_error_code(std::errc::file_exists);
}

}  // namespace

JoinOutcome JoinPieces(const fs::path& script, const fs::path& output_folder, CopyOptions copy,
                       const JoinProgress& progress) {
  const fs::path piece_folder = script.parent_path().empty() ? fs::path(".") : script.parent_path();
  const fs::path folder = output_folder.empty() ? piece_folder : output_folder;

  // Both folders are opened once; every name is looked up in them from here on.
  UniqueFd pieces_at;
  if (auto error = OpenFolder(piece_folder, pieces_at)) {
    return Failed(JoinFailure::kScriptUnreadable, script, error);
  }
  UniqueFd out_at;
  if (auto error = OpenFolder(folder, out_at)) {
    return Failed(JoinFailure::kWriteFailed, folder, error);
  }

  // The script is read without waiting on it: a pipe or a device given by mistake is refused at
  // once. A script as large as one this program can write for the longest name is taken.
  std::string bytes;
  const auto read = ReadSmallFile(pieces_at.get(), script.filename().string(),
                                  JoinScriptSizeLimit(LongestNameIn(pieces_at.get())), true, bytes);
  if (read == std::errc::file_too_large) {
    return Failed(JoinFailure::kNotAJoinScript, script, EngineErrc::kNotAJoinScript);
  }
  if (read) {
    return Failed(JoinFailure::kScriptUnreadable, script, read);
  }
  const auto contents = ParseJoinScript(bytes);
  if (!contents) {
    return Failed(JoinFailure::kNotAJoinScript, script, EngineErrc::kNotAJoinScript);
  }
  const fs::path target = folder / contents->name;

  // Refuse before reading anything, as the script does.
  if (StatEntry(out_at.get(), contents->name)) {
    return Failed(JoinFailure::kTargetExists, target, std::make_error_code(std::errc::file_exists));
  }
  if (contents->name.size() > LongestNameIn(out_at.get())) {
    return Failed(JoinFailure::kWriteFailed, target,
                  std::make_error_code(std::errc::filename_too_long));
  }

  // Every piece must be there, readable and of the size a split gives it before a byte is
  // written: pieces of two different splits mixed do not rebuild the file.
  std::vector<OpenPiece> pieces;
  for (const auto& name : contents->pieces) {
    const fs::path path = piece_folder / name;
    UniqueFd fd(
        ::openat(pieces_at.get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) {
      return Failed(JoinFailure::kPieceMissing, path, LastError());
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      return Failed(JoinFailure::kPieceMissing, path, EngineErrc::kNotARegularFile);
    }
    pieces.push_back({std::move(fd), info.st_size});
  }
  const std::int64_t stride = pieces.front().length;
  const auto count = static_cast<std::int64_t>(pieces.size());
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::int64_t length = pieces[i].length;
    const bool last = i + 1 == pieces.size();
    if (last ? length < stride || length - stride >= count : length != stride) {
      JoinOutcome outcome = Failed(JoinFailure::kPiecesDoNotFit, piece_folder / contents->pieces[i],
                                   EngineErrc::kPiecesDoNotFit);
      outcome.error->size = length;
      outcome.error->first_size = stride;
      return outcome;
    }
  }

  std::string temporary;
  UniqueFd out;
  if (auto error = MakeTemporaryFile(out_at.get(), temporary, out)) {
    return Failed(JoinFailure::kWriteFailed, folder, error);
  }
  auto abandon = [&](JoinFailure failure, fs::path path, std::error_code error) {
    out.reset();
    ::unlinkat(out_at.get(), temporary.c_str(), 0);
    return Failed(failure, std::move(path), error);
  };

  std::int64_t total = 0;
  for (const auto& piece : pieces) {
    total += piece.length;
  }
  RangeCopier copier(copy);
  std::int64_t position = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const fs::path path = piece_folder / contents->pieces[i];
    const auto copied = copier.CopyTo(
        pieces[i].fd.get(), 0, pieces[i].length, out.get(), position,
        [&](std::int64_t done) { return !progress || progress(position + done, total); });
    if (copied == EngineErrc::kCancelled) {
      return abandon(JoinFailure::kCancelled, target, copied);
    }
    if (copied) {
      const bool reading = copier.failed_side() == CopySide::kSource;
      return abandon(reading ? JoinFailure::kReadFailed : JoinFailure::kWriteFailed,
                     reading ? path : folder / temporary, copied);
    }
    position += pieces[i].length;
  }
  if (progress && !progress(position, total)) {
    return abandon(JoinFailure::kCancelled, target, EngineErrc::kCancelled);
  }
  if (::fsync(out.get()) != 0) {
    return abandon(JoinFailure::kWriteFailed, target, LastError());
  }
  if (const int error = out.Close(); error != 0) {
    return abandon(JoinFailure::kWriteFailed, target, {error, std::system_category()});
  }
  if (auto error = RenameNoReplace(out_at.get(), temporary, contents->name)) {
    ::unlinkat(out_at.get(), temporary.c_str(), 0);
    return Failed(
        error == std::errc::file_exists ? JoinFailure::kTargetExists : JoinFailure::kWriteFailed,
        target, error);
  }
  SyncFolder(out_at.get());
  return {JoinResult{target, position}, std::nullopt};
}

}  // namespace orindel
