#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "base/result.h"
#include "engine/copier.h"

namespace orindel {

enum class JoinFailure {
  kScriptUnreadable,   // a path that names a folder (a root, one ending in a separator) included
  kNotAJoinScript,     // not a script that Orindel wrote
  kFolderUnusable,     // the output folder cannot be opened (path: it; error: why)
  kTargetExists,       // the rebuilt file's name is taken in the output folder, as the script finds
  kPieceMissing,       // a listed piece is no regular file in the script's folder, or unreadable
  kPiecesDoNotFit,     // the pieces' sizes do not fit one split (path: the first that is off)
  kPieceShrunk,        // a piece ended before the length it had when the join began (path: it)
  kChecksumsUnusable,  // NAME.sha256 beside the script cannot be read, or is not the checksums of
                       // its pieces (path: it; error: why, and line where)
  kNoChecksums,        // verifying: there is no NAME.sha256 beside the script (path: where)
  kPieceDamaged,       // a piece does not match its checksum (path: it)
  kRebuiltDamaged,     // the rebuilt file does not match the whole file's checksum (path: it)
  kWriteFailed,        // path: the rebuilt file, whatever the join was writing at the time
  kReadFailed,         // path: the piece
  kCancelled,          // the progress callback asked the join to stop
};

struct JoinError {
  JoinFailure failure;
  std::filesystem::path path;
  std::error_code error;
  // kPiecesDoNotFit: the size of the piece at `path`, and that of the first piece.
  std::int64_t size = 0;
  std::int64_t first_size = 0;
  // kChecksumsUnusable: the line of NAME.sha256 at fault, from 1; 0 for none in particular.
  std::size_t line = 0;
};

struct JoinResult {
  std::filesystem::path target;  // the rebuilt file
  std::int64_t length = 0;
};

// Called after each chunk with the bytes written so far and the rebuilt file's length; returning
// false stops the join, which then leaves nothing behind.
using JoinProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// Rebuilds the file that `script` (a join script Orindel wrote) names from the pieces it lists, in
// its order, without a command interpreter. Pieces are read from the script's folder, as regular
// files there and never through a link; the file is written into `output_folder` (the script's
// folder when empty). Every piece is checked before anything is written, their sizes included:
// all but the last of one size, and the last that size plus less than the count, as a split makes
// them. The bytes go to a temporary file in the output folder (see TemporaryFile), which takes the
// file's name only when all of them are written, so a failed join leaves nothing behind, and one
// that was killed leaves nothing either where the system makes files that go when closed; where
// it does not, it leaves a marked file of its own, which the next join into the folder removes,
// and nothing else there is removed for its name. The rebuilt file
// is no more open than its pieces: the permissions of a new file, less those any piece lacks.
//
// Where the split left its checksums beside the script (NAME.sha256), each piece is checked
// against them as it is written, read back from the temporary file, and the whole file against
// the whole file's checksum before it takes its name: a piece that does not match stops the join
// and leaves nothing behind. Checksums that cannot be read, or that name the pieces but do not
// fit them, are refused before anything is written; a NAME.sha256 of other checksums (one that
// came with a download) is passed over.
Result<JoinResult, JoinError> JoinPieces(const std::filesystem::path& script,
                                         const std::filesystem::path& output_folder,
                                         CopyOptions copy = {}, const JoinProgress& progress = {});

// kChanged: the file at the piece's name at the end of the check is not the one that was read,
// or no longer as it was read (its identity, size or time of change differs), so what was found
// of it tells nothing of what the folder holds.
enum class PieceState { kGood, kDamaged, kMissing, kChanged };

struct PieceCheck {
  std::filesystem::path path;
  PieceState state = PieceState::kGood;
  // kMissing: why it could not be opened as a regular file; kDamaged:
  // EngineErrc::kChecksumMismatch, or the failure that stopped its reading.
  std::error_code error;
};

struct VerifyResult {
  std::filesystem::path checksums;  // the NAME.sha256 the pieces were checked against
  std::vector<PieceCheck> pieces;   // in the script's order
  // Whether the pieces one after the other match the whole file's checksum too: a whole set of
  // good pieces whose whole does not means checksums edited since the split.
  bool whole_good = false;
  bool all_good() const;
};

// Called after each chunk with the bytes read so far and the pieces' length; returning false
// stops the check (JoinFailure::kCancelled).
using VerifyProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// Checks every piece that `script` lists against the checksums beside it, without joining:
// each is good, damaged or missing, or changed while it was checked (replaced under its name by
// a copy tool, say). Pieces are read as JoinPieces reads them, never through a link. A failure is
// one that stops the whole check: the script or its checksums.
Result<VerifyResult, JoinError> VerifyPieces(const std::filesystem::path& script,
                                             const VerifyProgress& progress = {});

}  // namespace orindel
