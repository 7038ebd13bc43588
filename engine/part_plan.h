#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orindel {

inline constexpr int kMinPartCount = 2;
inline constexpr int kMaxPartCount = 99;

bool IsValidPartCount(int count);

// Size of every piece but the last: the length divided by the count, cut toward zero. The last
// piece takes the remainder as well, so all the others share one size and piece i starts at
// (i - 1) times this stride; the last is never smaller and at most count - 1 bytes larger.
std::int64_t PartStride(std::int64_t length, int count);

// Byte offset (from 0) in the source of the first byte of piece `index` (1 to count).
std::int64_t PartOffset(std::int64_t length, int count, int index);

// Byte count of piece `index` (1 to count).
std::int64_t PartSize(std::int64_t length, int count, int index);

// The sizes of the `count` pieces of a source of `length` bytes, in order; they add up to length.
std::vector<std::int64_t> PartPlan(std::int64_t length, int count);

// The fewest pieces (2 to 99) whose largest one, the last, holds at most `max_piece` bytes of a
// source of `length` bytes; nothing when no count gets there. The last piece does not shrink
// steadily as the count grows (10 bytes: 5 for 2 pieces, 4 for 3, 5 again for 6), so every count
// is tried in turn.
std::optional<int> SmallestPartCount(std::int64_t length, std::int64_t max_piece);

// "report.pdf" and 3 give "report.pdf[03].bun": the name is used unchanged, the index always has
// two digits.
std::string PartFileName(std::string_view bare_name, int index);

// A byte count as whole kilobytes (bytes / 1024, an exact half rounded up), its digits grouped by
// threes with `group_separator`: 1,048,576 bytes with "," give "1,024"; 0 to 511 bytes give "0".
std::string KilobyteText(std::int64_t bytes, std::string_view group_separator);

}  // namespace orindel
