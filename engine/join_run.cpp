#include "engine/join_run.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "base/code_page.h"
#include "base/file_system.h"
#include "base/path_text.h"
#include "engine/checksum_file.h"
#include "engine/errors.h"
#include "engine/folder.h"
#include "engine/join_script.h"
#include "engine/temporary_file.h"
#include "engine/trailing_hasher.h"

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

// The rebuilt file until it has its own name: open, and where it has a name of its own, locked.
struct Temporary {
  TemporaryFile file;
  std::int64_t length = 0;
};

Result<Folders, JoinError> OpenFolders(const fs::path& script, const fs::path& output_folder) {
  // A root, or a path that ends in a separator, names a folder and no file in it.
  if (script.filename().empty()) {
    const auto folder = Folder::Open(script);
    return Failed(JoinFailure::kScriptUnreadable, script,
                  folder.ok() ? std::make_error_code(std::errc::is_a_directory) : folder.error());
  }
  Folders folders;
  folders.pieces_path = script.parent_path().empty() ? fs::path(".") : script.parent_path();
  folders.out_path = output_folder.empty() ? folders.pieces_path : output_folder;
  auto pieces = Folder::Open(folders.pieces_path);
  if (!pieces.ok()) {
    return Failed(JoinFailure::kScriptUnreadable, script, pieces.error());
  }
  folders.pieces = std::move(pieces.value());
  auto out = Folder::Open(folders.out_path);
  if (!out.ok()) {
    return Failed(JoinFailure::kFolderUnusable, folders.out_path, out.error());
  }
  folders.out = std::move(out.value());
  return folders;
}

// The script is read without waiting on it: a pipe or a device given by mistake is refused at
// once. A script as large as one this program can write for the longest name is taken.
Result<JoinScriptContents, JoinError> ReadScript(const Folder& pieces, const fs::path& script) {
  // The script is read through the conversion from code page 932, and its size limit is counted
  // through it too: a conversion that cannot be set up (no descriptor left for its tables) is
  // told as such before either counts on it.
  if (const Converted conversion = DecodeCp932OrError(""); !conversion.ok()) {
    return Failed(JoinFailure::kScriptUnreadable, script, conversion.error());
  }
  const auto read = ReadSmallFile(pieces, Utf8FileName(script),
                                  JoinScriptSizeLimit(LongestNameIn(pieces)), Links::kFollow);
  if (!read.ok() && read.error() == EngineErrc::kTooLargeToRead) {
    return Failed(JoinFailure::kNotAJoinScript, script, EngineErrc::kNotAJoinScript);
  }
  if (!read.ok()) {
    return Failed(JoinFailure::kScriptUnreadable, script, read.error());
  }
  auto contents = ParseJoinScript(read.value());
  if (!contents) {
    return Failed(JoinFailure::kNotAJoinScript, script, EngineErrc::kNotAJoinScript);
  }
  return std::move(*contents);
}

// The rebuilt file's name must be free, as the script finds it, and fit the output folder.
Result<void, JoinError> CheckTarget(const Folders& folders, const JoinScriptContents& contents) {
  const fs::path target = folders.out_path / PathFromUtf8(contents.name);
  if (EntryFacts(folders.out, contents.name)) {
    return Failed(JoinFailure::kTargetExists, target, std::make_error_code(std::errc::file_exists));
  }
  if (NameLength(contents.name) > LongestNameIn(folders.out)) {
    return Failed(JoinFailure::kWriteFailed, target,
                  std::make_error_code(std::errc::filename_too_long));
  }
  return {};
}

// What to make of a NAME.sha256 beside the script that holds no checksums of its pieces (those
// of a download, say): a join takes no checksums from it, a check is refused.
enum class OtherChecksums { kPassOver, kRefuse };

