#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include "base/byte_mover.h"
#include "base/file_handle.h"
#include "base/file_system.h"

namespace orindel {

inline constexpr std::size_t kDefaultChunkSize = std::size_t{8} << 20;

// The least one call moves however slow the calls are.
inline constexpr std::size_t kSmallestStep = std::size_t{64} << 10;

// The longest stretch of data that kAuto copies through its buffer where the pages do not line
// up, rather than through a pipe.
inline constexpr std::int64_t kSmallStretch = std::int64_t{64} << 10;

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
  Result<void> Copy(NativeHandle in, std::int64_t offset, std::int64_t length, NativeHandle out,
                    const CopyProgress& progress = {}) {
    return CopyTo(in, offset, length, out, 0, progress);
  }

  // The same, writing from byte `out_offset` of `out` on, which holds nothing past it; `out` ends
  // up out_offset + length bytes long.
  Result<void> CopyTo(NativeHandle in, std::int64_t offset, std::int64_t length, NativeHandle out,
                      std::int64_t out_offset, const CopyProgress& progress = {});

  // The method the last call of the copy used (after any fallback).
  CopyMethod method() const { return method_; }
  // After a failed copy: the file that failed.
  CopySide failed_side() const { return failed_side_; }

 private:
  Result<void> CopyData(NativeHandle in, std::int64_t from, std::int64_t to, NativeHandle out,
                        std::int64_t out_base, std::int64_t range_start,
                        const CopyProgress& progress);
  // The first stretch of data in [from, horizon) of `in`, whose facts are `facts`, as NextData
  // finds it. The answer is kept and given again, without asking the system, while the copy stays
  // within it and the file is the same file of the same size and time of change: the system may
  // have to read through the whole data to find where it ends (tmpfs does), and a split asks at
  // every piece.
  Result<DataStretch> FindData(NativeHandle in, const FileFacts& facts, std::int64_t from,
                               std::int64_t horizon);
  // The source's facts for a range from `offset`: those the last range found at its end where
  // this one goes on from it, the system's otherwise.
  Result<FileFacts> SourceFactsAt(NativeHandle in, std::int64_t offset);
  // Once the data of a range up to `end` of `in` is copied: fails for a source that has become
  // shorter than that, and gives `out` its length, `out_end`, where the range ends in a hole
  // (elsewhere the last write gave it that length).
  Result<void> FinishRange(NativeHandle in, std::int64_t end, NativeHandle out,
                           std::optional<std::int64_t> out_end);
  // Moves one stretch by the method in use, and alone decides which method that is: the one
  // asked for, or under kAuto read/write for part of a `small` stretch and otherwise the first in
  // order of preference that has not turned out unable to copy between these files.
  Moved Move(const Stretch& stretch, PageFit fit, bool small);
  std::error_code Failed(CopySide side, std::error_code error);  // `error`, blamed on `side`

  // How long the call that started at `start` took, and the next call's size from it.
  void AdaptStep(std::chrono::steady_clock::time_point start);
  std::chrono::steady_clock::time_point Now() const;

  CopyOptions options_;
  CopyMethod method_;
  std::size_t step_;  // what the next call moves at most
  CopySide failed_side_ = CopySide::kSource;
  unsigned unavailable_ = 0;  // a bit for each method found unable, for good
  ByteMover mover_;
  // The last stretch of data that FindData found: [data_start, data_end) of the file, with a
  // hole from `from` up to it.
  struct KnownData {
    NativeHandle in;
    FileId id;
    std::int64_t size;
    std::int64_t modified;
    std::int64_t from;
    std::int64_t data_start;
    std::int64_t data_end;
  };
  std::optional<KnownData> known_;
  // What the end of the last range, up to `end` of `in`, found its source to be.
  struct Finished {
    NativeHandle in;
    std::int64_t end;
    FileFacts facts;
  };
  std::optional<Finished> finished_;
};

}  // namespace orindel
