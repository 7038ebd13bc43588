#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/sha256.h"
#include "engine/errors.h"

namespace orindel {

// The checksum file of a split, NAME.sha256 beside its pieces, in the form that sha256sum -c
// reads: a line for each piece, "DIGEST  NAME[ii].bun", in the pieces' order, and before them the
// whole file's digest on a comment line, "# DIGEST  NAME", which sha256sum -c passes over. UTF-8,
// each line ended by LF; the digests in lowercase.
struct ChecksumList {
  std::string name;  // the whole file's, UTF-8
  Sha256Digest whole{};
  struct Piece {
    std::string name;
    Sha256Digest digest{};
    bool operator==(const Piece&) const = default;
  };
  std::vector<Piece> pieces;
  bool operator==(const ChecksumList&) const = default;
};

// "report.pdf" gives "report.pdf.sha256".
std::string ChecksumFileName(std::string_view bare_name);

std::string ChecksumFileBytes(const ChecksumList& list);

// The length of the checksum file of a split of `bare_name` into `count` pieces, before a digest
// is known: every line's length is fixed by its name.
std::size_t ChecksumFileLength(std::string_view bare_name, int count);

// The most bytes a checksum file can take whose names are at most `longest_name` bytes.
std::size_t ChecksumFileSizeLimit(std::size_t longest_name);

// Reads a checksum file back. Besides what ChecksumFileBytes writes, it takes what the file may
// have become on its way: CR LF line ends, uppercase digests, sha256sum's binary mark ("DIGEST
// *NAME"). Nothing for anything else: other lines, no whole-file line, or no piece.
std::optional<ChecksumList> ParseChecksumFile(std::string_view bytes);

// What keeps the bytes of a NAME.sha256 from being the checksums of a split as it wrote them: an
// EngineErrc of the checksum file's (kChecksums...), and the line at fault, from 1; 0 where the
// file as a whole is (a piece's line or the whole file's missing, a mark before the first).
struct ChecksumFault {
  EngineErrc problem;
  std::size_t line = 0;
  bool operator==(const ChecksumFault&) const = default;
};

// Whether `error` is one of the faults of a checksum file's bytes (ChecksumFault::problem).
bool IsChecksumFault(const std::error_code& error);

// The checksums of `pieces` (a script's, in its order) of the file `bare_name`, as
// ParseChecksumFile reads them; otherwise what is wrong, as the first fault a reader meets.
// EngineErrc::kNotItsChecksums when no checksum line names one of the pieces: whatever its comment
// lines say, the file is then no split's (a download's checksum of the file, say).
Result<ChecksumList, ChecksumFault> ChecksumsOfPieces(std::string_view bytes,
                                                      std::string_view bare_name,
                                                      const std::vector<std::string>& pieces);

// What a NAME.sha256 found where a split of `bare_name` goes is to that split.
enum class FoundChecksums {
  kNoSplits,       // no checksum line names a piece NAME[NN].bun
  kEarlierSplits,  // the checksums of an earlier split of the name, perhaps edited since
};

// kEarlierSplits when a checksum line names a piece NAME[NN].bun and every other line is one that
// a split writes or a light edit leaves: a piece's or the whole file's, a comment, an empty line,
// a byte order mark before the first, a last line without its end or cut short. What else a file
// holds beside lines of the pieces (a checksum of another file, text that is no comment) is
// someone's, and the fault names its line.
Result<FoundChecksums, ChecksumFault> JudgeFoundChecksums(std::string_view bytes,
                                                          std::string_view bare_name);

}  // namespace orindel
