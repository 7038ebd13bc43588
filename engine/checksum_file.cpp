/*
 * Writes and reads back the checksum text of a split: a marked line for the whole file, then a
 * line for each piece. The writer and the length forecast share one line layout, so a size can be
 * known before anything is hashed. Reading comes in two strengths: the strict parser refuses the
 * entire input at the first bad line, and the name check builds on it, while the looser search
 * looks at names alone and so still recognises damaged text.
 */
#include "checksum_file.h"

#include <algorithm>

#include "part_plan.h"

namespace orindel {

namespace {

constexpr std::string_view kWholeMark = "# ";
constexpr std::string_view kTextMark = "  ";
constexpr std::string_view kBinaryMark = " *";
constexpr std::size_t kDigestDigits = 64;

std::string Line(const Sha256Digest& digest, std::string_view name) {
  return DigestText(digest) + std::string(kTextMark) + std::string(name) + "\n";
}

// Must change together with Line: 64 digits, two mark bytes, the name in bytes and the LF, so a
// five-byte name gives 72.
std::size_t LineLength(std::string_view name) {
  return kDigestDigits + kTextMark.size() + name.size() + 1;
}

struct Entry {
  Sha256Digest digest;
  std::string name;
};

// "DIGEST  NAME" or "DIGEST *NAME", its line end gone. A CR is only ever part of a line end: a
// name that holds one (no split writes such a name) would be written back as another name.
std::optional<Entry> ParseEntry(std::string_view line) {
  // A line of exactly 66 bytes would have an empty name, so it is refused too; past this check the
  // cuts below stay in range.
  if (line.size() <= kDigestDigits + kTextMark.size()) {
    return std::nullopt;
  }
  const auto digest = DigestFromText(line.substr(0, kDigestDigits));
  const std::string_view mark = line.substr(kDigestDigits, kTextMark.size());
  const std::string_view name = line.substr(kDigestDigits + kTextMark.size());
  if (!digest || (mark != kTextMark && mark != kBinaryMark) ||
      name.find('\r') != std::string_view::npos) {
    return std::nullopt;
  }
  return Entry{*digest, std::string(name)};
}

}  // namespace

std::string ChecksumFileName(std::string_view bare_name) {
  return std::string(bare_name) + ".sha256";
}

std::string ChecksumFileBytes(const ChecksumList& list) {
  std::string bytes = std::string(kWholeMark) + Line(list.whole, list.name);
  for (const ChecksumList::Piece& piece : list.pieces) {
    bytes += Line(piece.digest, piece.name);
  }
  return bytes;
}

// For "a" and 2 pieces: 2 + 68 for the whole file, then 76 for each nine-byte piece name, 222 in
// all.
std::size_t ChecksumFileLength(std::string_view bare_name, int count) {
  std::size_t length = kWholeMark.size() + LineLength(bare_name);
  for (int index = 1; index <= count; ++index) {
    length += LineLength(PartFileName(bare_name, index));
  }
  return length;
}

std::size_t ChecksumFileSizeLimit(std::size_t longest_name) {
  // Each line at most as long as the binary mark and a CR make it, for the whole file and 99
  // pieces.
  const std::size_t line = kWholeMark.size() + kDigestDigits + kTextMark.size() + longest_name + 2;
  return line * (kMaxPartCount + 1);
}

std::optional<ChecksumList> ParseChecksumFile(std::string_view bytes) {
  ChecksumList list;
  bool first = true;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      return std::nullopt;  // the last line has its end too
    }
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    // One comparison refuses both a first line without the mark and a later line with it.
    if (first != line.starts_with(kWholeMark)) {
      return std::nullopt;
    }
    if (first) {
      line.remove_prefix(kWholeMark.size());
    }
    auto entry = ParseEntry(line);
    if (!entry) {
      return std::nullopt;
    }
    if (first) {
      list.name = std::move(entry->name);
      list.whole = entry->digest;
      first = false;
    } else {
      list.pieces.push_back({std::move(entry->name), entry->digest});
    }
  }
  // Empty input ends here as well, since the loop never runs.
  if (list.pieces.empty()) {
    return std::nullopt;
  }
  return list;
}

bool MentionsPieces(std::string_view bytes, const std::vector<std::string>& pieces) {
  while (!bytes.empty()) {
    // Unlike the parser, this accepts a last line without LF: the end is clamped to the size.
    const std::size_t end = std::min(bytes.find('\n'), bytes.size());
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(std::min(end + 1, bytes.size()));
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (line.starts_with(kWholeMark)) {
      return true;
    }
    // Digest and mark are skipped unchecked, so a garbled digest of the right length still matches
    // by name.
    const std::size_t name_at = kDigestDigits + kTextMark.size();
    if (line.size() > name_at &&
        std::find(pieces.begin(), pieces.end(), line.substr(name_at)) != pieces.end()) {
      return true;
    }
  }
  return false;
}

bool IsChecksumFileOf(std::string_view bytes, std::string_view bare_name) {
  const auto list = ParseChecksumFile(bytes);
  if (!list || list->name != bare_name ||
      !IsValidPartCount(static_cast<int>(list->pieces.size()))) {
    return false;
  }
  // Order counts: the piece at index 0 must bear number 1, so swapped lines fail.
  for (std::size_t i = 0; i < list->pieces.size(); ++i) {
    if (list->pieces[i].name != PartFileName(bare_name, static_cast<int>(i) + 1)) {
      return false;
    }
  }
  return true;
}

}  // namespace orindel
