#pragma once

#include <cstdint>
#include <system_error>
#include <utility>

#include "base/result.h"

namespace orindel {

// An open file as the system names it: a file descriptor on Linux, a HANDLE on Windows, held as
// an integer so that the code above this layer need not know which. Both systems' "none" is -1.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

// Closes `handle`; the error of the close itself (a write the system could not finish may show
// up only here), or none.
Result<void> CloseNative(NativeHandle handle);

// Owns one open file and closes it when it goes, so that no early return leaks one.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(NativeHandle handle) : handle_(handle) {}
  FileHandle(FileHandle&& other) noexcept : handle_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { reset(); }

  NativeHandle get() const { return handle_; }
  bool is_open() const { return handle_ != kNoHandle; }

  NativeHandle release() { return std::exchange(handle_, kNoHandle); }
  void reset(NativeHandle handle = kNoHandle) {
    if (handle_ != kNoHandle) {
      (void)CloseNative(handle_);  // a file let go of has nothing left to report to
    }
    handle_ = handle;
  }
  // Closes it now and says whether the close failed.
  Result<void> Close() {
    if (handle_ == kNoHandle) {
      return {};
    }
    return CloseNative(release());
  }

 private:
  NativeHandle handle_ = kNoHandle;
};

}  // namespace orindel
