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

}  // namespace orindel::cli
