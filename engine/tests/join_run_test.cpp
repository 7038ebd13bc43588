#include "join_run.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <functional>
#include <utility>

#include "join_script.h"
#include "part_plan.h"
#include "split_run.h"
#include "test_support.h"

namespace orindel {
namespace {

namespace fs = std::filesystem;
using testing::ListFolder;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RowsHere;
using testing::ScratchMount;
using testing::Systems;
using testing::TempDir;
using testing::WriteFile;

// Splits `bytes` as `name` into `count` pieces in `folder`, the source itself elsewhere.
void MakePieces(const fs::path& folder, const std::string& name, const std::string& bytes,
                int count) {
  TempDir source_dir;
  WriteFile(source_dir / name, bytes);
  SplitRun run({source_dir / name, folder, count});
  SplitObserver observer;
  ASSERT_TRUE(run.Prepare());
  ASSERT_TRUE(run.Execute(observer));
}

// Only Linux makes FIFOs; the rows that need one hold there alone.
void MakeFifo(const fs::path& path) {
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
#else
  FAIL() << "no FIFO on Windows: " << path.string();
#endif
}

TEST(JoinRunTest, RebuildsTheSourceInTheScriptsFolderOrAnother) {
  for (const bool elsewhere : {false, true}) {
    TempDir dir;
    const std::string bytes = PatternBytes(100003);
    MakePieces(dir.path(), "my 100% & file.bin", bytes, 7);
    fs::create_directory(dir / "other");
    const auto outcome =
        JoinPieces(dir / "my 100% & file.bin.bat", elsewhere ? dir / "other" : fs::path());
    ASSERT_TRUE(outcome);
    const fs::path target = (elsewhere ? dir / "other" : dir.path()) / "my 100% & file.bin";
    EXPECT_EQ(outcome->target, target);
    EXPECT_TRUE(ReadFile(target) == bytes);
#ifndef _WIN32
    // An ordinary file, as a copy would be, not a private temporary one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(0666 & ~mask));
#endif
    if (elsewhere) {
      EXPECT_EQ(ListFolder(dir / "other"), std::vector<std::string>{"my 100% & file.bin"});
    }
  }
}

TEST(JoinRunTest, FailsWithoutLeavingAnythingBehind) {
  struct Case {
    std::string label;
    std::function<void(const fs::path& dir)> arrange;
    JoinFailure failure;
    // Done once the first bytes are written, while the join goes on.
    std::function<void(const fs::path& dir)> during = [](const fs::path&) {};
    std::string blamed = "";  // the name of the file the error names, when the case says
  };
  const std::vector<Case> cases = {
      {"target exists", [](const fs::path& dir) { WriteFile(dir / "a.bin", "mine"); },
       JoinFailure::kTargetExists},
      {"piece missing", [](const fs::path& dir) { fs::remove(PartPath(dir, "a.bin", 3)); },
       JoinFailure::kPieceMissing},
      {"piece is a folder",
       [](const fs::path& dir) {
         fs::remove(PartPath(dir, "a.bin", 2));
         fs::create_directory(PartPath(dir, "a.bin", 2));
       },
       JoinFailure::kPieceMissing},
      {"edited script",
       [](const fs::path& dir) { WriteFile(dir / "a.bin.bat", "COPY /B x y\r\n"); },
       JoinFailure::kNotAJoinScript},
      {"no script", [](const fs::path& dir) { fs::remove(dir / "a.bin.bat"); },
       JoinFailure::kScriptUnreadable},
      // The piece is blamed, not "the source" of a copy.
      {"piece cut short during the join", [](const fs::path&) {}, JoinFailure::kPieceShrunk,
       [](const fs::path& dir) { fs::resize_file(PartPath(dir, "a.bin", 3), 100); },
       "a.bin[03].bun"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    MakePieces(dir.path(), "a.bin", PatternBytes(1000), 3);
    c.arrange(dir.path());
    const auto before = ListFolder(dir.path());
    const std::string existing = fs::exists(dir / "a.bin") ? ReadFile(dir / "a.bin") : "";
    bool started = false;
    const auto outcome = JoinPieces(dir / "a.bin.bat", {}, {}, [&](std::int64_t, std::int64_t) {
      if (!std::exchange(started, true)) {
        c.during(dir.path());
      }
      return true;
    });
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().failure, c.failure);
    if (!c.blamed.empty()) {
      EXPECT_EQ(outcome.error().path, dir / c.blamed);
    }
    EXPECT_EQ(ListFolder(dir.path()), before);
    if (!existing.empty()) {
      EXPECT_EQ(ReadFile(dir / "a.bin"), existing);
    }
  }
}

// As the script does, the join refuses a file of the rebuilt name before it opens a piece or
// makes its temporary file, whatever state the pieces are in; the refusal names that file.
TEST(JoinRunTest, RefusesAnExistingTargetBeforeTouchingThePieces) {
  struct Case {
    std::string label;
    std::function<void(const fs::path& piece)> arrange;  // given the second piece
    Systems systems = Systems::kBoth;
  };
  const std::vector<Case> cases = {
      {"whole pieces", [](const fs::path&) {}},
      {"a piece missing", [](const fs::path& piece) { fs::remove(piece); }},
      // Opening it would take it for a piece that is missing.
      {"a piece that is a FIFO",
       [](const fs::path& piece) {
         fs::remove(piece);
         MakeFifo(piece);
       },
       Systems::kLinux},
  };
  for (const auto& c : RowsHere(cases)) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    MakePieces(dir.path(), "a.bin", PatternBytes(1000), 3);
    c.arrange(PartPath(dir.path(), "a.bin", 2));
    WriteFile(dir / "a.bin", "mine");
    const auto before = ListFolder(dir.path());
    // Called only once the temporary file is there and bytes go into it.
    int progress_calls = 0;
    const auto outcome = JoinPieces(dir / "a.bin.bat", {}, {}, [&](std::int64_t, std::int64_t) {
      ++progress_calls;
      return true;
    });
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().failure, JoinFailure::kTargetExists);
    EXPECT_EQ(outcome.error().path, dir / "a.bin");
    EXPECT_EQ(outcome.error().error, std::errc::file_exists);
    EXPECT_EQ(progress_calls, 0);
    EXPECT_EQ(ListFolder(dir.path()), before);
    EXPECT_EQ(ReadFile(dir / "a.bin"), "mine");
  }
}

