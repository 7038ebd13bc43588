/*
 * Pins down the arithmetic and text helpers behind a split: how a length divides into pieces, what
 * a piece's file is called and how a byte count reads in kilobytes. Fixed tables give exact
 * answers for chosen inputs. A sweep then checks PartPlan, PartStride, PartOffset and PartSize
 * against one another, so a change to one that the others do not follow fails here.
 */
#include "engine/part_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace orindel {
namespace {

struct PlanCase {
  std::int64_t length;
  int count;
  std::vector<std::int64_t> sizes;
};

// Each piece but the last gets the length divided by the count, rounded down: 100 in 7 gives six
// of 14, and the last takes 100 - 84 = 16. With fewer bytes than pieces that quotient is 0, so 5
// in 7 leaves all 5 bytes to the last.
TEST(PartPlanTest, GivesTheRemainderToTheLastPiece) {
  const std::vector<PlanCase> cases = {
      {11, 3, {3, 3, 5}},
      {10, 2, {5, 5}},
      {100, 7, {14, 14, 14, 14, 14, 14, 16}},
      {5, 7, {0, 0, 0, 0, 0, 0, 5}},
      {0, 2, {0, 0}},
      {1, 2, {0, 1}},
      {12, 3, {4, 4, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PartPlan(c.length, c.count), c.sizes) << c.length << " in " << c.count;
  }
}

// The plan's promises, over lengths around the powers of two and the 32-bit limits and counts
// from 2 to 99: consecutive slices that add up to the source, all but the last of one size.
TEST(PartPlanTest, PiecesAreConsecutiveSlicesOfTheWholeSource) {
  std::vector<std::int64_t> lengths = {0, 1, 2, 97, 98, 99, 100, 4095, 4096, 4097};
  // The shifts start from a 64-bit one, since shifting a 32-bit int this far would be undefined.
  for (const std::int64_t base :
       {std::int64_t{1} << 31, std::int64_t{1} << 32, std::int64_t{1} << 40,
        std::numeric_limits<std::int64_t>::max() / 2}) {
    lengths.insert(lengths.end(), {base - 1, base, base + 1, base + 98});
  }
  lengths.push_back(std::numeric_limits<std::int64_t>::max());
  for (const std::int64_t length : lengths) {
    for (int count = kMinPartCount; count <= kMaxPartCount; ++count) {
      const auto sizes = PartPlan(length, count);
      // Stops the test on a wrong size, because the loop below indexes sizes up to count - 1.
      ASSERT_EQ(sizes.size(), static_cast<std::size_t>(count));
      const std::int64_t stride = PartStride(length, count);
      std::int64_t offset = 0;
      for (int index = 1; index <= count; ++index) {
        // Piece numbers start at 1 but the vector at 0, hence index - 1; offset holds the sum of
        // the pieces before this one.
        ASSERT_EQ(PartOffset(length, count, index), offset) << length << " " << count;
        ASSERT_EQ(PartSize(length, count, index), sizes[index - 1]);
        if (index < count) {
          ASSERT_EQ(sizes[index - 1], stride);
        }
        offset += sizes[index - 1];
      }
      ASSERT_EQ(offset, length) << length << " in " << count;
      ASSERT_GE(sizes.back(), stride);
      // The last piece exceeds the stride by the division's remainder, which is at most count - 1.
      ASSERT_LE(sizes.back() - stride, count - 1);
    }
  }
}

TEST(PartFileNameTest, AppendsTheTwoDigitIndexToTheNameAsItStands) {
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"report.pdf", 3, "report.pdf[03].bun"},   {"report.pdf", 1, "report.pdf[01].bun"},
      {"report.pdf", 10, "report.pdf[10].bun"},  {"report.pdf", 99, "report.pdf[99].bun"},
      {"a[1].tar.gz", 2, "a[1].tar.gz[02].bun"}, {"no extension", 5, "no extension[05].bun"},
      {"報告書.pdf", 7, "報告書.pdf[07].bun"},
  };
  for (const auto& [name, index, expected] : cases) {
    EXPECT_EQ(PartFileName(name, index), expected);
  }
}

// The half is 512 bytes: 1023487 is 999 * 1024 + 511 and stays 999, while one byte more gives
// 1,000. For the largest length, adding 512 before dividing would overflow.
TEST(KilobyteTextTest, RoundsHalfUpAndGroupsByThrees) {
  const std::vector<std::tuple<std::int64_t, std::string, std::string>> cases = {
      {0, ",", "0"},
      {511, ",", "0"},
      {512, ",", "1"},
      {1023, ",", "1"},
      {1536, ",", "2"},
      {1500000, ",", "1,465"},
      {1048576, ",", "1,024"},
      {3000000, ",", "2,930"},
      {1023487, ",", "999"},
      {1023488, ",", "1,000"},
      {std::int64_t{1} << 40, ",", "1,073,741,824"},
      {std::numeric_limits<std::int64_t>::max(), ",", "9,007,199,254,740,992"},
      {3000000, ".", "2.930"},
      {3000000, "\u202f", "2\u202f930"},
      {3000000, "", "2930"},
  };
  for (const auto& [bytes, separator, expected] : cases) {
    EXPECT_EQ(KilobyteText(bytes, separator), expected) << bytes;
  }
}

}  // namespace
}  // namespace orindel
