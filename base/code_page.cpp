#include "code_page.h"

namespace orindel {

namespace {

std::optional<std::string> TextOf(Converted converted) {
  if (!converted.ok()) {
    return std::nullopt;
  }
  return std::move(converted.value());
}

}  // namespace

std::optional<std::string> ConvertText(const char* to, const char* from, std::string_view text) {
  return TextOf(ConvertTextOrError(to, from, text));
}

Converted EncodeCp932OrError(std::string_view utf8) {
  auto encoded = ConvertTextOrError("CP932", "UTF-8", utf8);
  if (!encoded.ok()) {
    return encoded;
  }
  // glibc's table also maps some characters one way only ("¥" to the byte of "\"); only a text
  // that comes back unchanged is what Windows would write.
  const auto decoded = DecodeCp932OrError(encoded.value());
  if (!decoded.ok()) {
    return decoded.error();
  }
  if (decoded.value() != utf8) {
    return std::make_error_code(std::errc::illegal_byte_sequence);
  }
  return encoded;
}

std::optional<std::string> EncodeCp932(std::string_view utf8) {
  return TextOf(EncodeCp932OrError(utf8));
}

Converted DecodeCp932OrError(std::string_view bytes) {
  return ConvertTextOrError("UTF-8", "CP932", bytes);
}

std::optional<std::string> DecodeCp932(std::string_view bytes) {
  return TextOf(DecodeCp932OrError(bytes));
}

}  // namespace orindel
