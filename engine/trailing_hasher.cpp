#include "trailing_hasher.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "errors.h"
#include "file_system.h"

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
    running_ -= stretches_thread_.joinable() ? 1 : 2;
    error_ = failure.code();
    stopping_ = true;
    changed_.notify_all();
  }
}

TrailingHasher::~TrailingHasher() {
  Stop();
}

void TrailingHasher::Begin(NativeHandle file, std::int64_t offset, std::int64_t length,
                           std::optional<Sha256Digest> expected) {
  const std::lock_guard lock(mutex_);
  stretches_.push_back({file, offset, length, 0, expected});
  changed_.notify_all();
}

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

std::optional<std::size_t> TrailingHasher::Mismatch() const {
  const std::lock_guard lock(mutex_);
  return mismatch_;
}

std::optional<TrailingHasher::Stretch> TrailingHasher::Next(std::size_t index, std::int64_t hashed,
                                                            std::optional<std::int64_t> stalled) {
  std::unique_lock lock(mutex_);
  const auto complete = [&] { return index + 1 < stretches_.size() || finishing_; };
  // A failure or a mismatch found by either thread ends both.
  const auto ending = [&] { return stopping_ || error_ || mismatch_; };
  changed_.wait(lock, [&] {
    if (ending()) {
      return true;
    }
    if (index == stretches_.size()) {
      return finishing_;
    }
    const Stretch& stretch = stretches_[index];
    if (stalled) {
      return stretch.written > *stalled || complete();
    }
    return stretch.written > hashed || stretch.length == hashed || complete();
  });
  if (ending() || index == stretches_.size()) {
    return std::nullopt;
  }
  Stretch stretch = stretches_[index];
  stretch.complete = complete();
  return stretch;
}

void TrailingHasher::Run(Pass pass) {
  std::vector<char> buffer(kReadSize);
  Sha256 hash;
  std::error_code error;
  std::size_t index = 0;
  std::int64_t hashed = 0;
  // Where the file ended before the bytes told as written: the copy skips a hole before it
  // writes what follows, and gives a piece its length only at its end.
  std::optional<std::int64_t> stalled;
  while (const std::optional<Stretch> stretch = Next(index, hashed, stalled)) {
    if (hashed < stretch->length) {
      const std::int64_t readable = stretch->complete ? stretch->length : stretch->written;
      const auto wanted =
          static_cast<std::size_t>(std::min<std::int64_t>(readable - hashed, kReadSize));
      std::size_t read = 0;
      if (wanted > 0) {
        error =
            ReadAt(stretch->file, std::span(buffer.data(), wanted), stretch->offset + hashed, read);
      }
      if (error) {
        break;
      }
      if (read == 0) {
        if (stretch->complete) {
          error = EngineErrc::kFileCutShort;
          break;
        }
        stalled = stretch->written;
        continue;
      }
      stalled.reset();
      hash.Update(std::string_view(buffer.data(), read));
      hashed += static_cast<std::int64_t>(read);
      if (hashed < stretch->length) {
        continue;
      }
    }
    ++index;
    hashed = 0;
    if (pass == Pass::kWhole) {
      continue;  // one digest of all the stretches, at the end
    }
    const auto digest = hash.Finish();
    if (!digest) {
      error = digest.error();
      break;
    }
    const std::lock_guard lock(mutex_);
    digests_.push_back(digest.value());
    if (stretch->expected && *stretch->expected != digest.value()) {
      mismatch_ = index - 1;
      changed_.notify_all();
      break;
    }
  }
  std::optional<Sha256Digest> whole;
  if (!error && pass == Pass::kWhole) {
    if (auto digest = hash.Finish()) {
      whole = digest.value();
    } else {
      error = digest.error();
    }
  }
  const std::lock_guard lock(mutex_);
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

Result<TrailingHasher::Digests, std::error_code> TrailingHasher::Finish(
    const std::function<bool()>& keep_going) {
  std::unique_lock lock(mutex_);
  finishing_ = true;
  changed_.notify_all();
  while (!changed_.wait_for(lock, kAskEvery, [&] { return running_ == 0; })) {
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

void TrailingHasher::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  for (std::thread* thread : {&stretches_thread_, &whole_thread_}) {
    if (thread->joinable()) {
      thread->join();
    }
  }
}

}  // namespace orindel
