#include "copier.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "errors.h"
#include "test_support.h"

namespace orindel {
namespace {

using testing::PatternBytes;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct Fd {
  explicit Fd(int value) : fd(value) {}
  ~Fd() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  int fd;
};

int OpenNew(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

struct Method {
  CopyMethod method;
  std::size_t chunk_size;
};

void PrintTo(const Method& m, std::ostream* out) {
  *out << "method " << static_cast<int>(m.method) << ", chunk " << m.chunk_size;
}

class CopierTest : public ::testing::TestWithParam<Method> {
 protected:
  CopyOptions Options() const { return {GetParam().chunk_size, GetParam().method}; }
  TempDir dir_;
};

TEST_P(CopierTest, CopiesExactlyTheRangeAsked) {
  const std::string source = PatternBytes(10007);
  WriteFile(dir_ / "source", source);
  Fd in(::open((dir_ / "source").c_str(), O_RDONLY));
  RangeCopier copier(Options());
  const std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {
      {0, 10007}, {0, 0}, {0, 1}, {10006, 1}, {4095, 4098}, {3, 5000}, {10007, 0}};
  for (const auto& [offset, length] : ranges) {
    SCOPED_TRACE(std::to_string(offset) + "+" + std::to_string(length));
    const auto target = dir_ / "piece";
    Fd out(OpenNew(target));
    std::vector<std::int64_t> reported;
    const auto error = copier.Copy(in.fd, offset, length, out.fd, [&](std::int64_t done) {
      reported.push_back(done);
      return true;
    });
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(ReadFile(target), source.substr(offset, length));
    for (std::size_t i = 1; i < reported.size(); ++i) {
      EXPECT_LT(reported[i - 1], reported[i]);
    }
    if (length > 0) {
      ASSERT_FALSE(reported.empty());
      EXPECT_EQ(reported.back(), length);
    }
  }
}

// A join writes each piece where the one before it ended, which is rarely a page boundary. The
// second is copied from its second byte, so that neither side starts on one either, and is long
// enough to take several rounds of the pipe and windows of the mapping where a call can move that
// much (and a few thousand calls where it cannot).
TEST_P(CopierTest, WritesAtAnOffsetOfTheTarget) {
  const std::string second =
      PatternBytes(std::min<std::size_t>((std::size_t{3} << 20) + 5, 4096 * GetParam().chunk_size));
  WriteFile(dir_ / "a", "first ");
  WriteFile(dir_ / "b", second);
  Fd out(OpenNew(dir_ / "joined"));
  RangeCopier copier(Options());
  Fd a(::open((dir_ / "a").c_str(), O_RDONLY));
  Fd b(::open((dir_ / "b").c_str(), O_RDONLY));
  ASSERT_FALSE(copier.CopyTo(a.fd, 0, 6, out.fd, 0));
  const auto length = static_cast<std::int64_t>(second.size()) - 1;
  ASSERT_FALSE(copier.CopyTo(b.fd, 1, length, out.fd, 6));
  EXPECT_TRUE(ReadFile(dir_ / "joined") == "first " + second.substr(1));
}

// A source cut short after it was measured must not give a piece padded with other bytes.
TEST_P(CopierTest, ReportsASourceThatEndsEarly) {
  WriteFile(dir_ / "source", PatternBytes(5000));
  Fd in(::open((dir_ / "source").c_str(), O_RDONLY));
  Fd out(OpenNew(dir_ / "piece"));
  RangeCopier copier(Options());
  EXPECT_EQ(copier.Copy(in.fd, 1000, 4001, out.fd), EngineErrc::kSourceShrunk);
  EXPECT_EQ(copier.failed_side(), CopySide::kSource);
}

TEST_P(CopierTest, ReportsASourceCutShortDuringTheCopy) {
  const auto source = dir_ / "source";
  WriteFile(source, PatternBytes(20000));
  Fd in(::open(source.c_str(), O_RDONLY));
  Fd out(OpenNew(dir_ / "piece"));
  RangeCopier copier(Options());
  const auto error = copier.Copy(in.fd, 3, 19000, out.fd, [&](std::int64_t) {
    std::filesystem::resize_file(source, 100);
    return true;
  });
  EXPECT_EQ(error, EngineErrc::kSourceShrunk) << error.message();
}

TEST_P(CopierTest, StopsWhenProgressSaysSo) {
  WriteFile(dir_ / "source", PatternBytes(5000));
  Fd in(::open((dir_ / "source").c_str(), O_RDONLY));
  Fd out(OpenNew(dir_ / "piece"));
  RangeCopier copier(Options());
  EXPECT_EQ(copier.Copy(in.fd, 0, 5000, out.fd, [](std::int64_t) { return false; }),
            EngineErrc::kCancelled);
}

TEST_P(CopierTest, KeepsHolesAsHoles) {
  const auto path = dir_ / "sparse";
  constexpr std::int64_t kLength = std::int64_t{64} << 20;
  {
    Fd fd(OpenNew(path));
    ASSERT_EQ(::ftruncate(fd.fd, kLength), 0);
    ASSERT_EQ(::pwrite(fd.fd, "head", 4, 10), 4);
    ASSERT_EQ(::pwrite(fd.fd, "middle", 6, kLength / 2), 6);
  }
  Fd in(::open(path.c_str(), O_RDONLY));
  const auto target = dir_ / "piece";
  Fd out(OpenNew(target));
  RangeCopier copier(Options());
  // From byte 8 to 8 bytes before the end: "head" and "middle" inside, holes at both ends.
  ASSERT_FALSE(copier.Copy(in.fd, 8, kLength - 16, out.fd));
  struct stat info {};
  ASSERT_EQ(::fstat(out.fd, &info), 0);
  EXPECT_EQ(info.st_size, kLength - 16);
  EXPECT_LT(info.st_blocks * 512, std::int64_t{1} << 20);
  char bytes[6] = {};
  ASSERT_EQ(::pread(out.fd, bytes, 4, 2), 4);
  EXPECT_EQ(std::string(bytes, 4), "head");
  ASSERT_EQ(::pread(out.fd, bytes, 6, kLength / 2 - 8), 6);
  EXPECT_EQ(std::string(bytes, 6), "middle");
}

std::string MethodName(const ::testing::TestParamInfo<Method>& param) {
  static const char* const kNames[] = {"Auto",      "CopyFileRange", "Sendfile",
                                       "ReadWrite", "MappedWrite",   "Splice"};
  return std::string(kNames[static_cast<int>(param.param.method)]) + "Chunk" +
         std::to_string(param.param.chunk_size);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, CopierTest,
    ::testing::Values(Method{CopyMethod::kAuto, kDefaultChunkSize}, Method{CopyMethod::kAuto, 1},
                      Method{CopyMethod::kCopyFileRange, 4096}, Method{CopyMethod::kSendfile, 4096},
                      Method{CopyMethod::kSendfile, 1}, Method{CopyMethod::kReadWrite, 4096},
                      Method{CopyMethod::kReadWrite, 1}, Method{CopyMethod::kMappedWrite, 4096},
                      Method{CopyMethod::kMappedWrite, kDefaultChunkSize},
                      Method{CopyMethod::kSplice, 4096}, Method{CopyMethod::kSplice, 1},
                      Method{CopyMethod::kSplice, kDefaultChunkSize}),
    MethodName);

// Calls that take too long (a slow stick the kernel holds back) make the next ones smaller, down to
// a floor, so that progress and a stop come often enough; quick ones grow back. The bytes are the
// same whatever the steps.
TEST(CopierStepTest, ShrinksWhileCallsAreSlowAndGrowsBackWhenTheyAreQuick) {
  TempDir dir;
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const std::string source = PatternBytes(4 * kMiB);
  WriteFile(dir / "source", source);
  Fd in(::open((dir / "source").c_str(), O_RDONLY));
  Fd out(OpenNew(dir / "piece"));
  auto now = std::chrono::steady_clock::time_point{};
  std::chrono::milliseconds tick{1000};  // what each reading of the clock adds
  CopyOptions options{kMiB, CopyMethod::kReadWrite};
  options.clock = [&] { return now += tick; };
  RangeCopier copier(options);

  std::vector<std::int64_t> steps;
  std::int64_t last = 0;
  ASSERT_FALSE(copier.Copy(in.fd, 0, static_cast<std::int64_t>(source.size()), out.fd,
                           [&](std::int64_t done) {
                             steps.push_back(done - last);
                             last = done;
                             if (steps.back() == static_cast<std::int64_t>(kSmallestStep)) {
                               tick = std::chrono::milliseconds(0);
                             }
                             return true;
                           }));

  const std::int64_t k = 1024;
  const std::vector<std::int64_t> expected = {1024 * k, 512 * k, 256 * k, 128 * k, 64 * k,
                                              64 * k,   128 * k, 256 * k, 512 * k, 1024 * k};
  ASSERT_GE(steps.size(), expected.size());
  EXPECT_EQ(std::vector<std::int64_t>(steps.begin(), steps.begin() + 10), expected);
  EXPECT_TRUE(ReadFile(dir / "piece") == source);
}

}  // namespace
}  // namespace orindel