// The checksums the split left beside the script, NAME.sha256, when there are any: they must be
// those of the script's pieces, in its order, and are read as a piece is, never through a link.
// Checksums that name the pieces but do not fit them, or cannot be read, are refused, saying what
// is wrong with them.
Result<std::optional<ChecksumList>, JoinError> ReadChecksums(const Folder& pieces,
                                                             const fs::path& pieces_path,
                                                             const JoinScriptContents& contents,
                                                             OtherChecksums other) {
  const std::string name = ChecksumFileName(contents.name);
  const fs::path path = pieces_path / PathFromUtf8(name);
  if (!EntryFacts(pieces, name)) {
    return std::optional<ChecksumList>();
  }
  const auto read =
      ReadSmallFile(pieces, name, ChecksumFileSizeLimit(LongestNameIn(pieces)), Links::kRefuse);
  if (!read.ok()) {
    return Failed(JoinFailure::kChecksumsUnusable, path, read.error());
  }
  auto list = ChecksumsOfPieces(read.value(), contents.name, contents.pieces);
  if (list.ok()) {
    return std::optional<ChecksumList>(std::move(list.value()));
  }
  const ChecksumFault& fault = list.error();
  if (fault.problem == EngineErrc::kNotItsChecksums && other == OtherChecksums::kPassOver) {
    return std::optional<ChecksumList>();
  }
  JoinError error = Failed(JoinFailure::kChecksumsUnusable, path, fault.problem);
  error.line = fault.line;
  return error;
}

