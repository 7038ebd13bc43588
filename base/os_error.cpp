/*
 * The parts of error handling that need no system call of their own: a fallback for an errno left
 * at zero, and the trimming of system texts.
 */
#include "base/os_error.h"

namespace orindel {

std::error_code LastErrorOr(std::errc fallback) {
  const std::error_code error = LastError();
  return error ? error : std::make_error_code(fallback);
}

std::string TrimmedErrorText(std::string_view text) {
  const auto drop_blanks = [&] {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
      text.remove_suffix(1);
    }
  };
  drop_blanks();
  // At most one stop goes: "Wait.. \r\n" ends as "Wait.".
  for (const std::string_view stop : {".", "。"}) {
    if (text.ends_with(stop)) {
      text.remove_suffix(stop.size());
      break;
    }
  }
  drop_blanks();
  return std::string(text);
}

}  // namespace orindel
