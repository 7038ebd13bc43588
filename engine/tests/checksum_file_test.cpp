#include "engine/checksum_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/part_plan.h"

namespace orindel {
namespace {

// The digests of "abc" and of nothing, and one of the bytes 00 to 1f, as sha256sum prints them.
constexpr std::string_view kAbc =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr std::string_view kEmpty =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr std::string_view kCount =
    "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

Sha256Digest Digest(std::string_view text) {
  const auto digest = DigestFromText(text);
  EXPECT_TRUE(digest) << text;
  return digest.value_or(Sha256Digest{});
}

// A split of `bare` into `count` pieces, every digest `digest`.
ChecksumList ListOf(const std::string& bare, int count, std::string_view digest = kCount) {
  ChecksumList list{bare, Digest(digest), {}};
  for (int index = 1; index <= count; ++index) {
    list.pieces.push_back({PartFileName(bare, index), Digest(digest)});
  }
  return list;
}

// The names of the pieces of a split of `bare` into `count`, as its script lists them.
std::vector<std::string> PieceNames(const std::string& bare, int count) {
  std::vector<std::string> names;
  for (int index = 1; index <= count; ++index) {
    names.push_back(PartFileName(bare, index));
  }
  return names;
}

// The three-piece split of "a.bin" that the parsing cases below are variations of.
ChecksumList Known() {
  return {"a.bin",
          Digest(kAbc),
          {{"a.bin[01].bun", Digest(kEmpty)},
           {"a.bin[02].bun", Digest(kCount)},
           {"a.bin[03].bun", Digest(kAbc)}}};
}

const std::string kKnownBytes = std::string("# ") + std::string(kAbc) + "  a.bin\n" +
                                std::string(kEmpty) + "  a.bin[01].bun\n" + std::string(kCount) +
                                "  a.bin[02].bun\n" + std::string(kAbc) + "  a.bin[03].bun\n";

TEST(ChecksumFileTest, WritesTheWholeFilesLineAndThenOneLinePerPiece) {
  EXPECT_EQ(ChecksumFileName("report.pdf"), "report.pdf.sha256");
  EXPECT_EQ(ChecksumFileBytes(Known()), kKnownBytes);
  EXPECT_EQ(ParseChecksumFile(kKnownBytes), Known());
}

// Whatever the writer writes reads back as the same list, and is exactly as long as the room
// check counts before any digest is known: names with spaces, brackets, percent signs and
// multi-byte UTF-8 among them, and counts whose numbers take one or two digits.
TEST(ChecksumFileTest, ReadsBackWhatItWritesAndTheLengthIsKnownBeforehand) {
  const std::vector<std::string> names = {"a", "my 100% & file.bin", "[x] y.tar.gz",
                                          "\xE5\xA0\xB1\xE5\x91\x8A.pdf", std::string(200, 'n')};
  for (const std::string& name : names) {
    for (const int count : {kMinPartCount, 9, 10, kMaxPartCount}) {
      SCOPED_TRACE(name + " in " + std::to_string(count));
      const ChecksumList list = ListOf(name, count);
      const std::string bytes = ChecksumFileBytes(list);
      EXPECT_EQ(ChecksumFileLength(name, count), bytes.size());
      EXPECT_LE(bytes.size(), ChecksumFileSizeLimit(PartFileName(name, kMaxPartCount).size()));
      EXPECT_EQ(ParseChecksumFile(bytes), list);
      const auto read = ChecksumsOfPieces(bytes, name, PieceNames(name, count));
      ASSERT_TRUE(read.ok());
      EXPECT_EQ(read.value(), list);
      const auto found = JudgeFoundChecksums(bytes, name);
      ASSERT_TRUE(found.ok());
      EXPECT_EQ(found.value(), FoundChecksums::kEarlierSplits);
    }
  }
}

// What a checksum file may have become on its way and still reads as the split's: line ends
// turned to CR LF, digests in uppercase, sha256sum's binary mark.
TEST(ChecksumFileTest, TakesWhatTheFileMayHaveBecomeOnItsWay) {
  std::string upper(kCount);
  for (char& c : upper) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  struct Case {
    std::string label;
    std::string bytes;
  };
  std::string crlf;
  for (const char c : kKnownBytes) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  std::string mixed_ends = kKnownBytes;
  mixed_ends.insert(mixed_ends.find('\n'), "\r");
  const std::string binary_marks = std::string("# ") + std::string(kAbc) + " *a.bin\n" +
                                   std::string(kEmpty) + " *a.bin[01].bun\n" + std::string(kCount) +
                                   "  a.bin[02].bun\n" + std::string(kAbc) + " *a.bin[03].bun\n";
  std::string uppercase = kKnownBytes;
  uppercase.replace(uppercase.find(kCount), kCount.size(), upper);
  const std::vector<Case> cases = {
      {"CR LF line ends", crlf},
      {"one line ended by CR LF", mixed_ends},
      {"uppercase digits", uppercase},
      {"binary marks", binary_marks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ParseChecksumFile(c.bytes), Known());
    const auto read = ChecksumsOfPieces(c.bytes, "a.bin", PieceNames("a.bin", 3));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), Known());
  }
}

