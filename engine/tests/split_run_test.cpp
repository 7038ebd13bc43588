#include "split_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "errors.h"
#include "join_run.h"
#include "test_support.h"

namespace orindel {
namespace {

namespace fs = std::filesystem;
using testing::ListFolder;
using testing::PatternBytes;
using testing::ReadFile;
using testing::ScratchMount;
using testing::TempDir;
using testing::WriteFile;

// An observer whose calls a test can hook.
struct Hooks : SplitObserver {
  std::function<void(int)> started = [](int) {};
  std::function<bool(int, std::int64_t)> progress = [](int, std::int64_t) { return true; };
  std::function<void(int)> finished = [](int) {};
  void PartStarted(int index, int) override { started(index); }
  bool PartProgress(int index, std::int64_t done, std::int64_t) override {
    return progress(index, done);
  }
  void PartFinished(int index) override { finished(index); }
};

std::optional<SplitError> Split(const fs::path& source, const fs::path& folder, int count,
                                SplitObserver& observer, CopyOptions copy = {}) {
  SplitRun run({source, folder, count}, copy);
  if (auto error = run.Prepare()) {
    return error;
  }
  return run.Execute(observer);
}

std::optional<SplitError> Split(const fs::path& source, const fs::path& folder, int count) {
  Hooks hooks;
  return Split(source, folder, count, hooks);
}

std::vector<std::string> ExpectedFiles(const std::string& bare, int count) {
  std::vector<std::string> names{JoinScriptFileName(bare)};
  for (int index = 1; index <= count; ++index) {
    names.push_back(PartFileName(bare, index));
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct RoundTrip {
  std::int64_t length;
  int count;
};

class SplitRoundTripTest : public ::testing::TestWithParam<std::size_t> {};

// Every row: the pieces have the planned sizes, joined they give the source back, the script is
// exactly the one for this name and count, and nothing else is in the folder.
TEST_P(SplitRoundTripTest, PiecesJoinBackToTheSourceAndNothingMoreIsWritten) {
  const std::vector<RoundTrip> rows = {{0, 2},   {1, 2},     {5, 7},      {6, 7},
                                       {12, 3},  {11, 3},    {10, 2},     {1000, 99},
                                       {98, 99}, {65537, 2}, {100003, 13}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.length) + " bytes in " + std::to_string(row.count));
    TempDir dir;
    const std::string bytes = PatternBytes(static_cast<std::size_t>(row.length));
    WriteFile(dir / "data.bin", bytes);
    fs::create_directory(dir / "out");
    Hooks hooks;
    ASSERT_EQ(Split(dir / "data.bin", dir / "out", row.count, hooks, {GetParam()}), std::nullopt);

    EXPECT_EQ(ListFolder(dir / "out"), ExpectedFiles("data.bin", row.count));
    const auto sizes = PartPlan(row.length, row.count);
    std::string joined;
    for (int index = 1; index <= row.count; ++index) {
      const std::string piece = ReadFile(PartPath(dir / "out", "data.bin", index));
      EXPECT_EQ(static_cast<std::int64_t>(piece.size()), sizes[index - 1]) << index;
      joined += piece;
    }
    EXPECT_TRUE(joined == bytes);
    EXPECT_EQ(ReadFile(ScriptPath(dir / "out", "data.bin")),
              JoinScriptBytes("data.bin", row.count));
  }
}

INSTANTIATE_TEST_SUITE_P(ChunkSizes, SplitRoundTripTest,
                         ::testing::Values(std::size_t{1}, std::size_t{4096}, kDefaultChunkSize));

TEST(SplitRunTest, SplitsASparseSourceBeyondFourGibibytes) {
  TempDir dir;
  const auto source = dir / "big.img";
  constexpr std::int64_t kLength = (std::int64_t{4} << 30) + 7;
  const std::vector<std::pair<std::int64_t, std::string>> marks = {
      {0, "start"}, {(std::int64_t{2} << 30) - 3, "across 2 GiB"}, {std::int64_t{4} << 30, "end"}};
  {
    const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::ftruncate(fd, kLength), 0);
    for (const auto& [offset, text] : marks) {
      ASSERT_EQ(::pwrite(fd, text.data(), text.size(), offset), static_cast<ssize_t>(text.size()));
    }
    ::close(fd);
  }
  ASSERT_EQ(Split(source, dir.path(), 3), std::nullopt);

