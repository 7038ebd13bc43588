#include "join_run.h"

#include <string_view>
#include <vector>

#include "code_page.h"
#include "errors.h"
#include "file_system.h"
#include "folder.h"
#include "join_script.h"
#include "path_text.h"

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
  Folder pieces;
  Folder out;
};

struct OpenPiece {
  FileHandle file;
  std::int64_t length = 0;
};

struct Pieces {
  std::vector<OpenPiece> files;  // in the script's order
  // The permission bits every piece has (Linux); the rebuilt file has none beyond them.
  std::uint32_t permissions = 07777;
};

// The rebuilt file while it has its temporary name: open, and locked, until it has its own.
struct Temporary {
  std::string name;
  FileHandle file;
  FileId id;
  std::int64_t length = 0;
};

// A temporary file's name: a prefix and a few letters and digits, short enough for any folder
// that takes the rebuilt file's name, hidden where the system hides dot files.
constexpr std::string_view kTemporaryPrefix = ".orindel-";
constexpr std::string_view kTemporaryLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kTemporaryRandomLength = 8;

bool IsTemporaryName(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) {
    return false;
  }
  const std::string_view random = name.substr(kTemporaryPrefix.size());
  return random.size() == kTemporaryRandomLength &&
         random.find_first_not_of(kTemporaryLetters) == std::string_view::npos;
}

Result<Folders, JoinError> OpenFolders(const fs::path& script, const fs::path& output_folder) {
  // A root, or a path that ends in a separator, names a folder and no file in it.
  if (script.filename().empty()) {
    Folder folder;
    const std::error_code error = folder.Open(script);
    return Failed(JoinFailure::kScriptUnreadable, script,
                  error ? error : std::make_error_code(std::errc::is_a_directory));
  }
  Folders folders;
  folders.pieces_path = script.parent_path().empty() ? fs::path(".") : script.parent_path();
  folders.out_path = output_folder.empty() ? folders.pieces_path : output_folder;
  if (auto error = folders.pieces.Open(folders.pieces_path)) {
    return Failed(JoinFailure::kScriptUnreadable, script, error);
  }
  if (auto error = folders.out.Open(folders.out_path)) {
    return Failed(JoinFailure::kFolderUnusable, folders.out_path, error);
  }
  return folders;
}

// The script is read without waiting on it: a pipe or a device given by mistake is refused at
// once. A script as large as one this program can write for the longest name is taken.
Result<JoinScriptContents, JoinError> ReadScript(const Folders& folders, const fs::path& script) {
  // The script is read through the conversion from code page 932, and its size limit is counted
  // through it too: a conversion that cannot be set up (no descriptor left for its tables) is
  // told as such before either counts on it.
  if (const Converted conversion = DecodeCp932OrError(""); !conversion) {
    return Failed(JoinFailure::kScriptUnreadable, script, conversion.error());
  }
  std::string bytes;
  const auto read = ReadSmallFile(folders.pieces, Utf8FileName(script),
                                  JoinScriptSizeLimit(LongestNameIn(folders.pieces)), true, bytes);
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
  const fs::path target = folders.out_path / PathFromUtf8(contents->name);
  if (EntryFacts(folders.out, contents->name)) {
    return Failed(JoinFailure::kTargetExists, target, std::make_error_code(std::errc::file_exists));
  }
  if (NameLength(contents->name) > LongestNameIn(folders.out)) {
    return Failed(JoinFailure::kWriteFailed, target,
                  std::make_error_code(std::errc::filename_too_long));
  }
  return std::move(*contents);
}

// Every piece must be a regular file in the script's folder, there, readable and of the size a
// split gives it before a byte is written: pieces of two different splits mixed do not rebuild
// the file. A link is refused, not followed: a join run by root in someone else's folder would
// copy whatever file the link leads to, one only root may read among them.
Result<Pieces, JoinError> OpenPieces(const Folders& folders, const JoinScriptContents& contents) {
  Pieces pieces;
  for (const auto& name : contents.pieces) {
    const fs::path path = folders.pieces_path / PathFromUtf8(name);
    FileHandle file;
    if (auto error = OpenForReading(folders.pieces, name, false, file)) {
      return Failed(JoinFailure::kPieceMissing, path, error);
    }
    FileFacts facts;
    if (auto error = RegularFileFacts(file.get(), facts)) {
      return Failed(JoinFailure::kPieceMissing, path, error);
    }
    pieces.permissions &= facts.permissions;
    pieces.files.push_back({std::move(file), facts.size});
  }
  const std::vector<OpenPiece>& files = pieces.files;
  const std::int64_t stride = files.front().length;
  const auto count = static_cast<std::int64_t>(files.size());
  for (std::size_t i = 1; i < files.size(); ++i) {
    const std::int64_t length = files[i].length;
    const bool last = i + 1 == files.size();
    if (last ? length < stride || length - stride >= count : length != stride) {
      JoinError error = Failed(JoinFailure::kPiecesDoNotFit,
                               folders.pieces_path / PathFromUtf8(contents.pieces[i]),
                               EngineErrc::kPiecesDoNotFit);
      error.size = length;
      error.first_size = stride;
      return error;
    }
  }
  return pieces;
}

