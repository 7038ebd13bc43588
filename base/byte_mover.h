#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <system_error>

#include "base/file_handle.h"

namespace orindel {

// How bytes move from the source to a piece. On Linux kAuto uses copy_file_range where the
// source and the target offsets lie at the same place within a page (the kernel then moves whole
// pages, or shares them where the file system can), and splice through a pipe of its own where
// they do not: there copy_file_range, which moves the bytes through a small pipe of the kernel's,
// costs a fifth to a third more than a plain copy, and a mapping of the source pays for mapping
// every page, while splice in rounds of half a megabyte costs no more than the copy (a stretch of
// data of up to 64 KiB there goes through the buffer of read/write instead, which the pipe itself
// would cost more than: see RangeCopier). When the
// kernel or the file systems cannot do one of these, kAuto falls back, for good, to the next that
// can: mapped writes and then copy_file_range where the offsets do not line up, sendfile and then
// read/write through one buffer in either case. On Windows every copy is read/write: positional
// reads and writes through one buffer.
enum class CopyMethod { kAuto, kCopyFileRange, kSendfile, kReadWrite, kMappedWrite, kSplice };

// Whether this system has the method at all; read/write and kAuto it always has.
bool HasCopyMethod(CopyMethod method);

// The largest stretch of the source mapped at a time, which bounds the memory a copy holds.
inline constexpr std::size_t kMappedWindow = std::size_t{2} << 20;

// Which file a failed copy could not read or write.
enum class CopySide { kSource, kTarget };

// One call's worth of a copy: up to `wanted` bytes of `in` from `position`, to `out` at
// `out_position`.
struct Stretch {
  NativeHandle in;
  std::int64_t position;
  std::size_t wanted;
  NativeHandle out;
  std::int64_t out_position;
};

// What one call of a method did: moved `bytes` (none only where the source has ended), failed
// with `error` on `side`, or found that it cannot copy between these two files at all
// (kUnavailable, with the error that told), so that the next method has to take over.
struct Moved {
  enum class Outcome { kBytes, kFailed, kUnavailable };
  Outcome outcome = Outcome::kBytes;
  std::int64_t bytes = 0;
  std::error_code error;
  CopySide side = CopySide::kSource;
};

// Whether a copy's bytes keep their place within a page of the target: lined up when the target's
// offsets differ from the source's by whole pages, shifted otherwise.
enum class PageFit { kLinedUp, kShifted };

// Moves stretches by a given method, one call at a time, and keeps what the methods need from one
// call to the next (the pipe splice moves pages through, the buffer of read/write).
class ByteMover {
 public:
  // `buffer_size`: the most one call moves, and the size of the one buffer read/write uses.
  explicit ByteMover(std::size_t buffer_size);
  ~ByteMover();
  ByteMover(const ByteMover&) = delete;
  ByteMover& operator=(const ByteMover&) = delete;

  // Moves what it can of the stretch in one call of `method`, which is not kAuto.
  Moved Move(CopyMethod method, const Stretch& stretch);

  // Whether bytes landing `out_base` bytes before where they were in the source keep their place
  // within a page.
  static PageFit PagesLineUp(std::int64_t out_base);

  // The methods kAuto tries, best first, where the pages line up and where they do not. Both
  // end with read/write, which is never unavailable.
  static std::span<const CopyMethod> Preference(PageFit fit);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orindel
