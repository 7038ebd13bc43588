#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orindel::cli {

// A piece count written in decimal digits (a leading zero does not make it octal), 2 to 99.
std::optional<int> ParsePartCount(std::string_view text);

// "4096", "64K", "1M", "2G", "1T" (either case; powers of 1024) as a byte count. Nothing for an
// empty or malformed text, zero, or a count beyond a 64-bit signed length.
std::optional<std::int64_t> ParseByteSize(std::string_view text);

// The fewest pieces (2 to 99) whose largest one, the last, holds at most `max_piece` bytes of a
// source of `length` bytes; nothing when no count gets there. The last piece does not shrink
// steadily as the count grows (10 bytes: 5 for 2 pieces, 4 for 3, 5 again for 6), so every count
// is tried in turn.
std::optional<int> SmallestPartCount(std::int64_t length, std::int64_t max_piece);

}  // namespace orindel::cli
