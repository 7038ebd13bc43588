#include "trailing_hasher.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "errors.h"
#include "file_system.h"

namespace orindel {

namespace {

// The one buffer the hasher reads through; the copy's chunks are larger, so each is read in a
// few calls while the copy moves the next.
constexpr std::size_t kReadSize = std::size_t{1} << 20;

// How often a Finish that waits asks whether to go on.
constexpr std::chrono::milliseconds kAskEvery{100};

}  // namespace

TrailingHasher::TrailingHasher() {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error& failure) {
    // No thread for it: Finish tells why.
    error_ = failure.code();
    done_ = true;
  }
}

TrailingHasher::~TrailingHasher() {
  Stop();
}

void TrailingHasher::Begin(NativeHandle file, std::int64_t offset, std::int64_t length,
                           std::optional<Sha256Digest> expected) {
  const std::lock_guard lock(mutex_);
  stretches_.push_back({file, offset, length, 0, expected});
  changed_.notify_one();
}

void TrailingHasher::Written(std::int64_t done) {
  const std::lock_guard lock(mutex_);
  if (!stretches_.empty()) {
    stretches_.back().written = done;
    changed_.notify_one();
  }
}

std::optional<std::size_t> TrailingHasher::Mismatch() const {
  const std::lock_guard lock(mutex_);
  return mismatch_;
}

std::optional<TrailingHasher::Stretch> TrailingHasher::Next(std::size_t index, std::int64_t hashed,
                                                            std::optional<std::int64_t> stalled) {
  std::unique_lock lock(mutex_);
  const auto complete = [&] { return index + 1 < stretches_.size() || finishing_; };
  changed_.wait(lock, [&] {
    if (stopping_) {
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
  if (stopping_ || index == stretches_.size()) {
    return std::nullopt;
  }
  Stretch stretch = stretches_[index];
  stretch.complete = complete();
  return stretch;
}

void TrailingHasher::Run() {
  std::vector<char> buffer(kReadSize);
  Sha256 stretch_hash;
  Sha256 whole_hash;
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
      const std::string_view bytes(buffer.data(), read);
      stretch_hash.Update(bytes);
      whole_hash.Update(bytes);
      hashed += static_cast<std::int64_t>(read);
      if (hashed < stretch->length) {
        continue;
      }
    }
    const auto digest = stretch_hash.Finish();
    if (!digest) {
      error = digest.error();
      break;
    }
    const std::lock_guard lock(mutex_);
    digests_.push_back(digest.value());
    if (stretch->expected && *stretch->expected != digest.value()) {
      mismatch_ = index;
      break;
    }
    ++index;
    hashed = 0;
  }
  std::optional<Sha256Digest> all;
  if (!error) {
    if (auto digest = whole_hash.Finish()) {
      all = digest.value();
    } else {
      error = digest.error();
    }
  }
  const std::lock_guard lock(mutex_);
  if (all) {
    whole_ = *all;
  }
  error_ = error;
  done_ = true;
  changed_.notify_all();
}

Result<TrailingHasher::Digests, std::error_code> TrailingHasher::Finish(
    const std::function<bool()>& keep_going) {
  std::unique_lock lock(mutex_);
  finishing_ = true;
  changed_.notify_all();
  while (!changed_.wait_for(lock, kAskEvery, [&] { return done_; })) {
    if (keep_going && !keep_going()) {
      lock.unlock();
      Stop();
      return std::error_code(EngineErrc::kCancelled);
    }
  }
  if (error_) {
    return error_;
  }
  if (mismatch_ || stopping_) {
    return std::error_code(mismatch_ ? EngineErrc::kChecksumMismatch : EngineErrc::kCancelled);
  }
  return Digests{digests_, whole_};
}

void TrailingHasher::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) {
    thread_.join();
  }
}

}  // namespace orindel