// What joins that were killed (SIGKILL, a power cut) left in `folder`: their temporary files.
// Only what cannot be anyone else's goes: a regular file of one name, this user's, at a name a
// join gives, that no join holds locked (a join under way holds its own until it has its name).
// What cannot be listed, looked at or locked stays.
void RemoveStaleTemporaries(const Folder& folder) {
  const auto names = EntryNames(folder);
  if (!names) {
    return;
  }
  for (const std::string& name : names.value()) {
    if (!IsTemporaryName(name)) {
      continue;
    }
    FileHandle file;
    FileId id;
    if (!OpenLeftover(folder, name, file, id)) {
      RemoveEntry(folder, name);
    }
  }
}

// A new file of a short name of its own in `folder`, which only this user may open while it is
// written, locked for as long as it is open: the rebuilt file's name may already be as long as
// the folder allows.
std::error_code MakeTemporaryFile(const Folder& folder, Temporary& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kTemporaryRandomLength] = {};
    if (auto error = RandomBytes(random)) {
      return error;
    }
    temporary.name = kTemporaryPrefix;
    for (const unsigned char byte : random) {
      temporary.name += kTemporaryLetters[byte % kTemporaryLetters.size()];
    }
    const auto error = CreateLockedFile(folder, temporary.name, temporary.file, temporary.id);
    if (error != std::errc::file_exists && error != std::errc::resource_unavailable_try_again) {
      return error;
    }
  }
  return std::make_error_code(std::errc::file_exists);
}

// The pieces one after the other into a temporary file, which is on disk at the end, with the
// permissions of a new file less those any piece lacks; a failure or a stop removes it. What
// killed joins left in the folder goes first.
Result<Temporary, JoinError> WriteTemporary(const Folders& folders, const Pieces& opened,
                                            const JoinScriptContents& contents, CopyOptions copy,
                                            const JoinProgress& progress) {
  // Every failure names the rebuilt file: the temporary one is no name the user knows.
  const fs::path target = folders.out_path / PathFromUtf8(contents.name);
  RemoveStaleTemporaries(folders.out);
  Temporary temporary;
  if (auto error = MakeTemporaryFile(folders.out, temporary)) {
    return Failed(JoinFailure::kWriteFailed, target, error);
  }
  FileHandle& out = temporary.file;
  auto abandon = [&](JoinFailure failure, fs::path path, std::error_code error) {
    out.reset();
    RemoveEntry(folders.out, temporary.name);
    return Failed(failure, std::move(path), error);
  };
  const std::vector<OpenPiece>& pieces = opened.files;

  std::int64_t total = 0;
  for (const auto& piece : pieces) {
    total += piece.length;
  }
  RangeCopier copier(std::move(copy));
  std::int64_t& position = temporary.length;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto copied = copier.CopyTo(
        pieces[i].file.get(), 0, pieces[i].length, out.get(), position,
        [&](std::int64_t done) { return !progress || progress(position + done, total); });
    if (copied == EngineErrc::kCancelled) {
      return abandon(JoinFailure::kCancelled, target, copied);
    }
    if (copied == EngineErrc::kSourceShrunk) {
      return abandon(JoinFailure::kPieceShrunk,
                     folders.pieces_path / PathFromUtf8(contents.pieces[i]), copied);
    }
    if (copied) {
      const bool reading = copier.failed_side() == CopySide::kSource;
      return abandon(reading ? JoinFailure::kReadFailed : JoinFailure::kWriteFailed,
                     reading ? folders.pieces_path / PathFromUtf8(contents.pieces[i]) : target,
                     copied);
    }
    position += pieces[i].length;
  }
  if (progress && !progress(position, total)) {
    return abandon(JoinFailure::kCancelled, target, EngineErrc::kCancelled);
  }
  if (auto error = SetPermissions(out.get(), NewFilePermissions() & opened.permissions)) {
    return abandon(JoinFailure::kWriteFailed, target, error);
  }
  if (auto error = SyncFile(out.get())) {
    return abandon(JoinFailure::kWriteFailed, target, error);
  }
  return temporary;
}

// The whole file takes its name, which must still be free. It is closed only then, since its
// lock, which goes with it, is what keeps another join from taking it for a killed join's.
Result<JoinResult, JoinError> Publish(const Folders& folders, Temporary& temporary,
                                      const JoinScriptContents& contents) {
  const fs::path target = folders.out_path / PathFromUtf8(contents.name);
  if (auto error = RenameNoReplace(folders.out, temporary.name, contents.name)) {
    temporary.file.reset();
    RemoveEntry(folders.out, temporary.name);
    return Failed(
        error == std::errc::file_exists ? JoinFailure::kTargetExists : JoinFailure::kWriteFailed,
        target, error);
  }
  if (auto error = temporary.file.Close()) {
    // A write the system could not finish shows up here at the latest: the file is not whole.
    if (const auto entry = EntryFacts(folders.out, contents.name);
        entry && entry->id == temporary.id) {
      RemoveEntry(folders.out, contents.name);
    }
    return Failed(JoinFailure::kWriteFailed, target, error);
  }
  SyncFolder(folders.out);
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
