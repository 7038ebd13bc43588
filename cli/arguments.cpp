/*
 * Turns numbers typed on the command line into values, or into nothing when the text is not wholly
 * a number in range. Both parsers take ASCII digits only, so signs and blanks are refused.
 */
#include "cli/arguments.h"

#include <cctype>
#include <limits>

#include "engine/part_plan.h"

namespace orindel::cli {

std::optional<int> ParsePartCount(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : text) {
    // Testing the value before it grows keeps it from overflowing however long the text is, while
    // leading zeros still pass.
    if (c < '0' || c > '9' || value > kMaxPartCount) {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  if (!IsValidPartCount(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int64_t> ParseByteSize(std::string_view text) {
  int shift = 0;
  if (!text.empty()) {
    switch (std::toupper(static_cast<unsigned char>(text.back()))) {
      case 'K':
        shift = 10;
        break;
      case 'M':
        shift = 20;
        break;
      case 'G':
        shift = 30;
        break;
      case 'T':
        shift = 40;
        break;
      default:
        break;
    }
  }
  if (shift != 0) {
    text.remove_suffix(1);
  }
  // Also catches a suffix with no number before it, such as "K".
  if (text.empty()) {
    return std::nullopt;
  }
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    const int digit = c - '0';
    // Rearranged from value * 10 + digit > kMax, which could itself overflow.
    if (value > (kMax - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  // Shifting the limit down avoids overflow: for T it is 8388607, so "8388608T", which is 2^63, is
  // refused.
  if (value == 0 || value > (kMax >> shift)) {
    return std::nullopt;
  }
  return value << shift;
}

}  // namespace orindel::cli
