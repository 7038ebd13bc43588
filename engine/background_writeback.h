#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "base/file_handle.h"

namespace orindel {

// Starts the writeback of the files a durable split writes on a thread of its own, so that the
// copy goes on meanwhile: the start itself waits for room in the disk's queue (about 0.4 s for a
// piece of 2 GiB on Linux), and on Windows, which has no start, for the whole flush.
class BackgroundWriteback {
 public:
  BackgroundWriteback();
  ~BackgroundWriteback();  // Stop
  BackgroundWriteback(const BackgroundWriteback&) = delete;
  BackgroundWriteback& operator=(const BackgroundWriteback&) = delete;

  // Asks for the writeback of what is written of `file`, the file at `index`, to be started. The
  // file stays open until Wait or Stop has returned. A file asked for again before its turn came
  // is started once.
  void Start(NativeHandle file, std::size_t index);

  struct Failure {
    std::size_t index;
    std::error_code error;
  };
  // The first start that failed, so far; once one has, nothing more is started.
  std::optional<Failure> Failed() const;
  // Waits until every start asked for is made, and gives the first that failed.
  std::optional<Failure> Wait();
  // Ends the work now: once it returns, no file is touched.
  void Stop();

 private:
  struct Request {
    NativeHandle file;
    std::size_t index;
  };
  void Run();
  void StartNow(const Request& request);  // under no lock

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Request> queue_;
  std::optional<Failure> failure_;
  bool busy_ = false;  // the thread is starting one
  bool stopping_ = false;
  std::thread thread_;  // none where the system would give none: each start is then made at once
};

}  // namespace orindel
