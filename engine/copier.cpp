#include "copier.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <span>

#include "errors.h"

namespace orindel {

namespace {

const std::int64_t kPage = ::sysconf(_SC_PAGESIZE);

// The pipe kSplice asks for. Through the default pipe of 64 KiB a piece costs about what
// copy_file_range makes it cost, which moves the bytes through a pipe of that size of its own; with
// 256 or 512 KiB it costs what a plain copy does. With 1 MiB, the most an unprivileged process may
// have, the copying itself often took half as long again, or more, on a virtual machine.
constexpr int kPipeSize = 512 << 10;

// Errors with which copy_file_range, sendfile or splice say that they cannot copy between these
// two files at all, as opposed to a copy that went wrong: the next method can still do it. An
// error that really is the files' own comes back from read/write too, and is reported from there.
constexpr int kUnsupported[] = {
    // A kernel without the call, or a sandbox (seccomp) that forbids it.
    ENOSYS,
    // copy_file_range between two file systems, which many kernels refuse.
    EXDEV,
    // A file that copy_file_range does not take as a regular one, or whose file system cannot
    // splice, which sendfile and splice need (some FUSE and virtual file systems); or a target
    // opened for appending, which both refuse.
    EINVAL,
    // A file system that turns copy_file_range down (FUSE and NFS servers without it); Linux gives
    // ENOTSUP the same number, other systems may not.
    EOPNOTSUPP,
    ENOTSUP,
    // copy_file_range's answer for a target opened for appending.
    EBADF,
    // copy_file_range refuses an active swap file even as the source, which read() still reads.
    ETXTBSY,
};

bool Unsupported(int error) {
  return std::find(std::begin(kUnsupported), std::end(kUnsupported), error) !=
         std::end(kUnsupported);
}

// copy_file_range and sendfile read and write in one call; these errors can only come from the
// writing side.
CopySide SideOf(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS ? CopySide::kTarget
                                                                                : CopySide::kSource;
}

unsigned Bit(CopyMethod method) {
  return 1u << static_cast<unsigned>(method);
}

// The methods kAuto tries, best first, when the source and the target offsets lie at the same
// place within a page and when they do not (CopyMethod says why). Mapped writes copy once, as
// splice does, and stay for file systems that cannot splice.
constexpr CopyMethod kAlignedOrder[] = {CopyMethod::kCopyFileRange, CopyMethod::kSendfile,
                                        CopyMethod::kReadWrite};
constexpr CopyMethod kUnalignedOrder[] = {CopyMethod::kSplice, CopyMethod::kMappedWrite,
                                          CopyMethod::kCopyFileRange, CopyMethod::kSendfile,
                                          CopyMethod::kReadWrite};

}  // namespace

RangeCopier::Moved RangeCopier::Bytes(std::int64_t bytes) {
  return {Moved::Outcome::kBytes, bytes};
}

RangeCopier::Moved RangeCopier::Failure(int error, CopySide side) {
  return {Moved::Outcome::kFailed, 0, error, side};
}

RangeCopier::Moved RangeCopier::FromErrno(CopySide side) {
  return {Unsupported(errno) ? Moved::Outcome::kUnavailable : Moved::Outcome::kFailed, 0, errno,
          side};
}

RangeCopier::RangeCopier(CopyOptions options)
    : options_(std::move(options)),
      method_(options_.method == CopyMethod::kAuto ? CopyMethod::kCopyFileRange : options_.method),
      step_(std::max<std::size_t>(options_.chunk_size, 1)) {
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

std::error_code RangeCopier::CopyTo(int in, std::int64_t offset, std::int64_t length, int out,
                                    std::int64_t out_offset, const CopyProgress& progress) {
  const std::int64_t end = offset + length;
  // Byte p of the source lands at byte p - out_base of the output.
  const std::int64_t out_base = offset - out_offset;
  std::int64_t position = offset;
  // Only the stretches that hold data are copied; a hole is skipped, and the truncate at the end
  // gives the piece its full length, so a sparse source makes sparse pieces, as cp does.
  while (position < end) {
    off_t data = ::lseek(in, position, SEEK_DATA);
    if (data < 0) {
      if (errno != ENXIO) {
        return Failed(CopySide::kSource);
      }
      data = end;  // nothing but hole (or the end of the file) from here on
    }
    std::int64_t data_end = end;
    if (data < end) {
      const off_t hole = ::lseek(in, data, SEEK_HOLE);
      if (hole < 0) {
        return Failed(CopySide::kSource);
      }
      data_end = std::min<std::int64_t>(hole, end);
    }
    const std::int64_t data_start = std::min<std::int64_t>(data, end);
    if (data_start > position) {
      if (progress && !progress(data_start - offset)) {
        return EngineErrc::kCancelled;
      }
    }
    if (data_start < end) {
      if (auto error = CopyData(in, data_start, data_end, out, out_base, offset, progress)) {
        return error;
      }
    }
    position = data_end;
  }
  // A source cut short since it was measured reads as a hole at its end; the piece must not be
  // padded with bytes that are not the source's.
  struct stat info {};
  if (::fstat(in, &info) != 0) {
    return Failed(CopySide::kSource);
  }
  if (info.st_size < end) {
    failed_side_ = CopySide::kSource;
    return EngineErrc::kSourceShrunk;
  }
  if (::ftruncate(out, out_offset + length) != 0) {
    return Failed(CopySide::kTarget);
  }
  return {};
}

std::error_code RangeCopier::CopyData(int in, std::int64_t from, std::int64_t to, int out,
                                      std::int64_t out_base, std::int64_t range_start,
                                      const CopyProgress& progress) {
  const bool pages_line_up = out_base % kPage == 0;
  std::int64_t position = from;
  while (position < to) {
    const auto wanted = static_cast<std::size_t>(
        std::min<std::int64_t>(to - position, static_cast<std::int64_t>(step_)));
    const auto started = Now();
    const Moved moved = Move({in, position, wanted, out, position - out_base}, pages_line_up);
    if (moved.outcome != Moved::Outcome::kBytes) {
      failed_side_ = moved.side;
      return {moved.error, std::system_category()};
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

RangeCopier::Moved RangeCopier::Move(const Stretch& stretch, bool pages_line_up) {
  if (options_.method != CopyMethod::kAuto) {
    Moved moved = MoveBy(options_.method, stretch);
    if (moved.outcome == Moved::Outcome::kUnavailable) {
      moved.outcome = Moved::Outcome::kFailed;  // there is nothing to fall back to
    }
    return moved;
  }
  const std::span<const CopyMethod> order =
      pages_line_up ? std::span<const CopyMethod>(kAlignedOrder) : kUnalignedOrder;
  Moved moved;
  for (const CopyMethod method : order) {
    if ((unavailable_ & Bit(method)) != 0) {
      continue;
    }
    method_ = method;
    moved = MoveBy(method, stretch);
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

RangeCopier::Moved RangeCopier::MoveBy(CopyMethod method, const Stretch& stretch) {
  switch (method) {
    case CopyMethod::kAuto:
    case CopyMethod::kCopyFileRange:
      return ByCopyFileRange(stretch);
    case CopyMethod::kSendfile:
      return BySendfile(stretch);
    case CopyMethod::kReadWrite:
      return ByReadWrite(stretch);
    case CopyMethod::kMappedWrite:
      return ByMappedWrite(stretch);
    case CopyMethod::kSplice:
      return BySplice(stretch);
  }
  return ByReadWrite(stretch);
}

RangeCopier::Moved RangeCopier::ByCopyFileRange(const Stretch& stretch) {
  for (;;) {
    loff_t in_offset = stretch.position;
    loff_t out_offset = stretch.out_position;
    const ssize_t moved =
        ::copy_file_range(stretch.in, &in_offset, stretch.out, &out_offset, stretch.wanted, 0);
    if (moved >= 0) {
      return Bytes(moved);
    }
    if (errno != EINTR) {
      return FromErrno(SideOf(errno));
    }
  }
}

RangeCopier::Moved RangeCopier::BySendfile(const Stretch& stretch) {
  // sendfile writes at the output's own position, so put it where this stretch belongs.
  if (::lseek(stretch.out, stretch.out_position, SEEK_SET) < 0) {
    return Failure(errno, CopySide::kTarget);
  }
  for (;;) {
    off_t in_offset = stretch.position;
    const ssize_t moved = ::sendfile(stretch.out, stretch.in, &in_offset, stretch.wanted);
    if (moved >= 0) {
      return Bytes(moved);
    }
    if (errno != EINTR) {
      return FromErrno(SideOf(errno));
    }
  }
}

RangeCopier::Moved RangeCopier::ByReadWrite(const Stretch& stretch) {
  if (!buffer_) {
    buffer_ = std::make_unique<char[]>(options_.chunk_size);
  }
  ssize_t got = -1;
  while ((got = ::pread(stretch.in, buffer_.get(), stretch.wanted, stretch.position)) < 0) {
    if (errno != EINTR) {
      return Failure(errno, CopySide::kSource);
    }
  }
  for (ssize_t written = 0; written < got;) {
    const ssize_t result =
        ::pwrite(stretch.out, buffer_.get() + written, static_cast<std::size_t>(got - written),
                 stretch.out_position + written);
    if (result < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Failure(errno, CopySide::kTarget);
    }
    written += result;
  }
  return Bytes(got);
}

RangeCopier::Moved RangeCopier::ByMappedWrite(const Stretch& stretch) {
  const std::int64_t base = stretch.position - stretch.position % kPage;
  const auto lead = static_cast<std::size_t>(stretch.position - base);
  const std::size_t length = std::min(stretch.wanted, kMappedWindow - lead);
  // Populated at once, so that write() does not fault page by page. The mapping is only ever
  // read by the kernel inside write(): a source cut short meanwhile gives EFAULT, never SIGBUS.
  void* map =
      ::mmap(nullptr, lead + length, PROT_READ, MAP_SHARED | MAP_POPULATE, stretch.in, base);
  if (map == MAP_FAILED) {
    // A file system that cannot map the source can still read it.
    return {Moved::Outcome::kUnavailable, 0, errno, CopySide::kSource};
  }
  const char* bytes = static_cast<const char*>(map) + lead;
  std::size_t written = 0;
  int error = 0;
  while (written < length) {
    const ssize_t result = ::pwrite(stretch.out, bytes + written, length - written,
                                    stretch.out_position + static_cast<std::int64_t>(written));
    if (result < 0) {
      if (errno == EINTR) {
        continue;
      }
      error = errno;
      break;
    }
    written += static_cast<std::size_t>(result);
  }
  ::munmap(map, lead + length);
  if (written > 0 || error == 0) {
    return Bytes(static_cast<std::int64_t>(written));
  }
  if (error == EFAULT) {
    // The mapping lost its pages: the source was cut short under it.
    struct stat info {};
    if (::fstat(stretch.in, &info) == 0 &&
        info.st_size < stretch.position + static_cast<std::int64_t>(length)) {
      return Bytes(0);
    }
    return Failure(error, CopySide::kSource);
  }
  return Failure(error, CopySide::kTarget);
}

namespace {

// Empties `held` bytes of the pipe into `out` at `out_offset`, moving the offset on and adding
// what went to `moved`. False, with errno set, when a write fails.
bool DrainPipe(int pipe, ssize_t held, int out, loff_t& out_offset, std::int64_t& moved) {
  for (ssize_t left = held; left > 0;) {
    const ssize_t written =
        ::splice(pipe, nullptr, out, &out_offset, static_cast<std::size_t>(left), SPLICE_F_MOVE);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    left -= written;
    moved += written;
  }
  return true;
}

}  // namespace

bool RangeCopier::EnsurePipe() {
  if (pipe_.read_end) {
    return true;
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return false;
  }
  pipe_.read_end.reset(ends[0]);
  pipe_.write_end.reset(ends[1]);
  // A system that allows less keeps the pipe it gave, which is slower but works.
  ::fcntl(pipe_.write_end.get(), F_SETPIPE_SZ, kPipeSize);
  const int capacity = ::fcntl(pipe_.write_end.get(), F_GETPIPE_SZ);
  pipe_.capacity = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
  return true;
}

RangeCopier::Moved RangeCopier::BySplice(const Stretch& stretch) {
  if (!EnsurePipe()) {
    // Out of file descriptors: the other methods need none.
    return {Moved::Outcome::kUnavailable, 0, errno, CopySide::kSource};
  }
  // The pipe holds a page (or a larger folio) a slot, and a read that starts inside a page needs
  // a slot more than its length in pages: a page less than the capacity always goes in whole.
  const std::int64_t most = std::max(static_cast<std::int64_t>(pipe_.capacity) - kPage, kPage);
  const auto wanted = static_cast<std::int64_t>(stretch.wanted);
  // splice moves both offsets on by what it moved.
  loff_t in_offset = stretch.position;
  loff_t out_offset = stretch.out_position;
  std::int64_t moved = 0;
  auto failed = [&](CopySide side) {
    const int error = errno;
    pipe_ = {};  // what it still holds belongs to no later call
    if (moved > 0) {
      return Bytes(moved);  // the next call meets the error again, with nothing moved yet
    }
    errno = error;
    return FromErrno(side);
  };
  while (moved < wanted) {
    std::int64_t round = std::min(wanted - moved, most);
    if (round < wanted - moved) {
      // Rounds end on a page boundary of the target, so that no page of it is written in two
      // parts by two rounds, the first of which has the file system clear the rest of the page.
      round -= (out_offset + round) % kPage;
    }
    const ssize_t filled = ::splice(stretch.in, &in_offset, pipe_.write_end.get(), nullptr,
                                    static_cast<std::size_t>(round), SPLICE_F_MOVE);
    if (filled < 0) {
      if (errno == EINTR) {
        continue;
      }
      return failed(CopySide::kSource);
    }
    if (filled == 0) {
      break;  // the source has ended
    }
    // Drained in full before the next read, so that a read never waits for room in the pipe.
    if (!DrainPipe(pipe_.read_end.get(), filled, stretch.out, out_offset, moved)) {
      return failed(CopySide::kTarget);
    }
  }
  return Bytes(moved);
}

std::error_code RangeCopier::Failed(CopySide side) {
  failed_side_ = side;
  return {errno, std::system_category()};
}

}  // namespace orindel
