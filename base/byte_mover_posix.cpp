// The ways bytes move between two files on Linux: in the kernel where it can, through one buffer
// where it cannot.

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "base/byte_mover.h"
#include "base/file_handle.h"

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

// The methods kAuto tries, best first, when the source and the target offsets lie at the same
// place within a page and when they do not (CopyMethod says why). Mapped writes copy once, as
// splice does, and stay for file systems that cannot splice.
constexpr CopyMethod kAlignedOrder[] = {CopyMethod::kCopyFileRange, CopyMethod::kSendfile,
                                        CopyMethod::kReadWrite};
constexpr CopyMethod kUnalignedOrder[] = {CopyMethod::kSplice, CopyMethod::kMappedWrite,
                                          CopyMethod::kCopyFileRange, CopyMethod::kSendfile,
                                          CopyMethod::kReadWrite};

int Fd(NativeHandle handle) {
  return static_cast<int>(handle);
}

Moved Bytes(std::int64_t bytes) {
  return {Moved::Outcome::kBytes, bytes, {}, CopySide::kSource};
}

Moved Failure(int error, CopySide side) {
  return {Moved::Outcome::kFailed, 0, {error, std::system_category()}, side};
}

// The error in errno on `side`: kUnavailable where it says that the method cannot do this copy.
Moved FromErrno(CopySide side) {
  return {Unsupported(errno) ? Moved::Outcome::kUnavailable : Moved::Outcome::kFailed,
          0,
          {errno, std::system_category()},
          side};
}

Moved Unavailable(int error, CopySide side) {
  return {Moved::Outcome::kUnavailable, 0, {error, std::system_category()}, side};
}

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

bool HasCopyMethod(CopyMethod /*method*/) {
  return true;
}

struct ByteMover::State {
  explicit State(std::size_t size) : buffer_size(size) {}

  // One function for each method; each moves what it can of the stretch in one call.
  static Moved ByCopyFileRange(const Stretch& stretch);
  static Moved BySendfile(const Stretch& stretch);
  Moved ByReadWrite(const Stretch& stretch);
  static Moved ByMappedWrite(const Stretch& stretch);
  Moved BySplice(const Stretch& stretch);
  // Makes the pipe splice moves bytes through, once; false with errno when none can be made.
  bool EnsurePipe();

  std::size_t buffer_size;
  std::unique_ptr<char[]> buffer;  // allocated on first use of read/write only
  // The pipe that kSplice moves pages through, made on first use.
  FileHandle pipe_read_end;
  FileHandle pipe_write_end;
  std::size_t pipe_capacity = 0;
};

ByteMover::ByteMover(std::size_t buffer_size) : state_(std::make_unique<State>(buffer_size)) {}

ByteMover::~ByteMover() = default;

PageFit ByteMover::PagesLineUp(std::int64_t out_base) {
  return out_base % kPage == 0 ? PageFit::kLinedUp : PageFit::kShifted;
}

std::span<const CopyMethod> ByteMover::Preference(PageFit fit) {
  return fit == PageFit::kLinedUp ? std::span<const CopyMethod>(kAlignedOrder) : kUnalignedOrder;
}

Moved ByteMover::Move(CopyMethod method, const Stretch& stretch) {
  switch (method) {
    case CopyMethod::kAuto:
    case CopyMethod::kCopyFileRange:
      return State::ByCopyFileRange(stretch);
    case CopyMethod::kSendfile:
      return State::BySendfile(stretch);
    case CopyMethod::kReadWrite:
      return state_->ByReadWrite(stretch);
    case CopyMethod::kMappedWrite:
      return State::ByMappedWrite(stretch);
    case CopyMethod::kSplice:
      return state_->BySplice(stretch);
  }
  return state_->ByReadWrite(stretch);
}

Moved ByteMover::State::ByCopyFileRange(const Stretch& stretch) {
  for (;;) {
    loff_t in_offset = stretch.position;
    loff_t out_offset = stretch.out_position;
    const ssize_t moved = ::copy_file_range(Fd(stretch.in), &in_offset, Fd(stretch.out),
                                            &out_offset, stretch.wanted, 0);
    if (moved >= 0) {
      return Bytes(moved);
    }
    if (errno != EINTR) {
      return FromErrno(SideOf(errno));
    }
  }
}