TEST(ChecksumFileTest, RefusesAnythingElse) {
  const std::string whole = std::string("# ") + std::string(kAbc) + "  a.bin\n";
  const std::string piece = std::string(kEmpty) + "  a.bin[01].bun\n";
  std::string bad_digit = kKnownBytes;
  bad_digit[kKnownBytes.find('\n') + 5] = 'g';
  std::string short_digest = kKnownBytes;
  short_digest.erase(kKnownBytes.find('\n') + 1, 1);
  struct Case {
    std::string label;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"nothing", ""},
      {"junk", "hello, world\n"},
      {"no line end at the end", kKnownBytes.substr(0, kKnownBytes.size() - 1)},
      {"no whole-file line", piece},
      {"the whole-file line after a piece", piece + whole},
      {"two whole-file lines", whole + whole + piece},
      {"no piece", whole},
      {"an empty line", whole + "\n" + piece},
      {"a line of the user's", whole + "my notes\n" + piece},
      {"a digit that is none", bad_digit},
      {"a digest a digit short", short_digest},
      {"a digest a digit long", whole + "0" + piece},
      {"one space between digest and name", whole + std::string(kEmpty) + " a.bin[01].bun\n"},
      {"a tab between digest and name", whole + std::string(kEmpty) + "\ta.bin[01].bun\n"},
      {"a digest and no name", whole + std::string(kEmpty) + "  \n"},
      {"the comment mark without its space", "#" + whole.substr(2) + piece},
      // Read as a name, it would be written back as another.
      {"a CR before a line's CR LF", whole + std::string(kEmpty) + "  a.bin[01].bun\r\r\n"},
      {"a NUL in place of the last line end", kKnownBytes.substr(0, kKnownBytes.size() - 1) + '\0'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ParseChecksumFile(c.bytes), std::nullopt);
    EXPECT_FALSE(ChecksumsOfPieces(c.bytes, "a.bin", PieceNames("a.bin", 3)).ok());
  }
}

