#include "toolkit/handoff.h"

#include "base/utf8.h"

namespace orindel::toolkit {

namespace {

// Enough digits for the limit and no more, so that a length is never read past what fits.
constexpr std::size_t kMostDigits = 5;
static_assert(kHandoffPathLimit < 100000);

// The length line's number: decimal digits only, no sign and no leading zero.
std::optional<std::size_t> ParseLength(std::string_view digits) {
  if (digits.empty() || digits.size() > kMostDigits || digits.front() == '0') {
    return std::nullopt;
  }
  std::size_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

}  // namespace

std::string HandoffMessage(std::string_view utf8_path) {
  std::string message(kHandoffFirstLine);
  message += std::to_string(utf8_path.size());
  message += '\n';
  message += utf8_path;
  return message;
}

std::optional<std::string> ParseHandoff(std::string_view bytes) {
  if (bytes.size() > kHandoffMessageLimit || !bytes.starts_with(kHandoffFirstLine)) {
    return std::nullopt;
  }
  bytes.remove_prefix(kHandoffFirstLine.size());
  const std::size_t end_of_length = bytes.find('\n');
  if (end_of_length == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<std::size_t> length = ParseLength(bytes.substr(0, end_of_length));
  const std::string_view path = bytes.substr(end_of_length + 1);
  if (!length || *length > kHandoffPathLimit || path.size() != *length ||
      path.find('\0') != std::string_view::npos || !IsValidUtf8(path)) {
    return std::nullopt;
  }
  return std::string(path);
}

}  // namespace orindel::toolkit
