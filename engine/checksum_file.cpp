#include "engine/checksum_file.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/part_plan.h"

namespace orindel {

namespace {

constexpr std::string_view kWholeMark = "# ";
constexpr std::string_view kTextMark = "  ";
constexpr std::string_view kBinaryMark = " *";
constexpr std::size_t kDigestDigits = 64;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

enum class LineKind {
  kEmpty,
  kWhole,  // "# DIGEST  NAME"
  kEntry,  // "DIGEST  NAME"
  kOther,  // a comment, or text that is none
};

struct FileLine {
  std::size_t number = 0;  // from 1
  std::string_view text;   // without its line end, and the first without a byte order mark
  LineKind kind = LineKind::kOther;
  std::string name;  // kWhole, kEntry
  bool ended = true;
};

// The lines as a reader of checksums sees them: a CR is part of a line end, and a byte order
// mark none of the first line's text.
std::vector<FileLine> LinesOf(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) {
    bytes.remove_prefix(kByteOrderMark.size());
  }
  std::vector<FileLine> lines;
  while (!bytes.empty()) {
    FileLine line;
    line.number = lines.size() + 1;
    const std::size_t end = bytes.find('\n');
    line.ended = end != std::string_view::npos;
    line.text = bytes.substr(0, end);
    bytes.remove_prefix(line.ended ? end + 1 : bytes.size());
    if (line.text.ends_with('\r')) {
      line.text.remove_suffix(1);
    }
    const bool whole = line.text.starts_with(kWholeMark);
    if (line.text.empty()) {
      line.kind = LineKind::kEmpty;
    } else if (auto entry = ParseEntry(whole ? line.text.substr(kWholeMark.size()) : line.text)) {
      line.kind = whole ? LineKind::kWhole : LineKind::kEntry;
      line.name = std::move(entry->name);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Whether an unended last line may be a line of ours cut short: the start of the whole file's
// line or of a piece's, of a name that `name_starts` takes for the start of one of ours.
template <typename NameStarts>
bool MayBeCutFromOurs(std::string_view text, const NameStarts& name_starts) {
  if (text.starts_with('#')) {
    text.remove_prefix(1);
    if (!text.empty() && text.front() != ' ') {
      return false;
    }
    text.remove_prefix(std::min<std::size_t>(1, text.size()));
  }
  std::size_t digits = 0;
  while (digits < text.size() && digits < kDigestDigits &&
         std::isxdigit(static_cast<unsigned char>(text[digits])) != 0) {
    ++digits;
  }
  if (digits == text.size()) {
    return true;
  }
  if (digits < kDigestDigits) {
    return false;
  }
  text.remove_prefix(kDigestDigits);
  if (text == " ") {
    return true;
  }
  if (!text.starts_with(kTextMark) && !text.starts_with(kBinaryMark)) {
    return false;
  }
  return name_starts(text.substr(kTextMark.size()));
}

bool IsStartOf(std::string_view part, std::string_view name) {
  return name.starts_with(part);
}

// The number of a piece NAME[NN].bun of `bare_name`, from 1; 0 for any other name.
int PieceNumber(std::string_view name, std::string_view bare_name) {
  for (int index = 1; index <= kMaxPartCount; ++index) {
    if (name == PartFileName(bare_name, index)) {
      return index;
    }
  }
  return 0;
}

// Whether `part` is the start of the name of the file `bare_name` or of one of its pieces.
bool StartsANameOfTheSplit(std::string_view part, std::string_view bare_name) {
  if (IsStartOf(part, bare_name)) {
    return true;
  }
  for (int index = 1; index <= kMaxPartCount; ++index) {
    if (IsStartOf(part, PartFileName(bare_name, index))) {
      return true;
    }
  }
  return false;
}

ChecksumFault Fault(EngineErrc problem, std::size_t line = 0) {
  return {problem, line};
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

bool IsChecksumFault(const std::error_code& error) {
  if (error.category() != EngineCategory()) {
    return false;
  }
  switch (static_cast<EngineErrc>(error.value())) {
    case EngineErrc::kNotItsChecksums:
    case EngineErrc::kChecksumsMarked:
    case EngineErrc::kChecksumsCutShort:
    case EngineErrc::kChecksumsUnended:
    case EngineErrc::kChecksumsEmptyLine:
    case EngineErrc::kChecksumsOtherLine:
    case EngineErrc::kChecksumsOtherFile:
    case EngineErrc::kChecksumsLineTwice:
    case EngineErrc::kChecksumsOutOfOrder:
    case EngineErrc::kChecksumsNoWholeLine:
    case EngineErrc::kChecksumsPieceMissing:
      return true;
    default:
      return false;
  }
}

namespace {

// The order of a checksum file's lines as they are read: the whole file's line once and first,
// then each piece's line once and in the pieces' order; comments and other lines have no place.
struct LineOrder {
  explicit LineOrder(std::size_t pieces) : named(pieces + 1, false) {}

  // What is wrong with `line` (of piece number `piece`, 0 for none) where it stands, if anything.
  std::optional<EngineErrc> Take(const FileLine& line, std::size_t piece,
                                 std::string_view bare_name) {
    switch (line.kind) {
      case LineKind::kEmpty:
        return EngineErrc::kChecksumsEmptyLine;
      case LineKind::kOther:
        return EngineErrc::kChecksumsOtherLine;
      case LineKind::kWhole:
        if (line.name != bare_name) {
          return EngineErrc::kChecksumsOtherFile;
        }
        if (whole) {
          return EngineErrc::kChecksumsLineTwice;
        }
        if (last_piece != 0) {
          return EngineErrc::kChecksumsOutOfOrder;
        }
        whole = true;
        return std::nullopt;
      case LineKind::kEntry:
        if (piece == 0) {
          return EngineErrc::kChecksumsOtherFile;
        }
        if (named[piece]) {
          return EngineErrc::kChecksumsLineTwice;
        }
        if (piece < last_piece) {
          return EngineErrc::kChecksumsOutOfOrder;
        }
        named[piece] = true;
        last_piece = piece;
        return std::nullopt;
    }
    return std::nullopt;
  }

  std::vector<bool> named;  // by piece number, from 1
  std::size_t last_piece = 0;
  bool whole = false;
};

}  // namespace

Result<ChecksumList, ChecksumFault> ChecksumsOfPieces(std::string_view bytes,
                                                      std::string_view bare_name,
                                                      const std::vector<std::string>& pieces) {
  if (auto list = ParseChecksumFile(bytes);
      list && list->name == bare_name && list->pieces.size() == pieces.size() &&
      std::equal(pieces.begin(), pieces.end(), list->pieces.begin(),
                 [](const std::string& piece, const ChecksumList::Piece& line) {
                   return piece == line.name;
                 })) {
    return std::move(*list);
  }
  const std::vector<FileLine> lines = LinesOf(bytes);
  const auto piece_of = [&](const FileLine& line) -> std::size_t {
    const auto found = std::find(pieces.begin(), pieces.end(), line.name);
    return line.kind == LineKind::kEntry && found != pieces.end()
               ? static_cast<std::size_t>(found - pieces.begin()) + 1
               : 0;
  };
  if (std::none_of(lines.begin(), lines.end(),
                   [&](const FileLine& line) { return piece_of(line) != 0; })) {
    return Fault(EngineErrc::kNotItsChecksums);
  }
  if (bytes.starts_with(kByteOrderMark)) {
    return Fault(EngineErrc::kChecksumsMarked, 1);
  }
  // The first line at fault, as one reads them; then what is missing.
  LineOrder order(pieces.size());
  for (const FileLine& line : lines) {
    const std::size_t piece = piece_of(line);
    const bool ours = piece != 0 || (line.kind == LineKind::kWhole && line.name == bare_name);
    if (!line.ended && !ours && MayBeCutFromOurs(line.text, [&](std::string_view name) {
          return IsStartOf(name, bare_name) ||
                 std::any_of(pieces.begin(), pieces.end(),
                             [&](const std::string& other) { return IsStartOf(name, other); });
        })) {
      return Fault(EngineErrc::kChecksumsCutShort, line.number);
    }
    if (const auto fault = order.Take(line, piece, bare_name)) {
      return Fault(*fault, line.number);
    }
  }
  const bool whole = order.whole;
  const std::size_t last_piece = order.last_piece;
  const std::vector<bool>& named = order.named;
  if (!whole) {
    return Fault(EngineErrc::kChecksumsNoWholeLine);
  }
  const bool unended = !lines.back().ended;
  const auto missing = std::find(named.begin() + 1, named.end(), false);
  if (missing != named.end()) {
    // Only the pieces after the last line missing, and that line without its end: cut short
    // where a line ends.
    const bool at_the_end = static_cast<std::size_t>(missing - named.begin()) > last_piece;
    return unended && at_the_end ? Fault(EngineErrc::kChecksumsCutShort, lines.size())
                                 : Fault(EngineErrc::kChecksumsPieceMissing);
  }
  // Every line is in its place, so only the last one's end can be missing.
  return Fault(EngineErrc::kChecksumsUnended, lines.size());
}

Result<FoundChecksums, ChecksumFault> JudgeFoundChecksums(std::string_view bytes,
                                                          std::string_view bare_name) {
  const std::vector<FileLine> lines = LinesOf(bytes);
  if (std::none_of(lines.begin(), lines.end(), [&](const FileLine& line) {
        return line.kind == LineKind::kEntry && PieceNumber(line.name, bare_name) != 0;
      })) {
    return FoundChecksums::kNoSplits;
  }
  for (const FileLine& line : lines) {
    if (!line.ended && MayBeCutFromOurs(line.text, [&](std::string_view name) {
          return StartsANameOfTheSplit(name, bare_name);
        })) {
      break;  // a line of ours cut short
    }
    const bool of_the_split = line.name == bare_name || PieceNumber(line.name, bare_name) != 0;
    if (line.kind == LineKind::kEntry && !of_the_split) {
      return Fault(EngineErrc::kChecksumsOtherFile, line.number);
    }
    // A whole file's line of another name is a comment too.
    if (line.kind == LineKind::kOther && !line.text.starts_with('#')) {
      return Fault(EngineErrc::kChecksumsOtherLine, line.number);
    }
  }
  return FoundChecksums::kEarlierSplits;
}

}  // namespace orindel
