#include <errno.h>
#include <iconv.h>

#include "code_page.h"

namespace orindel {

std::optional<std::string> ConvertText(const char* to, const char* from, std::string_view text) {
  iconv_t cd = ::iconv_open(to, from);
  // iconv_open reports failure as the handle (iconv_t)-1.
  if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    return std::nullopt;
  }
  std::string out;
  char buffer[1024];
  char* in_ptr = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  bool ok = true;
  // None of the encodings the program converts between has a shift state, so there is nothing
  // to flush at the end.
  while (in_left > 0) {
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t result = ::iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  ::iconv_close(cd);
  if (!ok) {
    return std::nullopt;
  }
  return out;
}

}  // namespace orindel