  for (int index = 1; index <= 3; ++index) {
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(PartPath(dir.path(), "big.img", index))),
              PartSize(kLength, 3, index));
  }
  // Join them back and compare the marked bytes at their places in the rebuilt file.
  fs::create_directory(dir / "joined");
  const auto joined = JoinPieces(ScriptPath(dir.path(), "big.img"), dir / "joined");
  ASSERT_TRUE(joined.result) << joined.error->error.message();
  EXPECT_EQ(joined.result->length, kLength);
  const int fd = ::open((dir / "joined" / "big.img").c_str(), O_RDONLY);
  for (const auto& [offset, text] : marks) {
    std::string read(text.size(), '\0');
    ASSERT_EQ(::pread(fd, read.data(), read.size(), offset), static_cast<ssize_t>(read.size()));
    EXPECT_EQ(read, text);
  }
  ::close(fd);
}

TEST(SplitRunTest, ASecondSplitIntoFewerPiecesLeavesOnlyTheNewOnes) {
  TempDir dir;
  WriteFile(dir / "a.bin", PatternBytes(1000));
  ASSERT_EQ(Split(dir / "a.bin", dir.path(), 5), std::nullopt);
  ASSERT_EQ(Split(dir / "a.bin", dir.path(), 3), std::nullopt);
  auto expected = ExpectedFiles("a.bin", 3);
  expected.push_back("a.bin");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListFolder(dir.path()), expected);
  EXPECT_EQ(ReadFile(ScriptPath(dir.path(), "a.bin")), JoinScriptBytes("a.bin", 3));
}

// Stale pieces go only as long as their numbers run from 01 without a gap; a later one stays
// unless the new split writes a piece of that number itself.
TEST(SplitRunTest, RemovesStalePiecesUpToTheFirstGap) {
  for (const int count : {2, 4}) {
    SCOPED_TRACE(count);
    TempDir dir;
    WriteFile(dir / "a.bin", PatternBytes(100));
    fs::create_directory(dir / "out");
    for (const int index : {1, 2, 4}) {
      WriteFile(PartPath(dir / "out", "a.bin", index), "old");
    }
    ASSERT_EQ(Split(dir / "a.bin", dir / "out", count), std::nullopt);
    EXPECT_TRUE(fs::exists(PartPath(dir / "out", "a.bin", 4)));
    EXPECT_EQ(ReadFile(PartPath(dir / "out", "a.bin", 4)) == "old", count == 2);
    EXPECT_EQ(fs::exists(PartPath(dir / "out", "a.bin", 3)), count == 4);
    EXPECT_NE(ReadFile(PartPath(dir / "out", "a.bin", 1)), "old");
  }
}

TEST(SplitRunTest, WritesNewFilesInsteadOfFollowingLinksLeftAtTheirPaths) {
  TempDir dir;
  WriteFile(dir / "a.bin", PatternBytes(10));
  WriteFile(dir / "precious", "keep");
  fs::create_directory(dir / "out");
  fs::create_symlink(dir / "precious", PartPath(dir / "out", "a.bin", 1));
  fs::create_symlink(dir / "precious", PartPath(dir / "out", "a.bin", 2));
  fs::create_symlink(dir / "precious", ScriptPath(dir / "out", "a.bin"));
  fs::create_symlink(dir / "nowhere", PartPath(dir / "out", "a.bin", 3));
  ASSERT_EQ(Split(dir / "a.bin", dir / "out", 3), std::nullopt);
  EXPECT_EQ(ReadFile(dir / "precious"), "keep");
  for (int index = 1; index <= 3; ++index) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(PartPath(dir / "out", "a.bin", index))));
  }
  EXPECT_EQ(ReadFile(PartPath(dir / "out", "a.bin", 3)), PatternBytes(10).substr(6));
}