// A file found where a split of the name goes is an earlier split's when its checksum lines are
// those of the name's pieces and its whole, whatever their count, order or numbers; none of them
// makes it no split's; a checksum of another file among them makes it someone's.
TEST(ChecksumFileTest, TellsTheChecksumsOfASplitOfTheName) {
  ChecksumList gap = ListOf("a.bin", 3);
  gap.pieces[1].name = PartFileName("a.bin", 4);
  ChecksumList starts_at_two = ListOf("a.bin", 3);
  starts_at_two.pieces.erase(starts_at_two.pieces.begin());
  ChecksumList other_pieces = ListOf("a.bin", 3);
  other_pieces.pieces[2].name = PartFileName("b.bin", 3);
  ChecksumList swapped = ListOf("a.bin", 3);
  std::swap(swapped.pieces[0].name, swapped.pieces[1].name);
  ChecksumList too_many = ListOf("a.bin", kMaxPartCount);
  too_many.pieces.push_back({"a.bin[100].bun", Digest(kAbc)});
  using enum FoundChecksums;
  struct Case {
    std::string label;
    ChecksumList list;
    std::string bare;
    Result<FoundChecksums, ChecksumFault> found;
  };
  const std::vector<Case> cases = {
      {"a split of the name", ListOf("a.bin", 3), "a.bin", kEarlierSplits},
      {"as many pieces as there can be", ListOf("a.bin", kMaxPartCount), "a.bin", kEarlierSplits},
      {"as few pieces as there can be", ListOf("a.bin", kMinPartCount), "a.bin", kEarlierSplits},
      {"another name", ListOf("b.bin", 3), "a.bin", kNoSplits},
      {"a name that starts alike", ListOf("a.bin", 3), "a.bi", kNoSplits},
      {"a gap in the numbers", gap, "a.bin", kEarlierSplits},
      {"numbers from 02 on", starts_at_two, "a.bin", kEarlierSplits},
      {"a piece of another name", other_pieces, "a.bin",
       ChecksumFault{EngineErrc::kChecksumsOtherFile, 4}},
      {"pieces out of order", swapped, "a.bin", kEarlierSplits},
      {"one piece", ListOf("a.bin", 1), "a.bin", kEarlierSplits},
      {"one piece more than a split makes", too_many, "a.bin",
       ChecksumFault{EngineErrc::kChecksumsOtherFile, 101}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto found = JudgeFoundChecksums(ChecksumFileBytes(c.list), c.bare);
    ASSERT_EQ(found.ok(), c.found.ok());
    if (found.ok()) {
      EXPECT_EQ(found.value(), c.found.value());
    } else {
      EXPECT_EQ(found.error(), c.found.error());
    }
  }
}

// Edits of a split's checksum file that sha256sum -c still takes, and others: what keeps each
// from being the pieces' checksums, at the line where a reader meets it.
const std::string kWhole = std::string("# ") + std::string(kAbc) + "  a.bin\n";
const std::string kFirst = std::string(kEmpty) + "  a.bin[01].bun\n";
const std::string kSecond = std::string(kCount) + "  a.bin[02].bun\n";
const std::string kThird = std::string(kAbc) + "  a.bin[03].bun\n";

// What a file is found to be where a new split of a.bin goes.
enum class Judged { kEarlierSplits, kNoSplits, kRefusedForTheSameFault };

struct EditCase {
  std::string label;
  std::string bytes;
  ChecksumFault fault;  // of them as the checksums of a.bin's three pieces
  Judged judged = Judged::kEarlierSplits;
};

std::vector<EditCase> EditCases() {
  using enum EngineErrc;
  using enum Judged;
  const std::string others = std::string(kCount) + "  notes.txt\n";
  return {
      {"cut short in a digest",
       kKnownBytes.substr(0, kKnownBytes.size() - 40),
       {kChecksumsCutShort, 4}},
      {"cut short in a name",
       kKnownBytes.substr(0, kKnownBytes.size() - 6),
       {kChecksumsCutShort, 4}},
      {"cut short in the whole file's line", kWhole.substr(0, 30), {kNotItsChecksums}, kNoSplits},
      {"cut short at a line's end",
       kWhole + kFirst + kSecond.substr(0, kSecond.size() - 1),
       {kChecksumsCutShort, 3}},
      {"the last line without its end",
       kKnownBytes.substr(0, kKnownBytes.size() - 1),
       {kChecksumsUnended, 4}},
      {"a piece's line dropped", kWhole + kFirst + kThird, {kChecksumsPieceMissing}},
      {"the last piece's line dropped", kWhole + kFirst + kSecond, {kChecksumsPieceMissing}},
      {"the whole file's line dropped", kFirst + kSecond + kThird, {kChecksumsNoWholeLine}},
      {"an empty line at the end", kKnownBytes + "\n", {kChecksumsEmptyLine, 5}},
      {"an empty line ended by CR LF",
       kWhole + "\r\n" + kFirst + kSecond + kThird,
       {kChecksumsEmptyLine, 2}},
      {"a byte order mark", "\xEF\xBB\xBF" + kKnownBytes, {kChecksumsMarked, 1}},
      {"two pieces' lines swapped", kWhole + kFirst + kThird + kSecond, {kChecksumsOutOfOrder, 4}},
      {"the whole file's line last", kFirst + kSecond + kThird + kWhole, {kChecksumsOutOfOrder, 4}},
      {"a piece's line twice",
       kWhole + kFirst + kSecond + kSecond + kThird,
       {kChecksumsLineTwice, 4}},
      {"the whole file's line twice",
       kWhole + kWhole + kFirst + kSecond + kThird,
       {kChecksumsLineTwice, 2}},
      {"a comment added",
       kWhole + "# checked on Monday\n" + kFirst + kSecond + kThird,
       {kChecksumsOtherLine, 2}},
      {"text that is no comment",
       kWhole + kFirst + kSecond + kThird + "see the site\n",
       {kChecksumsOtherLine, 5},
       kRefusedForTheSameFault},
      {"the checksum of another file",
       kWhole + kFirst + others + kSecond + kThird,
       {kChecksumsOtherFile, 3},
       kRefusedForTheSameFault},
      {"a piece more than the script lists",
       kKnownBytes + std::string(kAbc) + "  a.bin[04].bun\n",
       {kChecksumsOtherFile, 5}},
      {"the whole file's line of another name",
       std::string("# ") + std::string(kAbc) + "  b.bin\n" + kFirst + kSecond + kThird,
       {kChecksumsOtherFile, 1}},
      // The checksum of the file that a site gives with a download: no split's.
      {"a download's checksum with a comment before it",
       "# SHA256 of the download\n" + std::string(kAbc) + "  a.bin\n",
       {kNotItsChecksums},
       kNoSplits},
      {"only the whole file's line", kWhole, {kNotItsChecksums}, kNoSplits},
      {"notes", "my notes\n", {kNotItsChecksums}, kNoSplits},
  };
}

TEST(ChecksumFileTest, SaysWhatKeepsAnEditedFileFromBeingThePiecesChecksums) {
  for (const EditCase& c : EditCases()) {
    SCOPED_TRACE(c.label);
    const auto read = ChecksumsOfPieces(c.bytes, "a.bin", PieceNames("a.bin", 3));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), c.fault);
  }
}

