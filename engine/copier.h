#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <system_error>

#include "unique_fd.h"

namespace orindel {

// How bytes move from the source to a piece. kAuto uses copy_file_range where the source and the
// target offsets lie at the same place within a page (the kernel then moves whole pages, or shares
// them where the file system can), and splice through a pipe of its own where they do not: there
// copy_file_range, which moves the bytes through a small pipe of the kernel's, costs a fifth to a
// third more than a plain copy, and a mapping of the source pays for mapping every page, while
// splice in rounds of half a megabyte costs no more than the copy. When the kernel or the file
// systems cannot do one of these, kAuto falls back, for good, to the next that can: mapped writes
// and then copy_file_range where the offsets do not line up, sendfile and then read/write through
// one buffer in either case.
enum class CopyMethod { kAuto, kCopyFileRange, kSendfile, kReadWrite, kMappedWrite, kSplice };

// The largest stretch of the source mapped at a time, which bounds the memory a copy holds.
inline constexpr std::size_t kMappedWindow = std::size_t{2} << 20;

inline constexpr std::size_t kDefaultChunkSize = std::size_t{8} << 20;

// The least one call moves however slow the calls are.
inline constexpr std::size_t kSmallestStep = std::size_t{64} << 10;

struct CopyOptions {
  // Most bytes moved by one call, and the size of the one buffer that read/write uses. Piece
  // boundaries never depend on it.
  std::size_t chunk_size = kDefaultChunkSize;
  CopyMethod method = CopyMethod::kAuto;
  // The longest one call should take. On a slow stick the kernel holds a writer back once its
  // writeback lags, and a call of chunk_size can then take seconds, with no progress shown and no
  // stop taken meanwhile. A call that takes longer halves the next, down to kSmallestStep; one
  // that takes under a quarter of it doubles the next, up to chunk_size. Zero keeps every call at
  // chunk_size.
  std::chrono::milliseconds longest_call{250};
  // What the calls are timed by: the steady clock unless a test gives its own.
  std::function<std::chrono::steady_clock::time_point()> clock = {};
};

// Which file a failed copy could not read or write.
enum class CopySide { kSource, kTarget };

// Called after each chunk with the bytes of the range copied so far; returning false stops the
// copy with EngineErrc::kCancelled.
using CopyProgress = std::function<bool(std::int64_t done)>;

class RangeCopier {
 public:
  explicit RangeCopier(CopyOptions options = {});
  ~RangeCopier();
  RangeCopier(const RangeCopier&) = delete;
  RangeCopier& operator=(const RangeCopier&) = delete;

  // Copies `length` bytes of `in`, from byte `offset` on, to the start of `out`, an empty file
  // open for writing, which ends up exactly `length` bytes long. Holes in the source stay holes.
  // A source that ends early gives EngineErrc::kSourceShrunk.
  std::error_code Copy(int in, std::int64_t offset, std::int64_t length, int out,
                       const CopyProgress& progress = {}) {
    return CopyTo(in, offset, length, out, 0, progress);
  }

  // The same, writing from byte `out_offset` of `out` on; `out` ends up out_offset + length bytes
  // long.
  std::error_code CopyTo(int in, std::int64_t offset, std::int64_t length, int out,
                         std::int64_t out_offset, const CopyProgress& progress = {});

  // The method the last call of the copy used (after any fallback).
  CopyMethod method() const { return method_; }
  // After a failed copy: the file that failed.
  CopySide failed_side() const { return failed_side_; }

 private:
  // One call's worth of a copy: up to `wanted` bytes of `in` from `position`, to `out` at
  // `out_position`.
  struct Stretch {
    int in;
    std::int64_t position;
    std::size_t wanted;
    int out;
    std::int64_t out_position;
  };

  // What one call of a method did: moved `bytes` (none only where the source has ended), failed
  // with `error` on `side`, or found that it cannot copy between these two files at all
  // (kUnavailable, with the error that told), so that the next method has to take over.
  struct Moved {
    enum class Outcome { kBytes, kFailed, kUnavailable };
    Outcome outcome = Outcome::kBytes;
    std::int64_t bytes = 0;
    int error = 0;
    CopySide side = CopySide::kSource;
  };
  static Moved Bytes(std::int64_t bytes);
  static Moved Failure(int error, CopySide side);
  // The error in errno on `side`: kUnavailable where it says that the method cannot do this copy.
  static Moved FromErrno(CopySide side);

  // The pipe that kSplice moves pages through, made on first use.
  struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
    std::size_t capacity = 0;
  };

  std::error_code CopyData(int in, std::int64_t from, std::int64_t to, int out,
                           std::int64_t out_base, std::int64_t range_start,
                           const CopyProgress& progress);
  // Moves one stretch by the method in use, and alone decides which method that is: the one
  // asked for, or under kAuto the first in order of preference that has not turned out unable
  // to copy between these files.
  Moved Move(const Stretch& stretch, bool pages_line_up);
  Moved MoveBy(CopyMethod method, const Stretch& stretch);
  // One function for each method; each moves what it can of the stretch in one call.
  static Moved ByCopyFileRange(const Stretch& stretch);
  static Moved BySendfile(const Stretch& stretch);
  Moved ByReadWrite(const Stretch& stretch);
  static Moved ByMappedWrite(const Stretch& stretch);
  Moved BySplice(const Stretch& stretch);
  // Makes the pipe splice moves bytes through, once; false with errno when none can be made.
  bool EnsurePipe();
  std::error_code Failed(CopySide side);  // the error in errno, blamed on `side`

  // How long the call that started at `start` took, and the next call's size from it.
  void AdaptStep(std::chrono::steady_clock::time_point start);
  std::chrono::steady_clock::time_point Now() const;

  CopyOptions options_;
  CopyMethod method_;
  std::size_t step_;  // what the next call moves at most
  CopySide failed_side_ = CopySide::kSource;
  unsigned unavailable_ = 0;        // a bit for each method found unable, for good
  std::unique_ptr<char[]> buffer_;  // allocated on first use of read/write only
  Pipe pipe_;
};

}  // namespace orindel
