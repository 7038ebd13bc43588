#include "code_page.h"

namespace orindel {

std::optional<std::string> EncodeCp932(std::string_view utf8) {
  auto encoded = ConvertText("CP932", "UTF-8", utf8);
  if (!encoded) {
    return std::nullopt;
  }
  // glibc's table also maps some characters one way only ("¥" to the byte of "\"); only a text
  // that comes back unchanged is what Windows would write.
  const auto decoded = DecodeCp932(*encoded);
  if (!decoded || *decoded != utf8) {
    return std::nullopt;
  }
  return encoded;
}

std::optional<std::string> DecodeCp932(std::string_view bytes) {
  return ConvertText("UTF-8", "CP932", bytes);
}

}  // namespace orindel
