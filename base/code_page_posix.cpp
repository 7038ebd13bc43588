#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include "base/code_page.h"

namespace orindel {

namespace {

// Why iconv_open failed. glibc reports every conversion whose tables it could not load as EINVAL,
// the code of an encoding it does not know, also when what failed was opening the table's file
// for want of a descriptor; a descriptor asked for now tells that case apart. A conversion glibc
// truly lacks is one this system does not support.
std::error_code SetUpError(int error) {
  if (error != EINVAL) {
    return {error, std::system_category()};
  }
  const int probe = ::open("/", O_PATH | O_CLOEXEC);
  if (probe < 0 && (errno == EMFILE || errno == ENFILE)) {
    return {errno, std::system_category()};
  }
  if (probe >= 0) {
    ::close(probe);
  }
  return std::make_error_code(std::errc::not_supported);
}

}  // namespace

Converted ConvertTextOrError(const char* to, const char* from, std::string_view text) {
  iconv_t cd = ::iconv_open(to, from);
  // iconv_open reports failure as the handle (iconv_t)-1.
  if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    return SetUpError(errno);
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
    // EILSEQ (a sequence that is invalid or has no conversion) and EINVAL (one cut off at the
    // end) are both this text's.
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  ::iconv_close(cd);
  if (!ok) {
    return std::make_error_code(std::errc::illegal_byte_sequence);
  }
  return out;
}

}  // namespace orindel