// Every piece must be a regular file in the script's folder, there, readable and of the size a
// split gives it before a byte is written: pieces of two different splits mixed do not rebuild
// the file. A link is refused, not followed: a join run by root in someone else's folder would
// copy whatever file the link leads to, one only root may read among them.
Result<Pieces, JoinError> OpenPieces(const Folders& folders, const JoinScriptContents& contents) {
  Pieces pieces;
  for (const auto& name : contents.pieces) {
    const fs::path path = folders.pieces_path / PathFromUtf8(name);
    auto opened = OpenForReading(folders.pieces, name, Links::kRefuse);
    if (!opened.ok()) {
      return Failed(JoinFailure::kPieceMissing, path, opened.error());
    }
    const auto facts = RegularFileFacts(opened->get());
    if (!facts.ok()) {
      return Failed(JoinFailure::kPieceMissing, path, facts.error());
    }
    pieces.permissions &= facts->permissions;
    pieces.files.push_back({std::move(opened.value()), facts->size});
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

// Writes the pieces one after the other into a temporary file; a failure or a stop removes it. With
// checksums, each piece is hashed as it is written, read back from the file, and the file as a
// whole too. What killed joins left in the folder goes first. Every failure of the file names the
// rebuilt one: the temporary one is no name the user knows.
class TemporaryWriter {
 public:
  TemporaryWriter(const Folders& folders, const Pieces& opened, const JoinScriptContents& contents,
                  const std::optional<ChecksumList>& checksums, CopyOptions copy,
                  const JoinProgress& progress)
      : folders_(folders),
        opened_(opened),
        contents_(contents),
        checksums_(checksums),
        progress_(progress),
        target_(folders.out_path / PathFromUtf8(contents.name)),
        copier_(std::move(copy)) {
    for (const auto& piece : opened.files) {
      total_ += piece.length;
    }
  }

  Result<Temporary, JoinError> Write() {
    RemoveStaleTemporaries(folders_.out, PieceIds());
    auto made = MakeTemporaryFile(folders_.out);
    if (!made.ok()) {
      return Failed(JoinFailure::kWriteFailed, target_, made.error());
    }
    temporary_.file = std::move(made.value());
    if (checksums_) {
      hasher_.emplace();
    }
    for (std::size_t i = 0; i < opened_.files.size(); ++i) {
      if (auto error = CopyPiece(i)) {
        return *error;
      }
    }
    if (auto error = CheckRebuilt()) {
      return *error;
    }
    if (!GoOn()) {
      return Abandon(JoinFailure::kCancelled, target_, EngineErrc::kCancelled);
    }
    return std::move(temporary_);
  }

 private:
  fs::path PiecePath(std::size_t i) const {
    return folders_.pieces_path / PathFromUtf8(contents_.pieces[i]);
  }

  // The pieces, which nothing of the join's removes, whatever their names.
  std::vector<FileId> PieceIds() const {
    std::vector<FileId> ids;
    for (const auto& piece : opened_.files) {
      if (const auto facts = FactsOf(piece.file.get()); facts.ok()) {
        ids.push_back(facts->id);
      }
    }
    return ids;
  }

  bool GoOn(std::int64_t done) const { return !progress_ || progress_(done, total_); }
  bool GoOn() const { return GoOn(temporary_.length); }

  JoinError Abandon(JoinFailure failure, fs::path path, std::error_code error) {
    hasher_.reset();  // before the file it reads is closed
    DiscardTemporary(folders_.out, temporary_.file);
    return Failed(failure, std::move(path), error);
  }

  // A piece found not to match its checksum, once the hasher has found one.
  std::optional<JoinError> Damaged() {
    if (const auto mismatch = hasher_ ? hasher_->Mismatch() : std::nullopt) {
      return Abandon(JoinFailure::kPieceDamaged, PiecePath(*mismatch),
                     EngineErrc::kChecksumMismatch);
    }
    return std::nullopt;
  }

  std::optional<JoinError> CopyPiece(std::size_t i) {
    const OpenPiece& piece = opened_.files[i];
    const NativeHandle out = temporary_.file.file.get();
    std::int64_t& position = temporary_.length;
    if (hasher_) {
      hasher_->Begin(out, position, piece.length, checksums_->pieces[i].digest);
    }
    const auto copied =
        copier_.CopyTo(piece.file.get(), 0, piece.length, out, position, [&](std::int64_t done) {
          if (hasher_) {
            hasher_->Written(done);
          }
          return !(hasher_ && hasher_->Mismatch()) && GoOn(position + done);
        });
    if (auto error = Damaged()) {
      return error;
    }
    if (!copied.ok()) {
      const std::error_code error = copied.error();
      if (error == EngineErrc::kCancelled) {
        return Abandon(JoinFailure::kCancelled, target_, error);
      }
      if (error == EngineErrc::kSourceShrunk) {
        return Abandon(JoinFailure::kPieceShrunk, PiecePath(i), error);
      }
      const bool reading = copier_.failed_side() == CopySide::kSource;
      return Abandon(reading ? JoinFailure::kReadFailed : JoinFailure::kWriteFailed,
                     reading ? PiecePath(i) : target_, error);
    }
    if (hasher_) {
      hasher_->Written(piece.length);
    }
    position += piece.length;
    return std::nullopt;
  }

  // With checksums: every piece matches its own, and the whole file the whole file's.
  std::optional<JoinError> CheckRebuilt() {
    if (!hasher_) {
      return std::nullopt;
    }
    // The hashing follows the copy by a chunk or so; what is left of it is short.
    const auto digests = hasher_->Finish([&] { return GoOn(); });
    if (auto error = Damaged()) {
      return error;
    }
    if (!digests.ok()) {
      const std::error_code error = digests.error();
      return Abandon(
          error == EngineErrc::kCancelled ? JoinFailure::kCancelled : JoinFailure::kWriteFailed,
          target_, error);
    }
    if (digests->whole != checksums_->whole) {
      return Abandon(JoinFailure::kRebuiltDamaged, target_, EngineErrc::kChecksumMismatch);
    }
    hasher_.reset();
    return std::nullopt;
  }

  const Folders& folders_;
  const Pieces& opened_;
  const JoinScriptContents& contents_;
  const std::optional<ChecksumList>& checksums_;
  const JoinProgress& progress_;
  const fs::path target_;
  RangeCopier copier_;
  std::int64_t total_ = 0;
  Temporary temporary_;
  std::optional<TrailingHasher> hasher_;
};

// The whole file takes its name, which must still be free, with the permissions of the pieces
// (none beyond a new file's). It is closed only then: a file that goes on close would go, and the
// lock of one under a name of its own, which goes with it, is what keeps another join from taking
// it for a killed join's.
Result<JoinResult, JoinError> Publish(const Folders& folders, Temporary& temporary,
                                      const JoinScriptContents& contents,
                                      std::uint32_t permissions) {
  const fs::path target = folders.out_path / PathFromUtf8(contents.name);
  // What took the name goes again when it cannot be counted on: the failure is the reason.
  const auto take_back = [&] {
    if (const auto entry = EntryFacts(folders.out, contents.name);
        entry && entry->id == temporary.file.id) {
      (void)RemoveEntry(folders.out, contents.name);
    }
  };
  // A folder that cannot be synced may lose the name in a power cut.
  if (auto placed = PublishTemporary(folders.out, temporary.file, contents.name,
                                     NewFilePermissions() & permissions, Durability::kOnDisk);
      !placed.ok()) {
    const std::error_code error = placed.error().error;
    if (placed.error().named()) {
      take_back();
      return Failed(JoinFailure::kWriteFailed, target, error);
    }
    DiscardTemporary(folders.out, temporary.file);
    return Failed(
        error == std::errc::file_exists ? JoinFailure::kTargetExists : JoinFailure::kWriteFailed,
        target, error);
  }
  // A write the system could not finish shows up at the close at the latest: the file is not
  // whole.
  if (auto closed = temporary.file.file.Close(); !closed.ok()) {
    take_back();
    return Failed(JoinFailure::kWriteFailed, target, closed.error());
  }
  return JoinResult{target, temporary.length};
}

}  // namespace

Result<JoinResult, JoinError> JoinPieces(const fs::path& script, const fs::path& output_folder,
                                         CopyOptions copy, const JoinProgress& progress) {
  auto folders = OpenFolders(script, output_folder);
  if (!folders.ok()) {
    return folders.error();
  }
  auto contents = ReadScript(folders->pieces, script);
  if (!contents.ok()) {
    return contents.error();
  }
  // Refuse before reading anything, as the script does.
  if (auto target = CheckTarget(folders.value(), contents.value()); !target.ok()) {
    return target.error();
  }
  auto checksums = ReadChecksums(folders->pieces, folders->pieces_path, contents.value(),
                                 OtherChecksums::kPassOver);
  if (!checksums.ok()) {
    return checksums.error();
  }
  auto pieces = OpenPieces(folders.value(), contents.value());
  if (!pieces.ok()) {
    return pieces.error();
  }
  auto temporary = TemporaryWriter(folders.value(), pieces.value(), contents.value(),
                                   checksums.value(), std::move(copy), progress)
                       .Write();
  if (!temporary.ok()) {
    return temporary.error();
  }
  return Publish(folders.value(), temporary.value(), contents.value(), pieces->permissions);
}

bool VerifyResult::all_good() const {
  return whole_good && std::all_of(pieces.begin(), pieces.end(), [](const PieceCheck& piece) {
           return piece.state == PieceState::kGood;
         });
}

namespace {

// A piece open for its check, and what it was when it was opened.
struct PieceToCheck {
  FileHandle file;
  FileFacts facts;
};

// The piece `name` open for reading, never through a link; why not, when it is no regular file
// that opens.
Result<PieceToCheck> OpenPieceToCheck(const Folder& pieces, const std::string& name) {
  auto opened = OpenForReading(pieces, name, Links::kRefuse);
  if (!opened.ok()) {
    return opened.error();
  }
  const auto facts = RegularFileFacts(opened->get());
  if (!facts.ok()) {
    return facts.error();
  }
  return PieceToCheck{std::move(opened.value()), facts.value()};
}

// Whether the piece `name` is still the file that was read, as it was read: a file put in its
// place meanwhile, or one written to, is not what the check found good or damaged.
bool StillAsRead(const Folder& pieces, const std::string& name, const FileFacts& read) {
  const auto now = EntryFacts(pieces, name);
  return now && now->id == read.id && now->size == read.size && now->modified == read.modified;
}

// The report is of what the folder holds at the check's end: a piece that is no longer what was
// read is changed, whatever its bytes said.
void MarkPiecesChangedSince(const Folder& pieces, const std::vector<std::string>& names,
                            const std::vector<PieceToCheck>& files,
                            std::vector<PieceCheck>& checks) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    PieceCheck& check = checks[i];
    if (check.state != PieceState::kMissing && !StillAsRead(pieces, names[i], files[i].facts)) {
      check.state = PieceState::kChanged;
      check.error = {};
    }
  }
}

