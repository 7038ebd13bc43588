#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "base/file_handle.h"
#include "base/result.h"
#include "base/sha256.h"

namespace orindel {

// Hashes the bytes a copy writes, on threads of its own that follow the copy: they read what the
// copy has written so far back from the system's cache, while the copy moves the next bytes
// inside the kernel, so that the work overlaps and the copy never waits on the hash. Each reads
// through one buffer, whatever the files' sizes.
//
// The copy names each stretch of a file before it writes it and tells how far it has come; the
// hasher keeps a digest of each stretch and one of all the stretches in their order.
class TrailingHasher {
 public:
  TrailingHasher();
  ~TrailingHasher();  // stops the thread, reading nothing more
  TrailingHasher(const TrailingHasher&) = delete;
  TrailingHasher& operator=(const TrailingHasher&) = delete;

  // The copy is about to write `length` bytes of `file` from byte `offset` on. The file stays open
  // until Finish or Stop has returned. With `expected`, the stretch is checked against it, and a
  // mismatch stops the hashing (Mismatch).
  void Begin(NativeHandle file, std::int64_t offset, std::int64_t length,
             std::optional<Sha256Digest> expected = std::nullopt);
  // The first `done` bytes of the stretch last begun are written, holes skipped included (their
  // bytes are read once the file reaches past them). Beginning the next stretch, or Finish, tells
  // that the last one is written whole.
  void Written(std::int64_t done);

  // The first stretch found not to match its expected digest, by its place among the stretches;
  // once there is one, nothing more is hashed.
  std::optional<std::size_t> Mismatch() const;
  // After a Finish that failed to read: the stretch it could not read, by its place.
  std::optional<std::size_t> Failed() const;
  // The digests of the stretches hashed whole so far, in their order: after a Finish that failed,
  // those of the stretches before the one it stopped at.
  std::vector<Sha256Digest> DigestsSoFar() const;
  // The bytes hashed into the stretches' digests so far, for a progress to show.
  std::int64_t Hashed() const { return hashed_.load(std::memory_order_relaxed); }

  struct Digests {
    std::vector<Sha256Digest> stretches;  // in the order they were begun
    Sha256Digest whole{};                 // of all of them one after the other
  };
  // Once every stretch is begun and written whole: waits until all are hashed, asking
  // `keep_going` now and then, and gives their digests. A read that failed gives its error (a
  // file that ends before what was written to it: EngineErrc::kFileCutShort), a mismatch
  // EngineErrc::kChecksumMismatch (Mismatch says which), a `keep_going` that returned false
  // EngineErrc::kCancelled.
  Result<Digests> Finish(const std::function<bool()>& keep_going = {});

  // Waits until the first `count` stretches are hashed into digests of their own, or the hashing
  // has ended, asking `keep_going` now and then; false, the hashing stopped, once it returned
  // false.
  bool AwaitStretches(std::size_t count, const std::function<bool()>& keep_going = {});

  // Ends the hashing now, for a copy that failed or stopped: once it returns, no file is read.
  void Stop();

  // Waits until both threads stand where a file ended before the bytes told as written, or have
  // ended: how a test knows that its copy's pause was met.
  void WaitUntilStalled();

 private:
  struct Stretch {
    NativeHandle file;
    std::int64_t offset;
    std::int64_t length;
    std::int64_t written = 0;
    std::optional<Sha256Digest> expected;
    bool complete = false;  // written whole: a later stretch has begun, or Finish was called
  };
  // The two threads read the same bytes, one after the other from the cache, and each hashes
  // them once: one a digest for each stretch, the other one digest of them all.
  enum class Pass { kStretches, kWhole };
  // Where a thread is: stretch `index`, of which `hashed` bytes are hashed.
  struct Cursor {
    std::size_t index = 0;
    std::int64_t hashed = 0;
    // Where the file ended before the bytes told as written: the copy skips a hole before it
    // writes what follows, and gives a piece its length only at its end.
    std::optional<std::int64_t> stalled;
  };
  void Run(Pass pass);
  // The stretch at `at`, once more of it can be read: waits for the copy to write more, or, where
  // the file ended at the stalled mark, to write past it. Nothing once the thread is to end:
  // stopped, or either thread failed or found a mismatch.
  std::optional<Stretch> Next(const Cursor& at);
  // Reads and hashes what can be read next of `stretch` from `at`, and gives where that leaves
  // the thread: further on, or, at a file's end before what was told as written, stalled there.
  static Result<Cursor> HashMore(const Stretch& stretch, Cursor at, Sha256& hash,
                                 std::vector<char>& buffer);
  // The digest of the stretch at `index`, kept and checked against the one it should have.
  Result<void> KeepDigest(const Stretch& stretch, std::size_t index, Sha256& hash);
  // A thread's end: its whole digest (the whole pass) or its failure, at stretch `index`.
  void End(const std::optional<Sha256Digest>& whole, std::error_code error, std::size_t index);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Stretch> stretches_;
  std::vector<Sha256Digest> digests_;
  std::optional<Sha256Digest> whole_;
  std::error_code error_;  // the first failure of either thread
  std::optional<std::size_t> mismatch_;
  std::optional<std::size_t> failed_;  // the stretch whose reading failed
  bool finishing_ = false;             // every stretch is begun and written
  bool stopping_ = false;
  int running_ = 0;  // threads that have not ended
  int stalled_ = 0;  // threads waiting where a file ended
  std::atomic<std::int64_t> hashed_{0};
  std::thread stretches_thread_;
  std::thread whole_thread_;
};

}  // namespace orindel
