#include "text_renderer.h"

#include <algorithm>

namespace orindel::surface {

std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) {
    return 4;
  }
  if (lead >= 0xE0 && lead < 0xF0) {
    return 3;
  }
  if (lead >= 0xC0 && lead < 0xE0) {
    return 2;
  }
  return 1;
}

PrefixText ProcessPrefix(std::string_view caption) {
  PrefixText out;
  std::size_t i = 0;
  while (i < caption.size()) {
    if (caption[i] == '&') {
      if (i + 1 == caption.size()) {
        break;
      }
      if (caption[i + 1] == '&') {
        out.text += '&';
        i += 2;
        continue;
      }
      ++i;
      const std::size_t length =
          std::min(Utf8Length(static_cast<unsigned char>(caption[i])), caption.size() - i);
      out.underline_offset = out.text.size();
      out.underline_length = length;
      out.text.append(caption.substr(i, length));
      i += length;
      continue;
    }
    out.text += caption[i];
    ++i;
  }
  return out;
}

}  // namespace orindel::surface
