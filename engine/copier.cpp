#include "engine/copier.h"

#include <algorithm>

#include "base/file_system.h"
#include "engine/errors.h"

namespace orindel {

namespace {

unsigned Bit(CopyMethod method) {
  return 1u << static_cast<unsigned>(method);
}

}  // namespace

RangeCopier::RangeCopier(CopyOptions options)
    : options_(std::move(options)),
      method_(options_.method == CopyMethod::kAuto
                  ? ByteMover::Preference(PageFit::kLinedUp).front()
                  : options_.method),
      step_(std::max<std::size_t>(options_.chunk_size, 1)),
      mover_(step_) {
  options_.chunk_size = step_;
}

std::chrono::steady_clock::time_point RangeCopier::Now() const {
  return options_.clock ? options_.clock() : std::chrono::steady_clock::now();
}

void RangeCopier::AdaptStep(std::chrono::steady_clock::time_point start) {
  if (options_.longest_call.count() <= 0) {
    return;
  }
  const auto took = Now() - start;
  const std::size_t floor = std::min(kSmallestStep, options_.chunk_size);
  if (took > options_.longest_call) {
    step_ = std::max(step_ / 2, floor);
  } else if (took * 4 < options_.longest_call) {
    step_ = std::min(step_ * 2, options_.chunk_size);
  }
}

RangeCopier::~RangeCopier() = default;

Result<void> RangeCopier::CopyTo(NativeHandle in, std::int64_t offset, std::int64_t length,
                                 NativeHandle out, std::int64_t out_offset,
                                 const CopyProgress& progress) {
  const std::int64_t end = offset + length;
  // Byte p of the source lands at byte p - out_base of the output.
  const std::int64_t out_base = offset - out_offset;
  std::int64_t position = offset;
  bool holes_allowed = false;
  const Result<FileFacts> in_facts = SourceFactsAt(in, offset);
  if (!in_facts.ok()) {
    return Failed(CopySide::kSource, in_facts.error());
  }
  const FileFacts& facts = in_facts.value();
  // Only the stretches that hold data are copied; a hole is skipped, and setting the length at
  // the end gives the piece its full length, so a sparse source makes sparse pieces, as cp does.
  bool ends_in_data = false;
  while (position < end) {
    const auto data = FindData(in, facts, position, std::max(end, facts.size));
    if (!data.ok()) {
      return Failed(CopySide::kSource, data.error());
    }
    const std::int64_t data_start = std::min(data->start, end);
    const std::int64_t data_end = std::min(data->end, end);
    if (data_start > position) {
      if (!holes_allowed) {
        if (auto allowed = AllowHoles(out); !allowed.ok()) {
          return Failed(CopySide::kTarget, allowed.error());
        }
        holes_allowed = true;
      }
      if (progress && !progress(data_start - offset)) {
        return EngineErrc::kCancelled;
      }
    }
    if (data_start < end) {
      if (auto copied = CopyData(in, data_start, data_end, out, out_base, offset, progress);
          !copied.ok()) {
        return copied;
      }
    }
    ends_in_data = data_start < end && data_end == end;
    position = data_end;
  }
  // Where the last write reached the end it gave the piece its length; setting it again, to a
  // length that is no multiple of a block, has XFS write the piece back and wait, at every piece.
  return FinishRange(in, end, out,
                     ends_in_data ? std::nullopt : std::optional(out_offset + length));
}

Result<FileFacts> RangeCopier::SourceFactsAt(NativeHandle in, std::int64_t offset) {
  // The facts the end of the last range found, where this range goes on from it in the same
  // file, as a split's pieces do: what could change between the two is found at this one's end.
  // A range from the start is never taken for one that goes on, whatever file the handle now is.
  const bool goes_on = finished_ && finished_->in == in && finished_->end == offset && offset > 0;
  Result<FileFacts> facts = goes_on ? Result<FileFacts>(finished_->facts) : FactsOf(in);
  finished_.reset();
  return facts;
}

Result<void> RangeCopier::FinishRange(NativeHandle in, std::int64_t end, NativeHandle out,
                                      std::optional<std::int64_t> out_end) {
  // A source cut short since it was measured reads as a hole at its end; the piece must not be
  // padded with bytes that are not the source's.
  const auto source = FactsOf(in);
  if (!source.ok()) {
    return Failed(CopySide::kSource, source.error());
  }
  if (source->size < end) {
    failed_side_ = CopySide::kSource;
    return EngineErrc::kSourceShrunk;
  }
  finished_ = Finished{in, end, source.value()};
  if (out_end) {
    if (auto set = SetLength(out, *out_end); !set.ok()) {
      return Failed(CopySide::kTarget, set.error());
    }
  }
  return {};
}

Result<DataStretch> RangeCopier::FindData(NativeHandle in, const FileFacts& facts,
                                          std::int64_t from, std::int64_t horizon) {
  const bool known = known_ && known_->in == in && known_->id == facts.id &&
                     known_->size == facts.size && known_->modified == facts.modified &&
                     from >= known_->from && from < known_->data_end;
  if (!known) {
    known_.reset();
    const auto data = NextData(in, from, horizon);
    if (!data.ok()) {
      return data;
    }
    known_ = KnownData{in, facts.id, facts.size, facts.modified, from, data->start, data->end};
    return data;
  }
  return DataStretch{std::max(from, known_->data_start), known_->data_end};
}

Result<void> RangeCopier::CopyData(NativeHandle in, std::int64_t from, std::int64_t to,
                                   NativeHandle out, std::int64_t out_base,
                                   std::int64_t range_start, const CopyProgress& progress) {
  const PageFit fit = ByteMover::PagesLineUp(out_base);
  // A stretch of a few pages that does not line up goes through the buffer: through a pipe it
  // costs the pipe itself and two calls for what one read and one write move (a split of 1 MiB
  // into 99 pieces took a tenth longer).
  const bool small = fit == PageFit::kShifted && to - from <= kSmallStretch;
  std::int64_t position = from;
  while (position < to) {
    const auto wanted = static_cast<std::size_t>(
        std::min<std::int64_t>(to - position, static_cast<std::int64_t>(step_)));
    const auto started = Now();
    const Moved moved = Move({in, position, wanted, out, position - out_base}, fit, small);
    if (moved.outcome != Moved::Outcome::kBytes) {
      return Failed(moved.side, moved.error);
    }
    if (moved.bytes == 0) {
      failed_side_ = CopySide::kSource;
      return EngineErrc::kSourceShrunk;
    }
    AdaptStep(started);
    position += moved.bytes;
    if (progress && !progress(position - range_start)) {
      return EngineErrc::kCancelled;
    }
  }
  return {};
}

Moved RangeCopier::Move(const Stretch& stretch, PageFit fit, bool small) {
  if (options_.method != CopyMethod::kAuto) {
    Moved moved = mover_.Move(options_.method, stretch);
    if (moved.outcome == Moved::Outcome::kUnavailable) {
      moved.outcome = Moved::Outcome::kFailed;  // there is nothing to fall back to
    }
    return moved;
  }
  if (small) {
    method_ = CopyMethod::kReadWrite;
    return mover_.Move(method_, stretch);
  }
  Moved moved;
  for (const CopyMethod method : ByteMover::Preference(fit)) {
    if ((unavailable_ & Bit(method)) != 0) {
      continue;
    }
    method_ = method;
    moved = mover_.Move(method, stretch);
    if (moved.outcome != Moved::Outcome::kUnavailable) {
      break;
    }
    // A method that cannot copy between these files will not later either: it drops out for the
    // rest of the copier's life, and the next one takes over.
    unavailable_ |= Bit(method);
  }
  // Both orders end with read/write, which is never unavailable.
  return moved;
}

std::error_code RangeCopier::Failed(CopySide side, std::error_code error) {
  failed_side_ = side;
  return error;
}

}  // namespace orindel
