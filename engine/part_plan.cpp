/*
 * Splits a byte length into a fixed number of pieces by plain arithmetic, and formats piece names
 * and kilobyte counts, without touching a file. Offsets, sizes and the search for a count all
 * derive from one stride, so they agree with each other.
 */
#include "engine/part_plan.h"

#include <cassert>

namespace orindel {

bool IsValidPartCount(int count) {
  return count >= kMinPartCount && count <= kMaxPartCount;
}

std::int64_t PartStride(std::int64_t length, int count) {
  assert(length >= 0 && IsValidPartCount(count));
  // A length below the count gives stride 0: 5 bytes in 9 pieces make eight empty pieces and a
  // last one of 5.
  return length / count;
}

std::int64_t PartOffset(std::int64_t length, int count, int index) {
  assert(index >= 1 && index <= count);
  return (index - 1) * PartStride(length, count);
}

std::int64_t PartSize(std::int64_t length, int count, int index) {
  assert(index >= 1 && index <= count);
  const std::int64_t stride = PartStride(length, count);
  // 11 bytes in 3 pieces: stride 3, so 3, 3 and 11 - 2 * 3 = 5.
  return index < count ? stride : length - (count - 1) * stride;
}

std::vector<std::int64_t> PartPlan(std::int64_t length, int count) {
  std::vector<std::int64_t> sizes;
  sizes.reserve(static_cast<std::size_t>(count));
  for (int index = 1; index <= count; ++index) {
    sizes.push_back(PartSize(length, count, index));
  }
  return sizes;
}

std::optional<int> SmallestPartCount(std::int64_t length, std::int64_t max_piece) {
  for (int count = kMinPartCount; count <= kMaxPartCount; ++count) {
    if (PartSize(length, count, count) <= max_piece) {
      return count;
    }
  }
  return std::nullopt;
}

std::string PartFileName(std::string_view bare_name, int index) {
  // Two digits hold no more than 99; at 100 the tens character would be ':'.
  assert(index >= 0 && index <= 99);
  std::string name(bare_name);
  name += '[';
  name += static_cast<char>('0' + index / 10);
  name += static_cast<char>('0' + index % 10);
  name += "].bun";
  return name;
}

std::string KilobyteText(std::int64_t bytes, std::string_view group_separator) {
  assert(bytes >= 0);
  // Rounded to the nearest kilobyte with an exact half going up, without the overflow that adding
  // 512 first would risk near the top of the range.
  const std::int64_t kilobytes = bytes / 1024 + (bytes % 1024 >= 512 ? 1 : 0);
  const std::string digits = std::to_string(kilobytes);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // True when a multiple of three digits remains: in "1024" only at i = 1, giving "1,024".
    if (i > 0 && (digits.size() - i) % 3 == 0) {
      text += group_separator;
    }
    text += digits[i];
  }
  return text;
}

}  // namespace orindel