Moved ByteMover::State::BySendfile(const Stretch& stretch) {
  // sendfile writes at the output's own position, so put it where this stretch belongs.
  if (::lseek(Fd(stretch.out), stretch.out_position, SEEK_SET) < 0) {
    return Failure(errno, CopySide::kTarget);
  }
  for (;;) {
    off_t in_offset = stretch.position;
    const ssize_t moved = ::sendfile(Fd(stretch.out), Fd(stretch.in), &in_offset, stretch.wanted);
    if (moved >= 0) {
      return Bytes(moved);
    }
    if (errno != EINTR) {
      return FromErrno(SideOf(errno));
    }
  }
}

Moved ByteMover::State::ByReadWrite(const Stretch& stretch) {
  if (!buffer) {
    // Not cleared: every byte is read into before it is written, and clearing 8 MiB costs as
    // much as the copy of a small piece.
    buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
  }
  const std::size_t wanted = std::min(stretch.wanted, buffer_size);
  ssize_t got = -1;
  while ((got = ::pread(Fd(stretch.in), buffer.get(), wanted, stretch.position)) < 0) {
    if (errno != EINTR) {
      return Failure(errno, CopySide::kSource);
    }
  }
  for (ssize_t written = 0; written < got;) {
    const ssize_t result =
        ::pwrite(Fd(stretch.out), buffer.get() + written, static_cast<std::size_t>(got - written),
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

Moved ByteMover::State::ByMappedWrite(const Stretch& stretch) {
  const std::int64_t base = stretch.position - stretch.position % kPage;
  const auto lead = static_cast<std::size_t>(stretch.position - base);
  const std::size_t length = std::min(stretch.wanted, kMappedWindow - lead);
  // Populated at once, so that write() does not fault page by page. The mapping is only ever
  // read by the kernel inside write(): a source cut short meanwhile gives EFAULT, never SIGBUS.
  void* map =
      ::mmap(nullptr, lead + length, PROT_READ, MAP_SHARED | MAP_POPULATE, Fd(stretch.in), base);
  if (map == MAP_FAILED) {
    // A file system that cannot map the source can still read it.
    return Unavailable(errno, CopySide::kSource);
  }
  const char* bytes = static_cast<const char*>(map) + lead;
  std::size_t written = 0;
  int error = 0;
  while (written < length) {
    const ssize_t result = ::pwrite(Fd(stretch.out), bytes + written, length - written,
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
    if (::fstat(Fd(stretch.in), &info) == 0 &&
        info.st_size < stretch.position + static_cast<std::int64_t>(length)) {
      return Bytes(0);
    }
    return Failure(error, CopySide::kSource);
  }
  return Failure(error, CopySide::kTarget);
}

bool ByteMover::State::EnsurePipe() {
  if (pipe_read_end.is_open()) {
    return true;
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return false;
  }
  pipe_read_end.reset(ends[0]);
  pipe_write_end.reset(ends[1]);
  // A system that allows less keeps the pipe it gave, which is slower but works.
  ::fcntl(ends[1], F_SETPIPE_SZ, kPipeSize);
  const int capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
  pipe_capacity = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
  return true;
}

Moved ByteMover::State::BySplice(const Stretch& stretch) {
  if (!EnsurePipe()) {
    // Out of file descriptors: the other methods need none.
    return Unavailable(errno, CopySide::kSource);
  }
  // The pipe holds a page (or a larger folio) a slot, and a read that starts inside a page needs
  // a slot more than its length in pages: a page less than the capacity always goes in whole.
  const std::int64_t most = std::max(static_cast<std::int64_t>(pipe_capacity) - kPage, kPage);
  const auto wanted = static_cast<std::int64_t>(stretch.wanted);
  const int write_end = Fd(pipe_write_end.get());
  // splice moves both offsets on by what it moved.
  loff_t in_offset = stretch.position;
  loff_t out_offset = stretch.out_position;
  std::int64_t moved = 0;
  auto failed = [&](CopySide side) {
    const int error = errno;
    // What the pipe still holds belongs to no later call.
    pipe_read_end.reset();
    pipe_write_end.reset();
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
    const ssize_t filled = ::splice(Fd(stretch.in), &in_offset, write_end, nullptr,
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
    if (!DrainPipe(Fd(pipe_read_end.get()), filled, Fd(stretch.out), out_offset, moved)) {
      return failed(CopySide::kTarget);
    }
  }
  return Bytes(moved);
}

}  // namespace orindel