TEST(SplitRunTest, SaveFolderWithOrWithoutTrailingSeparatorGivesTheSamePaths) {
  EXPECT_EQ(PartPath("/save/", "a.bin", 1), PartPath("/save", "a.bin", 1));
  EXPECT_EQ(PartPath("/save", "a.bin", 1), fs::path("/save/a.bin[01].bun"));
  EXPECT_EQ(ScriptPath("/save/", "a.bin"), fs::path("/save/a.bin.bat"));
}

struct RefusalCase {
  std::string label;
  std::string source;  // relative to the test's folder
  std::string folder;
  SplitFailure failure;
  ScriptNameProblem name_problem = ScriptNameProblem::kNone;
};

// Every refusal comes before anything in the save folder is touched: its stale piece and script
// are still there, unchanged.
TEST(SplitRunTest, RefusesBeforeTouchingTheSaveFolder) {
  const std::vector<RefusalCase> cases = {
      {"missing source", "missing.bin", "out", SplitFailure::kSourceUnreadable},
      {"source is a folder", "folder", "out", SplitFailure::kSourceUnreadable},
      {"missing folder", "a.bin", "nowhere", SplitFailure::kFolderMissing},
      {"folder is a file", "a.bin", "a.bin", SplitFailure::kFolderMissing},
      {"forbidden character", "a|b.bin", "out", SplitFailure::kUnsafeName,
       ScriptNameProblem::kForbiddenCharacter},
      {"control character", "a\tb.bin", "out", SplitFailure::kUnsafeName,
       ScriptNameProblem::kForbiddenCharacter},
      {"outside the code page", "¥100.bin", "out", SplitFailure::kUnsafeName,
       ScriptNameProblem::kNotInCodePage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    for (const std::string name : {"a.bin", "a|b.bin", "a\tb.bin", "¥100.bin"}) {
      WriteFile(dir / name, PatternBytes(100));
    }
    fs::create_directory(dir / "folder");
    fs::create_directory(dir / "out");
    const fs::path stale = PartPath(dir / "out", fs::path(c.source).filename().string(), 1);
    const fs::path script = ScriptPath(dir / "out", fs::path(c.source).filename().string());
    WriteFile(stale, "old piece");
    WriteFile(script, "old script");
    const auto before = ListFolder(dir.path());

    const auto error = Split(dir / c.source, dir / c.folder, 2);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->failure, c.failure);
    EXPECT_EQ(error->name_problem, c.name_problem);
    EXPECT_EQ(ListFolder(dir.path()), before);
    EXPECT_EQ(ReadFile(stale), "old piece");
    EXPECT_EQ(ReadFile(script), "old script");
    EXPECT_EQ(ListFolder(dir / "out").size(), 2u);
  }
}

TEST(SplitRunTest, RefusesAFolderThatMayNotBeWritten) {
  ScratchMount mount(1 << 20, /*read_only=*/true);
  if (!mount.mounted()) {
    GTEST_SKIP() << "cannot mount a read-only tmpfs here";
  }
  TempDir dir;
  WriteFile(dir / "a.bin", PatternBytes(100));
  const auto error = Split(dir / "a.bin", mount.path(), 2);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->failure, SplitFailure::kFolderNotWritable);
  EXPECT_EQ(error->path, mount.path());
}

TEST(SplitRunTest, ChecksTheRoomCountingWhatStaleFilesGiveBack) {
  ScratchMount mount(1 << 20);
  if (!mount.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  TempDir dir;
  WriteFile(dir / "big.bin", PatternBytes(2 << 20));
  const auto error = Split(dir / "big.bin", mount.path(), 2);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->failure, SplitFailure::kNotEnoughSpace);
  EXPECT_GE(error->needed, 2 << 20);
  EXPECT_LE(error->available, 1 << 20);
  EXPECT_TRUE(ListFolder(mount.path()).empty());

  // 600 KiB fits once; the second time only because the first split's pieces go.
  WriteFile(dir / "mid.bin", PatternBytes(600 << 10));
  ASSERT_EQ(Split(dir / "mid.bin", mount.path(), 2), std::nullopt);
  ASSERT_EQ(Split(dir / "mid.bin", mount.path(), 3), std::nullopt);
  EXPECT_EQ(ListFolder(mount.path()), ExpectedFiles("mid.bin", 3));
}