// The pieces that a check reads, opened first, so that the progress knows the whole length. A
// piece that cannot be opened is missing.
struct OpenedPieces {
  std::vector<PieceToCheck> files;
  std::vector<PieceCheck> checks;
  std::int64_t total = 0;
};

OpenedPieces OpenPiecesToCheck(const Folder& pieces, const fs::path& pieces_path,
                               const std::vector<std::string>& names) {
  OpenedPieces opened;
  for (const std::string& name : names) {
    PieceCheck check{pieces_path / PathFromUtf8(name), PieceState::kGood, {}};
    PieceToCheck file;
    if (auto open = OpenPieceToCheck(pieces, name); open.ok()) {
      opened.total += open->facts.size;
      file = std::move(open.value());
    } else {
      check.state = PieceState::kMissing;
      check.error = open.error();
    }
    opened.checks.push_back(std::move(check));
    opened.files.push_back(std::move(file));
  }
  return opened;
}

// Each piece's digest and the whole file's on threads of their own, as a join takes them: the
// pieces are read twice, the second time from the system's cache, which costs less than one
// thread hashing every byte twice. A piece that cannot be read is damaged, the whole file then
// unknown, and the pieces after it are hashed afresh, in a round of their own.
class PieceHashing {
 public:
  PieceHashing(OpenedPieces& pieces, const ChecksumList& checksums, const fs::path& checksums_path,
               const VerifyProgress& progress)
      : pieces_(pieces),
        checksums_(checksums),
        checksums_path_(checksums_path),
        progress_(progress) {
    for (std::size_t i = 0; i < pieces_.files.size(); ++i) {
      if (pieces_.checks[i].state == PieceState::kMissing) {
        whole_read_ = false;
      } else {
        pending_.push_back(i);
      }
    }
  }