// A re-split removes what an earlier split's checksums became by a light edit, keeps what is no
// split's, and leaves what it cannot tell for either; what it keeps, a join of its pieces passes
// over, whatever their count.
TEST(ChecksumFileTest, JudgesAnEditedFileFoundWhereASplitGoes) {
  for (const EditCase& c : EditCases()) {
    SCOPED_TRACE(c.label);
    const auto found = JudgeFoundChecksums(c.bytes, "a.bin");
    switch (c.judged) {
      case Judged::kEarlierSplits:
      case Judged::kNoSplits:
        ASSERT_TRUE(found.ok()) << static_cast<int>(found.error().problem);
        EXPECT_EQ(found.value() == FoundChecksums::kNoSplits, c.judged == Judged::kNoSplits);
        break;
      case Judged::kRefusedForTheSameFault:
        ASSERT_FALSE(found.ok());
        EXPECT_EQ(found.error(), c.fault);
        break;
    }
    if (c.judged == Judged::kNoSplits) {
      for (const int count : {kMinPartCount, 3, kMaxPartCount}) {
        const auto read = ChecksumsOfPieces(c.bytes, "a.bin", PieceNames("a.bin", count));
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().problem, EngineErrc::kNotItsChecksums) << count;
      }
    }
  }
}

}  // namespace
}  // namespace orindel
