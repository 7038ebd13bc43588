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

JoinError Failed(JoinFailure failure, fs::path path, std::error_code error) {
  return JoinError{failure, std::move(path), error};
}

// The two folders of a join, each opened once: every name is looked up in them from then on.
struct Folders {
  fs::path pieces_path;  // the script's folder, where the pieces are
  fs::path out_path;     // where the file is rebuilt
  UniqueFd pieces;
  UniqueFd out;
};

struct OpenPiece {
  UniqueFd fd;
  std::int64_t length = 0;
};

// The rebuilt file while it has its temporary name.
struct Temporary {
  std::string name;
  std::int64_t length = 0;
};

Result<Folders, JoinError> OpenFolders(const fs::path& script, const fs::path& output_folder) {
  Folders folders;
  folders.pieces_path = script.parent_path().empty() ? fs::path(".") : script.parent_path();
  folders.out_path = output_folder.empty() ? folders.pieces_path : output_folder;
  if (auto error = OpenFolder(folders.pieces_path, folders.pieces)) {
    return Failed(JoinFailure::kScriptUnreadable, script, error);
  }
  if (auto error = OpenFolder(folders.out_path, folders.out)) {
    return Failed(JoinFailure::kWriteFailed, folders.out_path, error);
  }
  return folders;
}

// The script is read without waiting on it: a pipe or a device given by mistake is refused at
// once. A script as large as one this program can write for the longest name is taken.
Result<JoinScriptContents, JoinError> ReadScript(const Folders& folders, const fs::path& script) {
  std::string bytes;
  const auto read =
      ReadSmallFile(folders.pieces.get(), script.filename().string(),
                    JoinScriptSizeLimit(LongestNameIn(folders.pieces.get())), true, bytes);
  if (read == std::errc::file_too_large) {
    return Failed(JoinFailure::kNotAJoinScript, script, EngineErrc::kNotAJoinScript);
  }
  if (read) {
    return Failed(JoinFailure::kScriptUnreadable, script, read);
  }
  auto contents = ParseJoinScript(bytes);
  if (!contents) {
    return Failed(JoinFailure::kNotAJoinScript, script, EngineErrc::kNotAJoinScript);
  }
  // Refuse before reading anything, as the script does.
  const fs::path target = folders.out_path / contents->name;
  if (StatEntry(folders.out.get(), contents->name)) {
    return Failed(JoinFailure::kTargetExists, target, std::make_error_code(std::errc::file_exists));
  }
  if (contents->name.size() > LongestNameIn(folders.out.get())) {
    return Failed(JoinFailure::kWriteFailed, target,
                  std::make_error_code(std::errc::filename_too_long));
  }
  return std::move(*contents);
}

// Every piece must be there, readable and of the size a split gives it before a byte is
// written: pieces of two different splits mixed do not rebuild the file.
Result<std::vector<OpenPiece>, JoinError> OpenPieces(const Folders& folders,
                                                     const JoinScriptContents& contents) {
  std::vector<OpenPiece> pieces;
  for (const auto& name : contents.pieces) {
    const fs::path path = folders.pieces_path / name;
    UniqueFd fd(
        ::openat(folders.pieces.get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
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
      JoinError error =
          Failed(JoinFailure::kPiecesDoNotFit, folders.pieces_path / contents.pieces[i],
                 EngineErrc::kPiecesDoNotFit);
      error.size = length;
      error.first_size = stride;
      return error;
    }
  }
  return pieces;
}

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

// The pieces one after the other into a temporary file, which is on disk and closed at the end;
// a failure or a stop removes it.
Result<Temporary, JoinError> WriteTemporary(const Folders& folders,
                                            const std::vector<OpenPiece>& pieces,
                                            const JoinScriptContents& contents, CopyOptions copy,
                                            const JoinProgress& progress) {
  Temporary temporary;
  UniqueFd out;
  if (auto error = MakeTemporaryFile(folders.out.get(), temporary.name, out)) {
    return Failed(JoinFailure::kWriteFailed, folders.out_path, error);
  }
  const fs::path target = folders.out_path / contents.name;
  auto abandon = [&](JoinFailure failure, fs::path path, std::error_code error) {
    out.reset();
    ::unlinkat(folders.out.get(), temporary.name.c_str(), 0);
    return Failed(failure, std::move(path), error);
  };

  std::int64_t total = 0;
  for (const auto& piece : pieces) {
    total += piece.length;
  }
  RangeCopier copier(std::move(copy));
  std::int64_t& position = temporary.length;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto copied = copier.CopyTo(
        pieces[i].fd.get(), 0, pieces[i].length, out.get(), position,
        [&](std::int64_t done) { return !progress || progress(position + done, total); });
    if (copied == EngineErrc::kCancelled) {
      return abandon(JoinFailure::kCancelled, target, copied);
    }
    if (copied) {
      const bool reading = copier.failed_side() == CopySide::kSource;
      return abandon(
          reading ? JoinFailure::kReadFailed : JoinFailure::kWriteFailed,
          reading ? folders.pieces_path / contents.pieces[i] : folders.out_path / temporary.name,
          copied);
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
  return temporary;
}

// The whole file takes its name, which must still be free.
Result<JoinResult, JoinError> Publish(const Folders& folders, const Temporary& temporary,
                                      const JoinScriptContents& contents) {
  const fs::path target = folders.out_path / contents.name;
  if (auto error = RenameNoReplace(folders.out.get(), temporary.name, contents.name)) {
    ::unlinkat(folders.out.get(), temporary.name.c_str(), 0);
    return Failed(
        error == std::errc::file_exists ? JoinFailure::kTargetExists : JoinFailure::kWriteFailed,
        target, error);
  }
  SyncFolder(folders.out.get());
  return JoinResult{target, temporary.length};
}

}  // namespace

Result<JoinResult, JoinError> JoinPieces(const fs::path& script, const fs::path& output_folder,
                                         CopyOptions copy, const JoinProgress& progress) {
  auto folders = OpenFolders(script, output_folder);
  if (!folders) {
    return folders.error();
  }
  auto contents = ReadScript(folders.value(), script);
  if (!contents) {
    return contents.error();
  }
  auto pieces = OpenPieces(folders.value(), contents.value());
  if (!pieces) {
    return pieces.error();
  }
  auto temporary =
      WriteTemporary(folders.value(), pieces.value(), contents.value(), std::move(copy), progress);
  if (!temporary) {
    return temporary.error();
  }
  return Publish(folders.value(), temporary.value(), contents.value());
}

}  // namespace orindel