// A split gives every piece but the last one size and the last that size plus the remainder of
// the division by the count, at most count - 1 bytes. A last piece count bytes longer is what
// no split gives: that source would have been cut into pieces one byte longer each.
TEST(JoinRunTest, TakesOnlyTheLastPieceSizesOfOneSplit) {
  struct Case {
    int count;
    std::int64_t stride;  // every piece but the last
    std::int64_t extra;   // what the last has more
    bool taken;
  };
  const std::vector<Case> cases = {
      {3, 10, 0, true},  {3, 10, 2, true},   {3, 10, 3, false}, {3, 10, -1, false},
      {99, 1, 98, true}, {99, 1, 99, false}, {2, 0, 1, true},   {2, 0, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " pieces of " + std::to_string(c.stride) +
                 ", the last " + std::to_string(c.extra) + " more");
    TempDir dir;
    std::vector<std::int64_t> sizes(static_cast<std::size_t>(c.count), c.stride);
    sizes.back() += c.extra;
    std::int64_t length = 0;
    for (const std::int64_t size : sizes) {
      length += size;
    }
    // Taken exactly when a split of the joined length makes these very pieces.
    ASSERT_EQ(PartPlan(length, c.count) == sizes, c.taken);
    const std::string bytes = PatternBytes(static_cast<std::size_t>(length));
    for (int index = 1; index <= c.count; ++index) {
      WriteFile(PartPath(dir.path(), "a.bin", index),
                bytes.substr(static_cast<std::size_t>((index - 1) * c.stride),
                             static_cast<std::size_t>(sizes[index - 1])));
    }
    WriteFile(dir / "a.bin.bat", *JoinScriptBytes("a.bin", c.count));
    fs::create_directory(dir / "joined");

    const auto outcome = JoinPieces(dir / "a.bin.bat", dir / "joined");
    if (c.taken) {
      ASSERT_TRUE(outcome) << outcome.error().path;
      EXPECT_EQ(outcome->length, length);
      EXPECT_TRUE(ReadFile(dir / "joined" / "a.bin") == bytes);
      continue;
    }
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().failure, JoinFailure::kPiecesDoNotFit);
    EXPECT_EQ(outcome.error().path, PartPath(dir.path(), "a.bin", c.count));
    EXPECT_EQ(outcome.error().size, c.stride + c.extra);
    EXPECT_EQ(outcome.error().first_size, c.stride);
    EXPECT_TRUE(ListFolder(dir / "joined").empty());
  }
}

TEST(JoinRunTest, StopsWhenProgressSaysSoLeavingNothing) {
  TempDir dir;
  MakePieces(dir.path(), "a.bin", PatternBytes(100000), 3);
  const auto before = ListFolder(dir.path());
  std::int64_t last_total = 0;
  const auto outcome =
      JoinPieces(dir / "a.bin.bat", {}, {4096}, [&](std::int64_t done, std::int64_t total) {
        last_total = total;
        return done < 50000;
      });
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().failure, JoinFailure::kCancelled);
  EXPECT_EQ(last_total, 100000);
  EXPECT_EQ(ListFolder(dir.path()), before);
}

TEST(JoinRunTest, AFullDiskLeavesNoPartialFile) {
  ScratchMount mount(256 << 10);
  if (!mount.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  TempDir dir;
  MakePieces(dir.path(), "a.bin", PatternBytes(512 << 10), 2);
  const auto outcome = JoinPieces(dir / "a.bin.bat", mount.path());
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().failure, JoinFailure::kWriteFailed);
  EXPECT_EQ(outcome.error().error, std::errc::no_space_on_device);
  // The file the user asked for, not the temporary one the bytes went to.
  EXPECT_EQ(outcome.error().path, mount.path() / "a.bin");
  EXPECT_TRUE(ListFolder(mount.path()).empty());
}

}  // namespace
}  // namespace orindel
