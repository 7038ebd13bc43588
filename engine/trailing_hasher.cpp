/*
 * Reads back and hashes what another thread is still writing, with two threads that go over the
 * same bytes: one makes a SHA-256 digest per stretch, the other a single digest over the stretches
 * joined in order. The writer calls Begin for a stretch and Written as its bytes land, then Begin
 * for the next, and Finish after the last. Each thread loops through Next, which waits until there
 * is something to read, and HashMore, which reads and hashes outside the lock. The stretch list,
 * results and flags are shared under mutex_, and waiters sleep on changed_.
 */
#include "engine/trailing_hasher.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "base/file_system.h"
#include "engine/errors.h"

namespace orindel {

namespace {

// The one buffer each thread reads through; the copy's chunks are larger, so each is read in a
// few calls while the copy moves the next.
constexpr std::size_t kReadSize = std::size_t{1} << 20;

// How often a Finish that waits asks whether to go on.
constexpr std::chrono::milliseconds kAskEvery{100};

}  // namespace

TrailingHasher::TrailingHasher() {
  running_ = 2;  // before either starts, so that neither can count itself out too early
  try {
    stretches_thread_ = std::thread([this] { Run(Pass::kStretches); });
    whole_thread_ = std::thread([this] { Run(Pass::kWhole); });
  } catch (const std::system_error& failure) {
    // No thread, or only one: the one there is ends at once, and Finish tells why.
    const std::lock_guard lock(mutex_);
    // A thread that did start still counts itself out in End, so it stays in the count. If neither
    // started, nothing else would bring running_ to 0 and Finish would wait for ever.
    running_ -= stretches_thread_.joinable() ? 1 : 2;
    error_ = failure.code();
    stopping_ = true;
    changed_.notify_all();
  }
}

TrailingHasher::~TrailingHasher() {
  // Destroying a std::thread that is still joinable ends the program, so both are joined first.
  Stop();
}

// Adding a stretch makes the one before it complete, so that one's bytes must all be in its file
// by now: an early end of file then becomes an error instead of a wait. The handle must stay open
// until both threads have read the stretch.
void TrailingHasher::Begin(NativeHandle file, std::int64_t offset, std::int64_t length,
                           std::optional<Sha256Digest> expected) {
  const std::lock_guard lock(mutex_);
  stretches_.push_back({file, offset, length, 0, expected});
  changed_.notify_all();
}

// The count runs from the start of the latest stretch and replaces the earlier one: two chunks of
// 1000 bytes are told as 1000, then 2000.
void TrailingHasher::Written(std::int64_t done) {
  const std::lock_guard lock(mutex_);
  if (!stretches_.empty()) {
    stretches_.back().written = done;
    changed_.notify_all();
  }
}

std::optional<std::size_t> TrailingHasher::Failed() const {
  const std::lock_guard lock(mutex_);
  return failed_;
}

std::vector<Sha256Digest> TrailingHasher::DigestsSoFar() const {
  const std::lock_guard lock(mutex_);
  return digests_;
}

std::optional<std::size_t> TrailingHasher::Mismatch() const {
  const std::lock_guard lock(mutex_);
  return mismatch_;
}

std::optional<TrailingHasher::Stretch> TrailingHasher::Next(const Cursor& at) {
  const std::size_t index = at.index;
  const std::int64_t hashed = at.hashed;
  const std::optional<std::int64_t>& stalled = at.stalled;
  std::unique_lock lock(mutex_);
  const auto complete = [&] { return index + 1 < stretches_.size() || finishing_; };
  // A failure or a mismatch found by either thread ends both.
  const auto ending = [&] { return stopping_ || error_ || mismatch_; };
  if (stalled) {
    ++stalled_;
    changed_.notify_all();
  }
  changed_.wait(lock, [&] {
    if (ending()) {
      return true;
    }
    if (index == stretches_.size()) {
      return finishing_;
    }
    const Stretch& stretch = stretches_[index];
    // After a stall, written is already past hashed, so the usual test would spin at the file's
    // end. With 2000 told and the file empty, the thread sleeps until more than 2000 is told or
    // the stretch is complete.
    if (stalled) {
      return stretch.written > *stalled || complete();
    }
    // An empty stretch passes at once, as its length equals hashed at 0.
    return stretch.written > hashed || stretch.length == hashed || complete();
  });
  if (stalled) {
    --stalled_;
  }
  if (ending() || index == stretches_.size()) {
    return std::nullopt;
  }
  // Copied because a later Begin may move the vector's elements while the caller reads without the
  // lock.
  Stretch stretch = stretches_[index];
  stretch.complete = complete();
  return stretch;
}

Result<TrailingHasher::Cursor> TrailingHasher::HashMore(const Stretch& stretch, Cursor at,
                                                        Sha256& hash, std::vector<char>& buffer) {
  // A complete stretch is read to its full length even if Written told less.
  const std::int64_t readable = stretch.complete ? stretch.length : stretch.written;
  const auto wanted =
      static_cast<std::size_t>(std::min<std::int64_t>(readable - at.hashed, kReadSize));
  std::size_t read = 0;
  if (wanted > 0) {
    const auto got =
        ReadAt(stretch.file, std::span(buffer.data(), wanted), stretch.offset + at.hashed);
    if (!got.ok()) {
      return got.error();
    }
    read = got.value();
  }
  // A short read is hashed and the rest asked for next time; only an empty one counts as the end
  // of the file.
  if (read == 0) {
    if (stretch.complete) {
      return EngineErrc::kFileCutShort;
    }
    at.stalled = stretch.written;
    return at;
  }
  at.stalled.reset();
  hash.Update(std::string_view(buffer.data(), read));
  at.hashed += static_cast<std::int64_t>(read);
  return at;
}

Result<void> TrailingHasher::KeepDigest(const Stretch& stretch, std::size_t index, Sha256& hash) {
  const auto digest = hash.Finish();
  if (!digest.ok()) {
    return digest.error();
  }
  // The digest is stored even when it turns out not to match.
  const std::lock_guard lock(mutex_);
  digests_.push_back(digest.value());
  changed_.notify_all();
  if (stretch.expected && *stretch.expected != digest.value()) {
    mismatch_ = index;  // which ends both threads
    changed_.notify_all();
  }
  return {};
}

void TrailingHasher::Run(Pass pass) {
  std::vector<char> buffer(kReadSize);
  Sha256 hash;
  std::error_code error;
  Cursor at;
  while (const std::optional<Stretch> stretch = Next(at)) {
    if (at.hashed < stretch->length) {
      auto moved = HashMore(*stretch, at, hash, buffer);
      if (!moved.ok()) {
        error = moved.error();
        break;
      }
      // Both passes read the same bytes, so only one adds them to the count.
      if (pass == Pass::kStretches) {
        hashed_.fetch_add(moved->hashed - at.hashed, std::memory_order_relaxed);
      }
      at = moved.value();
      if (at.hashed < stretch->length) {
        continue;
      }
    }
    const std::size_t index = at.index++;
    at.hashed = 0;
    // The whole pass takes one digest of all the stretches, at the end.
    if (pass == Pass::kStretches) {
      if (auto kept = KeepDigest(*stretch, index, hash); !kept.ok()) {
        error = kept.error();
        break;
      }
    }
  }
  std::optional<Sha256Digest> whole;
  if (!error && pass == Pass::kWhole) {
    if (auto digest = hash.Finish(); digest.ok()) {
      whole = digest.value();
    } else {
      error = digest.error();
    }
  }
  End(whole, error, at.index);
}

void TrailingHasher::End(const std::optional<Sha256Digest>& whole, std::error_code error,
                         std::size_t index) {
  const std::lock_guard lock(mutex_);
  // A pass that was stopped early also brings a digest, but of part of the bytes. It is kept only
  // if the thread got through every stretch and nothing ended the hashing.
  if (whole && !stopping_ && !error_ && !mismatch_ && index == stretches_.size()) {
    whole_ = *whole;
  }
  if (error && !error_) {
    error_ = error;
    if (index < stretches_.size()) {
      failed_ = index;
    }
  }
  --running_;
  changed_.notify_all();
}

Result<TrailingHasher::Digests> TrailingHasher::Finish(const std::function<bool()>& keep_going) {
  std::unique_lock lock(mutex_);
  finishing_ = true;
  changed_.notify_all();
  while (!changed_.wait_for(lock, kAskEvery, [&] { return running_ == 0; })) {
    // Called with mutex_ held, so it must not call back into methods that lock it. The lock is
    // released before Stop, which takes it again and joins threads that need it in End.
    if (keep_going && !keep_going()) {
      lock.unlock();
      Stop();
      return std::error_code(EngineErrc::kCancelled);
    }
  }
  if (mismatch_) {
    return std::error_code(EngineErrc::kChecksumMismatch);
  }
  if (error_) {
    return error_;
  }
  if (stopping_ || !whole_ || digests_.size() != stretches_.size()) {
    return std::error_code(EngineErrc::kCancelled);
  }
  return Digests{digests_, *whole_};
}

// Also returns true when both threads have ended with fewer than count digests, so true alone does
// not prove that the stretches were hashed.
bool TrailingHasher::AwaitStretches(std::size_t count, const std::function<bool()>& keep_going) {
  std::unique_lock lock(mutex_);
  while (!changed_.wait_for(lock, kAskEvery,
                            [&] { return digests_.size() >= count || running_ == 0; })) {
    if (keep_going && !keep_going()) {
      lock.unlock();
      Stop();
      return false;
    }
  }
  return true;
}

void TrailingHasher::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  // Joined outside the lock, since each thread takes it once more in End. A second Stop finds
  // nothing joinable and does no harm.
  for (std::thread* thread : {&stretches_thread_, &whole_thread_}) {
    if (thread->joinable()) {
      thread->join();
    }
  }
}

void TrailingHasher::WaitUntilStalled() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stalled_ == running_; });
}

}  // namespace orindel
