#pragma once

#include <string_view>
#include <system_error>

namespace orindel {

// The error a failed system call left in errno.
std::error_code LastError();

// Writes all of `bytes` to `fd`, going on after short writes and interruptions; the error of
// the write that failed, or none.
std::error_code WriteAll(int fd, std::string_view bytes);

}  // namespace orindel
