#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sha256.h"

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

// Whether `bytes` may be meant as the checksums of these pieces, whole or damaged: a line of them
// names one of `pieces`, or is a whole-file line. A file of other checksums ("DIGEST  NAME" for
// the whole file, as sites that offer a download give it) is not.
bool MentionsPieces(std::string_view bytes, const std::vector<std::string>& pieces);

// Whether `bytes` are the checksum file of a split of `bare_name`: its pieces NAME[01].bun on
// without a gap, 2 to 99 of them.
bool IsChecksumFileOf(std::string_view bytes, std::string_view bare_name);

}  // namespace orindel
