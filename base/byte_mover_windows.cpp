// The way bytes move between two files on Windows: positional reads and writes through one
// buffer. The kernel's copy functions copy whole files only, and unbuffered I/O needs offsets
// on sector boundaries, which pieces do not keep.

#include <algorithm>

#include "base/byte_mover.h"
#include "base/file_system.h"

namespace orindel {

namespace {

constexpr CopyMethod kOrder[] = {CopyMethod::kReadWrite};

}  // namespace

bool HasCopyMethod(CopyMethod method) {
  return method == CopyMethod::kAuto || method == CopyMethod::kReadWrite;
}

struct ByteMover::State {
  explicit State(std::size_t size) : buffer_size(size) {}
  std::size_t buffer_size;
  std::unique_ptr<char[]> buffer;  // allocated on first use
};

ByteMover::ByteMover(std::size_t buffer_size) : state_(std::make_unique<State>(buffer_size)) {}

ByteMover::~ByteMover() = default;

PageFit ByteMover::PagesLineUp(std::int64_t /*out_base*/) {
  return PageFit::kLinedUp;  // nothing here depends on it
}

std::span<const CopyMethod> ByteMover::Preference(PageFit /*fit*/) {
  return kOrder;
}

Moved ByteMover::Move(CopyMethod method, const Stretch& stretch) {
  if (!HasCopyMethod(method)) {
    return {Moved::Outcome::kUnavailable, 0,
            std::make_error_code(std::errc::function_not_supported), CopySide::kSource};
  }
  if (!state_->buffer) {
    // Not cleared: every byte is read into before it is written.
    state_->buffer = std::make_unique_for_overwrite<char[]>(state_->buffer_size);
  }
  const std::size_t wanted = std::min(stretch.wanted, state_->buffer_size);
  const auto read = ReadAt(stretch.in, std::span(state_->buffer.get(), wanted), stretch.position);
  if (!read.ok()) {
    return {Moved::Outcome::kFailed, 0, read.error(), CopySide::kSource};
  }
  const std::size_t got = read.value();
  if (auto written = WriteAllAt(stretch.out, std::string_view(state_->buffer.get(), got),
                                stretch.out_position);
      !written.ok()) {
    return {Moved::Outcome::kFailed, 0, written.error(), CopySide::kTarget};
  }
  return {Moved::Outcome::kBytes, static_cast<std::int64_t>(got), {}, CopySide::kSource};
}

}  // namespace orindel
