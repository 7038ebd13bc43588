#include "toolkit/surface/text_renderer.h"

#include <algorithm>

#include "base/utf8.h"

namespace orindel::surface {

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
      // A byte that starts no character is marked alone.
      const std::size_t length = std::max<std::size_t>(Utf8CharacterLength(caption.substr(i)), 1);
      if (out.access_offset == std::string::npos) {
        out.access_offset = out.text.size();
        out.access_length = length;
      }
      // Overwritten at each mark: "&First &Second" ends with 6, the S, while access_offset stays
      // at 0.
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
