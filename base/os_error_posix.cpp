/*
 * Here errno numbers are the system category's own, so the library's texts and default conditions
 * serve as they are, but for the trimming.
 */
#include <cerrno>

#include "base/os_error.h"

namespace orindel {

std::error_code LastError() {
  return {errno, std::system_category()};
}

std::string ErrorText(const std::error_code& error) {
  return TrimmedErrorText(error.message());
}

std::error_condition CommonCondition(const std::error_code& error) {
  return error.default_error_condition();
}

bool IsDiskQuotaExceeded(const std::error_code& error) {
  // Either category can carry EDQUOT, as both hold errno numbers.
  return error.value() == EDQUOT && (error.category() == std::system_category() ||
                                     error.category() == std::generic_category());
}

}  // namespace orindel