  // Marks the damaged pieces; the whole file's digest where every piece was read.
  Result<std::optional<Sha256Digest>, JoinError> Run() {
    while (!pending_.empty()) {
      auto finished = Round();
      if (!finished.ok()) {
        return finished.error();
      }
      if (finished.value()) {
        break;
      }
    }
    return whole_read_ ? whole_ : std::nullopt;
  }

 private:
  JoinError Cancelled(std::size_t k) const {
    return Failed(JoinFailure::kCancelled, pieces_.checks[pending_[k]].path,
                  EngineErrc::kCancelled);
  }

  // One hasher over the pieces pending; whether that was the last round.
  Result<bool, JoinError> Round() {
    TrailingHasher hasher;
    for (const std::size_t i : pending_) {
      hasher.Begin(pieces_.files[i].file.get(), 0, pieces_.files[i].facts.size);
      hasher.Written(pieces_.files[i].facts.size);
    }
    // A piece hashed afresh is counted again: the count stops at the total.
    const auto go_on = [&] {
      return !progress_ ||
             progress_(std::min(done_ + hasher.Hashed(), pieces_.total), pieces_.total);
    };
    // Told at every piece, and now and then within one. The last is hashed whole only once
    // Finish tells that no more is to come: one that ends early might otherwise still grow.
    for (std::size_t k = 0; k + 1 < pending_.size(); ++k) {
      if (!hasher.AwaitStretches(k + 1, go_on) || (hasher.DigestsSoFar().size() > k && !go_on())) {
        hasher.Stop();
        return Cancelled(k);
      }
    }
    const auto digests = hasher.Finish(go_on);
    const std::vector<Sha256Digest> kept =
        digests.ok() ? digests->stretches : hasher.DigestsSoFar();
    Compare(kept);
    if (digests.ok()) {
      whole_ = digests->whole;
      if (!go_on()) {
        return Cancelled(pending_.size() - 1);
      }
      return true;
    }
    return AfterAPieceFailed(hasher, kept.size(), digests.error());
  }

