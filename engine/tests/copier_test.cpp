#include "engine/copier.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#endif

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/path_text.h"
#include "engine/errors.h"
#include "test_support/test_support.h"

namespace orindel {
namespace {

using testing::OpenNew;
using testing::PatternBytes;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

FileHandle OpenToRead(const std::filesystem::path& path) {
  auto file = OpenForReading(path);
  if (!file.ok()) {
    ADD_FAILURE() << "cannot open " << Utf8FromPath(path);
    return FileHandle();
  }
  return std::move(file.value());
}

// The error a copy gave; none when it succeeded.
std::error_code ErrorOf(const Result<void>& copied) {
  return copied.ok() ? std::error_code() : copied.error();
}

std::string ReadAtOffset(NativeHandle file, std::size_t length, std::int64_t offset) {
  std::string bytes(length, '\0');
  const auto read = ReadAt(file, bytes, offset);
  EXPECT_TRUE(read.ok());
  bytes.resize(read.ok() ? read.value() : 0);
  return bytes;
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
  const FileHandle in = OpenToRead(dir_ / "source");
  RangeCopier copier(Options());
  const std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {
      {0, 10007}, {0, 0}, {0, 1}, {10006, 1}, {4095, 4098}, {3, 5000}, {10007, 0}};
  for (const auto& [offset, length] : ranges) {
    SCOPED_TRACE(std::to_string(offset) + "+" + std::to_string(length));
    const auto target = dir_ / "piece";
    const FileHandle out = OpenNew(target);
    std::vector<std::int64_t> reported;
    const auto error = copier.Copy(in.get(), offset, length, out.get(), [&](std::int64_t done) {
      reported.push_back(done);
      return true;
    });
    ASSERT_TRUE(error.ok()) << error.error().message();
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
  const FileHandle out = OpenNew(dir_ / "joined");
  RangeCopier copier(Options());
  const FileHandle a = OpenToRead(dir_ / "a");
  const FileHandle b = OpenToRead(dir_ / "b");
  ASSERT_TRUE(copier.CopyTo(a.get(), 0, 6, out.get(), 0).ok());
  const auto length = static_cast<std::int64_t>(second.size()) - 1;
  ASSERT_TRUE(copier.CopyTo(b.get(), 1, length, out.get(), 6).ok());
  EXPECT_TRUE(ReadFile(dir_ / "joined") == "first " + second.substr(1));
}

// A source cut short after it was measured must not give a piece padded with other bytes.
TEST_P(CopierTest, ReportsASourceThatEndsEarly) {
  WriteFile(dir_ / "source", PatternBytes(5000));
  const FileHandle in = OpenToRead(dir_ / "source");
  const FileHandle out = OpenNew(dir_ / "piece");
  RangeCopier copier(Options());
  EXPECT_EQ(ErrorOf(copier.Copy(in.get(), 1000, 4001, out.get())), EngineErrc::kSourceShrunk);
  EXPECT_EQ(copier.failed_side(), CopySide::kSource);
}

TEST_P(CopierTest, ReportsASourceCutShortDuringTheCopy) {
  const auto source = dir_ / "source";
  WriteFile(source, PatternBytes(20000));
  const FileHandle in = OpenToRead(source);
  const FileHandle out = OpenNew(dir_ / "piece");
  RangeCopier copier(Options());
  const auto error = copier.Copy(in.get(), 3, 19000, out.get(), [&](std::int64_t) {
    std::filesystem::resize_file(source, 100);
    return true;
  });
  EXPECT_EQ(ErrorOf(error), EngineErrc::kSourceShrunk) << ErrorOf(error).message();
}

TEST_P(CopierTest, StopsWhenProgressSaysSo) {
  WriteFile(dir_ / "source", PatternBytes(5000));
  const FileHandle in = OpenToRead(dir_ / "source");
  const FileHandle out = OpenNew(dir_ / "piece");
  RangeCopier copier(Options());
  EXPECT_EQ(ErrorOf(copier.Copy(in.get(), 0, 5000, out.get(), [](std::int64_t) { return false; })),
            EngineErrc::kCancelled);
}

TEST_P(CopierTest, KeepsHolesAsHoles) {
  const auto path = dir_ / "sparse";
  constexpr std::int64_t kLength = std::int64_t{64} << 20;
  {
    const FileHandle file = OpenNew(path);
    ASSERT_TRUE(AllowHoles(file.get()).ok());
    ASSERT_TRUE(SetLength(file.get(), kLength).ok());
    ASSERT_TRUE(WriteAllAt(file.get(), "head", 10).ok());
    ASSERT_TRUE(WriteAllAt(file.get(), "middle", kLength / 2).ok());
  }
  const FileHandle in = OpenToRead(path);
  const auto data = NextData(in.get(), 0, kLength);
  ASSERT_TRUE(data.ok());
  if (data->start == 0 && data->end == kLength) {
    GTEST_SKIP() << "this file system does not tell where a file's holes are";
  }
  const auto target = dir_ / "piece";
  const FileHandle out = OpenNew(target);
  RangeCopier copier(Options());
  // From byte 8 to 8 bytes before the end: "head" and "middle" inside, holes at both ends.
  ASSERT_TRUE(copier.Copy(in.get(), 8, kLength - 16, out.get()).ok());
  const auto facts = FactsOf(out.get());
  ASSERT_TRUE(facts.ok());
  EXPECT_EQ(facts->size, kLength - 16);
  EXPECT_LT(facts->allocated, std::int64_t{1} << 20);
  EXPECT_EQ(ReadAtOffset(out.get(), 4, 2), "head");
  EXPECT_EQ(ReadAtOffset(out.get(), 6, kLength / 2 - 8), "middle");
}

// A small piece that does not line up with the pages costs less through the buffer than through
// a pipe, which costs three calls to make and two a stretch; a large one goes through the pipe.
TEST(CopierMethodTest, MovesASmallStretchThatDoesNotLineUpThroughTheBuffer) {
  TempDir dir;
  const std::string source = PatternBytes(std::size_t{1} << 20);
  WriteFile(dir / "source", source);
  const FileHandle in = OpenToRead(dir / "source");
  RangeCopier copier;
  const FileHandle small = OpenNew(dir / "small");
  ASSERT_TRUE(copier.Copy(in.get(), 10, kSmallStretch, small.get()).ok());
  EXPECT_EQ(copier.method(), CopyMethod::kReadWrite);
  EXPECT_TRUE(ReadFile(dir / "small") == source.substr(10, kSmallStretch));
#ifndef _WIN32
  const FileHandle large = OpenNew(dir / "large");
  ASSERT_TRUE(copier.Copy(in.get(), 10, kSmallStretch + 1, large.get()).ok());
  EXPECT_EQ(copier.method(), CopyMethod::kSplice);
#endif
}

#ifndef _WIN32
// Setting a length that is no multiple of a block makes XFS write the piece back and wait, so a
// range whose data reaches its end is left at the length its last write gave it. A target that
// takes writes but no length, as a character device does, shows that none is set.
TEST(CopierLengthTest, SetsNoLengthWhereTheDataReachesTheEnd) {
  TempDir dir;
  WriteFile(dir / "source", PatternBytes(10007));
  const FileHandle in = OpenToRead(dir / "source");
  const FileHandle out(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(out.is_open());
  RangeCopier copier({4096, CopyMethod::kReadWrite});
  const auto copied = copier.Copy(in.get(), 3, 10001, out.get());
  EXPECT_TRUE(copied.ok()) << ErrorOf(copied).message();
}
#endif

std::string MethodName(const ::testing::TestParamInfo<Method>& param) {
  static const char* const kNames[] = {"Auto",      "CopyFileRange", "Sendfile",
                                       "ReadWrite", "MappedWrite",   "Splice"};
  return std::string(kNames[static_cast<int>(param.param.method)]) + "Chunk" +
         std::to_string(param.param.chunk_size);
}

// Every method the system has, with small and large calls.
std::vector<Method> Methods() {
  const std::vector<Method> all = {
      {CopyMethod::kAuto, kDefaultChunkSize},
      {CopyMethod::kAuto, 1},
      {CopyMethod::kCopyFileRange, 4096},
      {CopyMethod::kSendfile, 4096},
      {CopyMethod::kSendfile, 1},
      {CopyMethod::kReadWrite, 4096},
      {CopyMethod::kReadWrite, 1},
      {CopyMethod::kMappedWrite, 4096},
      {CopyMethod::kMappedWrite, kDefaultChunkSize},
      {CopyMethod::kSplice, 4096},
      {CopyMethod::kSplice, 1},
      {CopyMethod::kSplice, kDefaultChunkSize},
  };
  std::vector<Method> available;
  std::copy_if(all.begin(), all.end(), std::back_inserter(available),
               [](const Method& m) { return HasCopyMethod(m.method); });
  return available;
}

INSTANTIATE_TEST_SUITE_P(Methods, CopierTest, ::testing::ValuesIn(Methods()), MethodName);

// Calls that take too long (a slow stick the kernel holds back) make the next ones smaller, down to
// a floor, so that progress and a stop come often enough; quick ones grow back. The bytes are the
// same whatever the steps.
TEST(CopierStepTest, ShrinksWhileCallsAreSlowAndGrowsBackWhenTheyAreQuick) {
  TempDir dir;
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const std::string source = PatternBytes(4 * kMiB);
  WriteFile(dir / "source", source);
  const FileHandle in = OpenToRead(dir / "source");
  const FileHandle out = OpenNew(dir / "piece");
  auto now = std::chrono::steady_clock::time_point{};
  std::chrono::milliseconds tick{1000};  // what each reading of the clock adds
  CopyOptions options{kMiB, CopyMethod::kReadWrite};
  options.clock = [&] { return now += tick; };
  RangeCopier copier(options);

  std::vector<std::int64_t> steps;
  std::int64_t last = 0;
  ASSERT_TRUE(copier
                  .Copy(in.get(), 0, static_cast<std::int64_t>(source.size()), out.get(),
                        [&](std::int64_t done) {
                          steps.push_back(done - last);
                          last = done;
                          if (steps.back() == static_cast<std::int64_t>(kSmallestStep)) {
                            tick = std::chrono::milliseconds(0);
                          }
                          return true;
                        })
                  .ok());

  const std::int64_t k = 1024;
  const std::vector<std::int64_t> expected = {1024 * k, 512 * k, 256 * k, 128 * k, 64 * k,
                                              64 * k,   128 * k, 256 * k, 512 * k, 1024 * k};
  ASSERT_GE(steps.size(), expected.size());
  EXPECT_EQ(std::vector<std::int64_t>(steps.begin(), steps.begin() + 10), expected);
  EXPECT_TRUE(ReadFile(dir / "piece") == source);
}

// Between a quarter of the longest call and the whole of it a call is neither too slow nor quick
// enough to grow on: the step stays. Each row times every call after the first two (which halve
// the step twice, to a quarter of the chunk) the same; the step after the third tells.
TEST(CopierStepTest, KeepsTheStepWhileACallTakesAQuarterOfTheLimitToAllOfIt) {
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr milliseconds kLimit{400};
  struct Case {
    std::string label;
    std::chrono::steady_clock::duration took;
    std::size_t next;  // the step after a call of 256 KiB that took that long
  };
  const std::vector<Case> cases = {
      {"at once", nanoseconds(0), 512 << 10},
      {"just under a quarter", kLimit / 4 - nanoseconds(1), 512 << 10},
      {"exactly a quarter", kLimit / 4, 256 << 10},
      {"just over a quarter", kLimit / 4 + nanoseconds(1), 256 << 10},
      {"exactly the limit", kLimit, 256 << 10},
      {"just over the limit", kLimit + nanoseconds(1), 128 << 10},
  };
  TempDir dir;
  const std::string source = PatternBytes(4 * kMiB);
  WriteFile(dir / "source", source);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const FileHandle in = OpenToRead(dir / "source");
    const FileHandle out = OpenNew(dir / "piece");
    auto now = std::chrono::steady_clock::time_point{};
    std::chrono::steady_clock::duration tick = milliseconds(1000);  // each reading of the clock
    CopyOptions options{kMiB, CopyMethod::kReadWrite};
    options.longest_call = kLimit;
    options.clock = [&] { return now += tick; };
    RangeCopier copier(options);
    std::vector<std::size_t> steps;
    std::int64_t last = 0;
    ASSERT_TRUE(copier
                    .Copy(in.get(), 0, static_cast<std::int64_t>(source.size()), out.get(),
                          [&](std::int64_t done) {
                            steps.push_back(static_cast<std::size_t>(done - last));
                            last = done;
                            if (steps.size() == 2) {
                              tick = c.took;
                            }
                            return true;
                          })
                    .ok());
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[2], 256 << 10);
    EXPECT_EQ(steps[3], c.next);
    EXPECT_TRUE(ReadFile(dir / "piece") == source);
  }
}

}  // namespace
}  // namespace orindel
