#include "join_run.h"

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

// The rebuilt file while it has its temporary name.
struct Temporary {
  std::string name;
  std::int64_t length = 0;
};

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

// Every piece must be there, readable and of the size a split gives it before a byte is
// written: pieces of two different splits mixed do not rebuild the file.
Result<std::vector<OpenPiece>, JoinError> OpenPieces(const Folders& folders,
                                                     const JoinScriptContents& contents) {
  std::vector<OpenPiece> pieces;
  for (const auto& name : contents.pieces) {
    const fs::path path = folders.pieces_path / PathFromUtf8(name);
    FileHandle file;
    if (auto error = OpenForReading(folders.pieces, name, true, file)) {
      return Failed(JoinFailure::kPieceMissing, path, error);
    }
    FileFacts facts;
    if (FactsOf(file.get(), facts) || facts.kind != EntryKind::kFile) {
      return Failed(JoinFailure::kPieceMissing, path, EngineErrc::kNotARegularFile);
    }
    pieces.push_back({std::move(file), facts.size});
  }
  const std::int64_t stride = pieces.front().length;
  const auto count = static_cast<std::int64_t>(pieces.size());
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::int64_t length = pieces[i].length;
    const bool last = i + 1 == pieces.size();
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

// A new file of a short name of its own in `folder`, hidden where the system hides dot files:
// the rebuilt file's name may already be as long as the folder allows.
std::error_code MakeTemporaryFile(const Folder& folder, std::string& name, FileHandle& file) {
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[8] = {};
    if (auto error = RandomBytes(random)) {
      return error;
    }
    name = ".orindel-";
    for (const unsigned char byte : random) {
      name += kLetters[byte % (sizeof kLetters - 1)];
    }
    const auto error = CreateNewFile(folder, name, file);
    if (error != std::errc::file_exists) {
      return error;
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
  // Every failure names the rebuilt file: the temporary one is no name the user knows.
  const fs::path target = folders.out_path / PathFromUtf8(contents.name);
  Temporary temporary;
  FileHandle out;
  if (auto error = MakeTemporaryFile(folders.out, temporary.name, out)) {
    return Failed(JoinFailure::kWriteFailed, target, error);
  }
  auto abandon = [&](JoinFailure failure, fs::path path, std::error_code error) {
    out.reset();
    RemoveEntry(folders.out, temporary.name);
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
  if (auto error = SyncFile(out.get())) {
    return abandon(JoinFailure::kWriteFailed, target, error);
  }
  if (auto error = out.Close()) {
    return abandon(JoinFailure::kWriteFailed, target, error);
  }
  return temporary;
}

// The whole file takes its name, which must still be free.
Result<JoinResult, JoinError> Publish(const Folders& folders, const Temporary& temporary,
                                      const JoinScriptContents& contents) {
  const fs::path target = folders.out_path / PathFromUtf8(contents.name);
  if (auto error = RenameNoReplace(folders.out, temporary.name, contents.name)) {
    RemoveEntry(folders.out, temporary.name);
    return Failed(
        error == std::errc::file_exists ? JoinFailure::kTargetExists : JoinFailure::kWriteFailed,
        target, error);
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
