#include "copier.h"

#include <errno.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "errors.h"

namespace orindel {

namespace {

// Errors that say the kernel or a file system cannot do this kind of copy, as opposed to a copy
// that went wrong; the next method can still do it.
bool Unsupported(int error) {
  return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP ||
         error == ENOTSUP || error == EBADF || error == ETXTBSY;
}

// copy_file_range and sendfile read and write in one call; these errors can only come from the
// writing side.
CopySide SideOf(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS ? CopySide::kTarget
                                                                                : CopySide::kSource;
}

}  // namespace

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
  const bool may_fall_back = options_.method == CopyMethod::kAuto;
  static const std::int64_t kPage = ::sysconf(_SC_PAGESIZE);
  const bool pages_line_up = out_base % kPage == 0;
  std::int64_t position = from;
  while (position < to) {
    const auto wanted = static_cast<std::size_t>(
        std::min<std::int64_t>(to - position, static_cast<std::int64_t>(step_)));
    const auto started = Now();
    CopyMethod method = method_;
    if (may_fall_back && !pages_line_up && mapping_works_) {
      method = CopyMethod::kMappedWrite;
    }
    ssize_t moved = -1;
    switch (method) {
      case CopyMethod::kMappedWrite:
        moved = MappedWrite(in, position, wanted, out, position - out_base);
        if (moved < 0 && errno == ENODEV && may_fall_back) {
          mapping_works_ = false;
          continue;
        }
        if (moved < 0 && errno == EFAULT) {
          // The mapping lost its pages: the source was cut short under it.
          struct stat info {};
          if (::fstat(in, &info) == 0 && info.st_size < to) {
            failed_side_ = CopySide::kSource;
            return EngineErrc::kSourceShrunk;
          }
          return Failed(CopySide::kSource);
        }
        if (moved < 0 && errno != EINTR) {
          return Failed(CopySide::kTarget);
        }
        break;
      case CopyMethod::kAuto:
      case CopyMethod::kCopyFileRange: {
        loff_t in_offset = position;
        loff_t out_offset = position - out_base;
        moved = ::copy_file_range(in, &in_offset, out, &out_offset, wanted, 0);
        if (moved < 0 && may_fall_back && Unsupported(errno)) {
          method_ = CopyMethod::kSendfile;
          continue;
        }
        break;
      }
      case CopyMethod::kSendfile: {
        // sendfile writes at the output's own position, so put it where this stretch belongs.
        if (::lseek(out, position - out_base, SEEK_SET) < 0) {
          return Failed(CopySide::kTarget);
        }
        off_t in_offset = position;
        moved = ::sendfile(out, in, &in_offset, wanted);
        if (moved < 0 && may_fall_back && Unsupported(errno)) {
          method_ = CopyMethod::kReadWrite;
          continue;
        }
        break;
      }
      case CopyMethod::kReadWrite: {
        if (!buffer_) {
          buffer_ = std::make_unique<char[]>(options_.chunk_size);
        }
        moved = ::pread(in, buffer_.get(), wanted, position);
        if (moved < 0 && errno != EINTR) {
          return Failed(CopySide::kSource);
        }
        if (moved > 0) {
          for (ssize_t written = 0; written < moved;) {
            const ssize_t result =
                ::pwrite(out, buffer_.get() + written, static_cast<std::size_t>(moved - written),
                         position - out_base + written);
            if (result < 0) {
              if (errno == EINTR) {
                continue;
              }
              return Failed(CopySide::kTarget);
            }
            written += result;
          }
        }
        break;
      }
    }
    if (moved < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Failed(SideOf(errno));
    }
    if (moved == 0) {
      failed_side_ = CopySide::kSource;
      return EngineErrc::kSourceShrunk;
    }
    AdaptStep(started);
    position += moved;
    if (progress && !progress(position - range_start)) {
      return EngineErrc::kCancelled;
    }
  }
  return {};
}

ssize_t RangeCopier::MappedWrite(int in, std::int64_t position, std::size_t wanted, int out,
                                 std::int64_t out_position) {
  static const std::int64_t kPage = ::sysconf(_SC_PAGESIZE);
  const std::int64_t base = position - position % kPage;
  const auto lead = static_cast<std::size_t>(position - base);
  const std::size_t length = std::min(wanted, kMappedWindow - lead);
  // Populated at once, so that write() does not fault page by page. The mapping is only ever
  // read by the kernel inside write(): a source cut short meanwhile gives EFAULT, never SIGBUS.
  void* map = ::mmap(nullptr, lead + length, PROT_READ, MAP_SHARED | MAP_POPULATE, in, base);
  if (map == MAP_FAILED) {
    errno = ENODEV;
    return -1;
  }
  const char* bytes = static_cast<const char*>(map) + lead;
  std::size_t written = 0;
  int error = 0;
  while (written < length) {
    const ssize_t result = ::pwrite(out, bytes + written, length - written,
                                    out_position + static_cast<std::int64_t>(written));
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
  if (error != 0 && written == 0) {
    errno = error;
    return -1;
  }
  return static_cast<ssize_t>(written);
}

std::error_code RangeCopier::Failed(CopySide side) {
  failed_side_ = side;
  return {errno, std::system_category()};
}

}  // namespace orindel
