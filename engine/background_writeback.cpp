/*
 * Hands writeback starts to one worker thread through a queue. Start appends, Run takes from the
 * front, and StartNow makes the call and keeps the first error. One mutex guards the shared state;
 * one condition variable signals both new work and progress.
 */
#include "engine/background_writeback.h"

#include "base/file_system.h"

namespace orindel {

BackgroundWriteback::BackgroundWriteback() {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // Without a thread the starts are made where they are asked for, as they were before.
  }
}

BackgroundWriteback::~BackgroundWriteback() {
  Stop();
}

void BackgroundWriteback::Start(NativeHandle file, std::size_t index) {
  // Also true once Stop has joined the thread; StartNow then returns on stopping_.
  if (!thread_.joinable()) {
    StartNow({file, index});
    return;
  }
  const std::lock_guard lock(mutex_);
  if (failure_ || stopping_ || (!queue_.empty() && queue_.back().file == file)) {
    return;
  }
  queue_.push_back({file, index});
  changed_.notify_all();
}

void BackgroundWriteback::StartNow(const Request& request) {
  {
    const std::lock_guard lock(mutex_);
    if (failure_ || stopping_) {
      return;
    }
  }
  if (auto started = StartWriteback(request.file); !started.ok()) {
    const std::lock_guard lock(mutex_);
    if (!failure_) {
      failure_ = Failure{request.index, started.error()};
    }
  }
}

void BackgroundWriteback::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) {
      return;
    }
    const Request request = queue_.front();
    queue_.pop_front();
    // Set before the lock is released, or Wait could see an empty queue and return while this
    // start is still running.
    busy_ = true;
    lock.unlock();
    StartNow(request);
    lock.lock();
    busy_ = false;
    if (failure_) {
      queue_.clear();
    }
    changed_.notify_all();
  }
}

std::optional<BackgroundWriteback::Failure> BackgroundWriteback::Failed() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

std::optional<BackgroundWriteback::Failure> BackgroundWriteback::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || (queue_.empty() && !busy_); });
  return failure_;
}

void BackgroundWriteback::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    changed_.notify_all();
  }
  // The join lets a start already under way finish. A second Stop, as from the destructor, finds
  // nothing to join.
  if (thread_.joinable()) {
    thread_.join();
  }
}

}  // namespace orindel
