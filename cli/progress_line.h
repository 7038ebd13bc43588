#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "base/console.h"

namespace orindel::cli {

// One line on a terminal that a split rewrites in place: the piece, the bytes done of the whole
// source, the percentage and the rate since the start.
class ProgressLine {
 public:
  ProgressLine(StandardStream terminal, std::int64_t total_bytes);

  // Redraws at most ten times a second, since a terminal that is written faster than it is read
  // slows the copy down; `force` draws anyway (the first line of a piece, the final state).
  void Show(int index, int count, std::int64_t done_bytes, bool force = false);

  // Ends the line so that whatever comes next starts on a line of its own.
  void End();

  // "512 B", "1.5 KiB", "2.00 GiB".
  static std::string ByteText(std::int64_t bytes);

 private:
  using Clock = std::chrono::steady_clock;

  StandardStream terminal_;
  std::int64_t total_bytes_;
  Clock::time_point start_;
  Clock::time_point last_draw_;
  bool drawn_ = false;
};

}  // namespace orindel::cli