  // The digests of the first pieces pending, against their lines.
  void Compare(const std::vector<Sha256Digest>& kept) {
    for (std::size_t k = 0; k < kept.size(); ++k) {
      if (kept[k] != checksums_.pieces[pending_[k]].digest) {
        PieceCheck& check = pieces_.checks[pending_[k]];
        check.state = PieceState::kDamaged;
        check.error = EngineErrc::kChecksumMismatch;
      }
    }
  }

  // The round ended early, with `kept` pieces hashed: the piece that could not be read is
  // damaged, and the pieces after it are left for the next round.
  Result<bool, JoinError> AfterAPieceFailed(const TrailingHasher& hasher, std::size_t kept,
                                            const std::error_code& error) {
    if (error == EngineErrc::kCancelled) {
      return Cancelled(std::min(kept, pending_.size() - 1));
    }
    const std::optional<std::size_t> failed = hasher.Failed();
    if (!failed || *failed >= pending_.size()) {
      return Failed(JoinFailure::kReadFailed, checksums_path_, error);  // the hash itself failed
    }
    whole_read_ = false;
    done_ += hasher.Hashed();
    std::vector<std::size_t> rest(pending_.begin() + static_cast<std::ptrdiff_t>(kept),
                                  pending_.end());
    if (*failed >= kept) {
      // The piece that could not be read, as far as the digest of each piece had come.
      PieceCheck& check = pieces_.checks[pending_[*failed]];
      check.state = PieceState::kDamaged;
      check.error = error;
      rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(*failed - kept));
    }
    pending_ = std::move(rest);
    return false;
  }

  OpenedPieces& pieces_;
  const ChecksumList& checksums_;
  const fs::path& checksums_path_;
  const VerifyProgress& progress_;
  std::vector<std::size_t> pending_;  // the pieces left to hash, by their place
  bool whole_read_ = true;
  std::optional<Sha256Digest> whole_;
  std::int64_t done_ = 0;  // bytes hashed in the rounds before this one
};

}  // namespace

Result<VerifyResult, JoinError> VerifyPieces(const fs::path& script,
                                             const VerifyProgress& progress) {
  auto folders = OpenFolders(script, {});
  if (!folders.ok()) {
    return folders.error();
  }
  auto contents = ReadScript(folders->pieces, script);
  if (!contents.ok()) {
    return contents.error();
  }
  auto read = ReadChecksums(folders->pieces, folders->pieces_path, contents.value(),
                            OtherChecksums::kRefuse);
  if (!read.ok()) {
    return read.error();
  }
  VerifyResult result;
  result.checksums = folders->pieces_path / PathFromUtf8(ChecksumFileName(contents->name));
  if (!read.value().has_value()) {
    return Failed(JoinFailure::kNoChecksums, result.checksums,
                  std::make_error_code(std::errc::no_such_file_or_directory));
  }
  const ChecksumList& checksums = *read.value();
  OpenedPieces pieces = OpenPiecesToCheck(folders->pieces, folders->pieces_path, contents->pieces);
  auto whole = PieceHashing(pieces, checksums, result.checksums, progress).Run();
  if (!whole.ok()) {
    return whole.error();
  }
  if (whole.value()) {
    result.whole_good = *whole.value() == checksums.whole;
  }
  MarkPiecesChangedSince(folders->pieces, contents->pieces, pieces.files, pieces.checks);
  result.pieces = std::move(pieces.checks);
  return result;
}

}  // namespace orindel