TEST(SplitRunTest, ADiskThatFillsUpDuringTheRunLeavesNoneOfItsFiles) {
  ScratchMount mount(1 << 20);
  if (!mount.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  TempDir dir;
  WriteFile(dir / "a.bin", PatternBytes(600 << 10));
  Hooks hooks;
  hooks.finished = [&](int index) {
    if (index == 1) {
      // Someone else takes the rest of the disk.
      const int fd = ::open((mount.path() / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
      const std::string block(4096, 'x');
      while (::write(fd, block.data(), block.size()) > 0) {
      }
      ::close(fd);
    }
  };
  const auto error = Split(dir / "a.bin", mount.path(), 2, hooks);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->failure, SplitFailure::kWriteFailed);
  EXPECT_EQ(error->error, std::errc::no_space_on_device);
  EXPECT_EQ(ListFolder(mount.path()), std::vector<std::string>{"filler"});
}

TEST(SplitRunTest, FailuresDuringTheRunRemoveWhatItWrote) {
  struct Case {
    std::string label;
    std::function<void(Hooks&, const fs::path& source)> arrange;
    SplitFailure failure;
  };
  const std::vector<Case> cases = {
      {"source shrinks",
       [](Hooks& hooks, const fs::path& source) {
         hooks.finished = [source](int index) {
           if (index == 1) {
             fs::resize_file(source, 10);
           }
         };
       },
       SplitFailure::kSourceShrunk},
      {"observer stops it",
       [](Hooks& hooks, const fs::path&) {
         hooks.progress = [](int index, std::int64_t) { return index < 3; };
       },
       SplitFailure::kCancelled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    WriteFile(dir / "a.bin", PatternBytes(30000));
    fs::create_directory(dir / "out");
    Hooks hooks;
    c.arrange(hooks, dir / "a.bin");
    const auto error = Split(dir / "a.bin", dir / "out", 3, hooks, {4096});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->failure, c.failure);
    EXPECT_TRUE(ListFolder(dir / "out").empty());
  }
}

// A process that ends in the middle of a piece (the window's quit command) leaves only whole
// pieces, and a script that lists just those: whether it ends at once or the run first stops.
TEST(SplitRunTest, AbandoningTheRunRemovesOnlyTheHalfWrittenPiece) {
  for (const bool ends_at_once : {true, false}) {
    SCOPED_TRACE(ends_at_once ? "ends at once" : "run stops first");
    TempDir dir;
    const std::string bytes = PatternBytes(30000);
    WriteFile(dir / "a.bin", bytes);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SplitRun run({dir / "a.bin", dir.path(), 3}, {1000});
      Hooks hooks;
      hooks.progress = [&](int index, std::int64_t done) {
        if (index == 2 && done >= 5000) {
          run.AbandonCurrentPart();
          if (ends_at_once) {
            ::_exit(0);
          }
          return false;
        }
        return true;
      };
      if (run.Prepare()) {
        ::_exit(2);
      }
      const auto error = run.Execute(hooks);
      ::_exit(error && error->failure == SplitFailure::kCancelled ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ListFolder(dir.path()),
              (std::vector<std::string>{"a.bin", "a.bin.bat", "a.bin[01].bun"}));
    EXPECT_EQ(ReadFile(PartPath(dir.path(), "a.bin", 1)), bytes.substr(0, 10000));
    EXPECT_EQ(ReadFile(ScriptPath(dir.path(), "a.bin")),
              "IF EXIST \"a.bin\" GOTO ERROR\r\nCOPY /B \"a.bin[01].bun\" \"a.bin\"\r\n");
  }
}

}  // namespace
}  // namespace orindel
