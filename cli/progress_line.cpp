/*
 * Redraws a split's progress in place on a terminal and ends that line on request. The constructor
 * starts the clock for the average rate; Show composes the whole line anew and sends it in one
 * write, and End moves to the next row only if something was drawn.
 */
#include "cli/progress_line.h"

#include <array>
#include <string>

#include "cli/commands.h"
#include "words/command_line_words.h"

namespace orindel::cli {

namespace {
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
}

ProgressLine::ProgressLine(StandardStream terminal, std::int64_t total_bytes)
    : terminal_(terminal), total_bytes_(total_bytes), start_(Clock::now()) {}

void ProgressLine::Show(int index, int count, std::int64_t done_bytes, bool force) {
  const Clock::time_point now = Clock::now();
  // A skipped call leaves last_draw_ alone, so the interval runs from the last line really drawn.
  if (drawn_ && !force && now - last_draw_ < kRedrawInterval) {
    return;
  }
  last_draw_ = now;
  drawn_ = true;

  // Doubles keep the product from overflowing 64 bits; the cast truncates, so 999 of 1000 bytes
  // shows 99%. An empty source counts as done.
  const int percent = total_bytes_ > 0 ? static_cast<int>(static_cast<double>(done_bytes) * 100.0 /
                                                          static_cast<double>(total_bytes_))
                                       : 100;
  std::string line = "\r" + InUserLanguage(words::ProgressPiece()) + std::to_string(index) + "/" +
                     std::to_string(count) + "  " + ByteText(done_bytes) + " / " +
                     ByteText(total_bytes_) + "  " + std::to_string(percent) + "%";
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // Too short a time would give a wild rate or divide by zero.
  if (seconds > 0.05) {
    line += "  " + ByteText(static_cast<std::int64_t>(static_cast<double>(done_bytes) / seconds)) +
            "/s";
  }
  // Erase what a longer earlier line left to the right.
  line += "\x1b[K";
  (void)WriteText(terminal_, line);  // a progress line that cannot be shown stops nothing
}

void ProgressLine::End() {
  if (drawn_) {
    (void)WriteText(terminal_, "\n");
    // A second End then prints nothing, and a later Show draws at once.
    drawn_ = false;
  }
}

std::string ProgressLine::ByteText(std::int64_t bytes) {
  if (bytes < 1024) {
    return std::to_string(bytes) + " B";
  }
  static constexpr std::array<const char*, 4> kUnits = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // Stops at TiB, so larger values keep that unit: 5242880 bytes become 5120, then 5.00 MiB.
  while (value >= 1024.0 && unit + 1 < kUnits.size()) {
    value /= 1024.0;
    ++unit;
  }
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), value < 10.0 ? "%.2f %s" : "%.1f %s", value,
                kUnits[unit]);
  return text.data();
}

}  // namespace orindel::cli
