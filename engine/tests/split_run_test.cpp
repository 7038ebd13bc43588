#include "engine/split_run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/path_text.h"
#include "base/sha256.h"
#include "base/windows_names.h"
#include "engine/checksum_file.h"
#include "engine/errors.h"
#include "engine/join_run.h"
#include "engine/temporary_file.h"
#include "test_support/child_process.h"
#include "test_support/test_support.h"

namespace orindel {
namespace {

namespace fs = std::filesystem;
using testing::CanMakeLinks;
using testing::IsLink;
using testing::ListFolder;
using testing::MakeLink;
using testing::OutputFolder;
using testing::PatternBytes;
using testing::ReadFile;
using testing::ScratchMount;
using testing::TempDir;
using testing::WriteFile;

// An observer whose calls a test can hook.
struct Hooks : SplitObserver {
  std::function<bool(int)> removing = [](int) { return true; };
  std::function<void(int)> started = [](int) {};
  std::function<bool(int, std::int64_t)> progress = [](int, std::int64_t) { return true; };
  std::function<void(int)> finished = [](int) {};
  std::function<void(int)> saving = [](int) {};
  bool RemovingEarlierFile(int index, int) override { return removing(index); }
  bool PartStarted(int index, int) override {
    started(index);
    return true;
  }
  bool PartProgress(int index, std::int64_t done, std::int64_t) override {
    return progress(index, done);
  }
  void PartFinished(int index) override { finished(index); }
  bool SavingToDisk(int index, int) override {
    saving(index);
    return true;
  }
};

std::optional<SplitError> Split(const fs::path& source, const fs::path& folder, int count,
                                SplitObserver& observer, CopyOptions copy = {}) {
  SplitRun run({source, folder, count}, copy);
  if (auto prepared = run.Prepare(); !prepared.ok()) {
    return prepared.error();
  }
  if (auto done = run.Execute(observer); !done.ok()) {
    return done.error();
  }
  return std::nullopt;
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
#ifdef _WIN32
    // Byte by byte, every call is a round trip to Wine's server: the long rows would hold it for
    // half a minute and slow every test beside this one. The larger steps split them here.
    if (GetParam() == 1 && row.length > 4096) {
      continue;
    }
#endif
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
              JoinScriptBytes("data.bin", row.count).value());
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
    const auto folder = Folder::Open(dir.path());
    ASSERT_TRUE(folder.ok());
    const auto made = CreateNewFile(folder.value(), "big.img");
    ASSERT_TRUE(made.ok());
    const FileHandle& file = made.value();
    ASSERT_TRUE(AllowHoles(file.get()).ok());
    ASSERT_TRUE(SetLength(file.get(), kLength).ok());
    for (const auto& [offset, text] : marks) {
      ASSERT_TRUE(WriteAllAt(file.get(), text, offset).ok());
    }
    const auto data = NextData(file.get(), 0, kLength);
    ASSERT_TRUE(data.ok());
    if (data->end == kLength) {
      // Every piece and the joined file would be written out in full, 8 GiB in all.
      GTEST_SKIP() << "this file system does not tell where a file's holes are";
    }
  }
  ASSERT_EQ(Split(source, dir.path(), 3), std::nullopt);

  for (int index = 1; index <= 3; ++index) {
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(PartPath(dir.path(), "big.img", index))),
              PartSize(kLength, 3, index));
  }
  // Join them back and compare the marked bytes at their places in the rebuilt file.
  fs::create_directory(dir / "joined");
  const auto joined = JoinPieces(ScriptPath(dir.path(), "big.img"), dir / "joined");
  ASSERT_TRUE(joined.ok()) << joined.error().error.message();
  EXPECT_EQ(joined->length, kLength);
  const auto rebuilt = OpenForReading(dir / "joined" / "big.img");
  ASSERT_TRUE(rebuilt.ok());
  for (const auto& [offset, text] : marks) {
    std::string read(text.size(), '\0');
    const auto got = ReadAt(rebuilt->get(), read, offset);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(read.substr(0, got.value()), text);
  }
}

// Over an earlier split of as many pieces as there can be, the last of them ([99]) goes too.
TEST(SplitRunTest, ASecondSplitIntoFewerPiecesLeavesOnlyTheNewOnes) {
  for (const auto& [first, second] : {std::pair{5, 3}, std::pair{kMaxPartCount, 2}}) {
    SCOPED_TRACE(std::to_string(first) + " pieces, then " + std::to_string(second));
    TempDir dir;
    WriteFile(dir / "a.bin", PatternBytes(1000));
    ASSERT_EQ(Split(dir / "a.bin", dir.path(), first), std::nullopt);
    ASSERT_EQ(Split(dir / "a.bin", dir.path(), second), std::nullopt);
    auto expected = ExpectedFiles("a.bin", second);
    expected.push_back("a.bin");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListFolder(dir.path()), expected);
    EXPECT_EQ(ReadFile(ScriptPath(dir.path(), "a.bin")), JoinScriptBytes("a.bin", second).value());
  }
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

TEST(SplitRunTest, WritesNewPiecesInsteadOfFollowingLinksLeftAtTheirPaths) {
  if (!CanMakeLinks()) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  TempDir dir;
  WriteFile(dir / "a.bin", PatternBytes(10));
  WriteFile(dir / "precious", "keep");
  fs::create_directory(dir / "out");
  MakeLink(dir / "precious", PartPath(dir / "out", "a.bin", 1));
  MakeLink(dir / "precious", PartPath(dir / "out", "a.bin", 2));
  MakeLink(dir / "nowhere", PartPath(dir / "out", "a.bin", 3));
  ASSERT_EQ(Split(dir / "a.bin", dir / "out", 3), std::nullopt);
  EXPECT_EQ(ReadFile(dir / "precious"), "keep");
  for (int index = 1; index <= 3; ++index) {
    const fs::path piece = PartPath(dir / "out", "a.bin", index);
    EXPECT_FALSE(IsLink(piece));
    EXPECT_TRUE(fs::is_regular_file(piece));
  }
  EXPECT_EQ(ReadFile(PartPath(dir / "out", "a.bin", 3)), PatternBytes(10).substr(6));
}

TEST(SplitRunTest, SaveFolderWithOrWithoutTrailingSeparatorGivesTheSamePaths) {
  EXPECT_EQ(PartPath("/save/", "a.bin", 1), PartPath("/save", "a.bin", 1));
  EXPECT_EQ(PartPath("/save", "a.bin", 1), fs::path("/save/a.bin[01].bun"));
  EXPECT_EQ(ScriptPath("/save/", "a.bin"), fs::path("/save/a.bin.bat"));
}

enum class Systems { kBoth, kLinux, kWindows };

#ifdef _WIN32
constexpr Systems kThisSystem = Systems::kWindows;
#else
constexpr Systems kThisSystem = Systems::kLinux;
#endif

struct RefusalCase {
  std::string label;
  std::string source;  // relative to the test's folder
  std::string folder;
  SplitFailure failure;
  ScriptNameProblem name_problem = ScriptNameProblem::kNone;
  std::error_code error = {};  // checked when set
  // Names Windows cannot hold can only come from Linux; some sources exist on one system only.
  Systems systems = Systems::kBoth;
};

// Every refusal comes before anything in the save folder is touched: its stale piece and script
// (a file of the user's, not a join script) are still there, unchanged.
TEST(SplitRunTest, RefusesBeforeTouchingTheSaveFolder) {
  const std::vector<RefusalCase> cases = {
      {"missing source", "missing.bin", "out", SplitFailure::kSourceUnreadable},
      {"source is a folder", "folder", "out", SplitFailure::kSourceUnreadable},
      {"missing folder", "a.bin", "nowhere", SplitFailure::kFolderMissing},
      {"folder is a file", "a.bin", "a.bin", SplitFailure::kFolderMissing, ScriptNameProblem::kNone,
       std::make_error_code(std::errc::not_a_directory)},
      {"size the kernel does not know", "/proc/self/status", "out", SplitFailure::kSourceUnreadable,
       ScriptNameProblem::kNone, EngineErrc::kSizeUnknown, Systems::kLinux},
      {"a device", R"(\\.\NUL)", "out", SplitFailure::kSourceUnreadable, ScriptNameProblem::kNone,
       EngineErrc::kNotARegularFile, Systems::kWindows},
      {"forbidden character",
       "a|b.bin",
       "out",
       SplitFailure::kUnsafeName,
       ScriptNameProblem::kForbiddenCharacter,
       {},
       Systems::kLinux},
      {"control character",
       "a\tb.bin",
       "out",
       SplitFailure::kUnsafeName,
       ScriptNameProblem::kForbiddenCharacter,
       {},
       Systems::kLinux},
      {"outside the code page", "¥100.bin", "out", SplitFailure::kUnsafeName,
       ScriptNameProblem::kNotInCodePage},
      {"device name",
       "aux.txt",
       "out",
       SplitFailure::kUnsafeName,
       ScriptNameProblem::kDeviceName,
       {},
       Systems::kLinux},
      {"device name in another case, two extensions",
       "Nul.tar.gz",
       "out",
       SplitFailure::kUnsafeName,
       ScriptNameProblem::kDeviceName,
       {},
       Systems::kLinux},
      {"trailing dot", "report.", "out", SplitFailure::kUnsafeName,
       ScriptNameProblem::kTrailingDotOrSpace},
      {"trailing space", "report ", "out", SplitFailure::kUnsafeName,
       ScriptNameProblem::kTrailingDotOrSpace},
      {"the user's script of that name", "a.bin", "out", SplitFailure::kFileInTheWay,
       ScriptNameProblem::kNone, EngineErrc::kNotOurs},
  };
  for (const auto& c : cases) {
    if (c.systems != Systems::kBoth && c.systems != kThisSystem) {
      continue;
    }
    SCOPED_TRACE(c.label);
    TempDir dir;
    for (const auto& other : cases) {
      if (other.systems != Systems::kWindows && other.source.find('/') == std::string::npos &&
          other.source != "folder" && other.source != "missing.bin" &&
          (other.systems == Systems::kBoth || other.systems == kThisSystem)) {
        WriteFile(dir / other.source, PatternBytes(100));
      }
    }
    fs::create_directory(dir / "folder");
    fs::create_directory(dir / "out");
    // A device's own name ("NUL") names the device in every folder on Windows, so its stale files
    // stand under a name that can be a file.
    std::string bare = Utf8FileName(PathFromUtf8(c.source));
    if (IsWindowsDeviceName(bare)) {
      bare = "a.bin";
    }
    const fs::path stale = PartPath(dir / "out", bare, 1);
    const fs::path script = ScriptPath(dir / "out", bare);
    WriteFile(stale, "old piece");
    WriteFile(script, "old script");
    const auto before = ListFolder(dir.path());

    const auto error = Split(dir / c.source, dir / c.folder, 2);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->failure, c.failure);
    EXPECT_EQ(error->name_problem, c.name_problem);
    if (c.error) {
      EXPECT_TRUE(error->error == c.error.default_error_condition()) << error->error.message();
    }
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

// The room rule at its edges. A source of 10000 bytes in 2 pieces on a disk of 4 KiB blocks
// takes 2 blocks a piece and 1 for the script: 20480 bytes, unless a row says otherwise.
TEST(SplitRunTest, RoomRuleCountsBlocksAndWhatStaleFilesGiveBack) {
  constexpr std::int64_t kBlock = 4096;
  FileFacts stale_piece;
  stale_piece.kind = EntryKind::kFile;
  stale_piece.size = 5000;
  stale_piece.allocated = 2 * kBlock;
  FileFacts linked_piece = stale_piece;
  linked_piece.links = 2;
  FileFacts stale_link = stale_piece;
  stale_link.kind = EntryKind::kLink;
  struct Case {
    std::string label;
    std::int64_t free;
    std::int64_t needed;
    std::int64_t available;
    bool enough;
    std::vector<FileFacts> replaced = {};
    std::int64_t length = 10000;
    std::int64_t allocated = 3 * kBlock;
  };
  const std::vector<Case> cases = {
      {"room that fits exactly", 20480, 20480, 20480, true},
      {"a byte short", 20479, 20480, 20479, false},
      {"a stale piece", 3 * kBlock, 20480, 20480, true, {stale_piece}},
      // Another name keeps the blocks of a piece with two links when this one goes.
      {"a hard-linked stale piece", 3 * kBlock, 20480, 3 * kBlock, false, {linked_piece}},
      {"a link at a stale piece's name", 3 * kBlock, 20480, 3 * kBlock, false, {stale_link}},
      // 4097 bytes a piece, 2 blocks each, though the whole source would fit in 3.
      {"each piece rounded up to whole blocks", 20480, 20480, 20480, true, {}, 8194, 8194},
      // Pieces of a sparse source are sparse: its data, and at most a block more for each piece.
      {"a sparse source with no data",
       3 * kBlock,
       3 * kBlock,
       3 * kBlock,
       true,
       {},
       std::int64_t{1} << 30,
       0},
      {"a sparse source with some data",
       6 * kBlock - 1,
       6 * kBlock,
       6 * kBlock - 1,
       false,
       {},
       std::int64_t{1} << 30,
       3 * kBlock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SplitRoomFacts facts;
    facts.block = kBlock;
    facts.free = c.free;
    facts.length = c.length;
    facts.allocated = c.allocated;
    facts.count = 2;
    facts.script = 150;
    facts.replaced = c.replaced;
    const SplitRoom room = RoomForSplit(facts);
    EXPECT_EQ(room.needed, c.needed);
    EXPECT_EQ(room.available, c.available);
    EXPECT_EQ(room.enough, c.enough);
  }
}

// The same rule for the files themselves: 3 pieces are 3 new files (the draft is made by the
// time the rule is asked, and becomes the script), against what the file system may still make
// once the earlier files go.
TEST(SplitRunTest, RoomRuleCountsFilesWhereTheFileSystemLimitsThem) {
  FileFacts stale_piece;
  stale_piece.kind = EntryKind::kFile;
  FileFacts linked_piece = stale_piece;
  linked_piece.links = 2;
  FileFacts stale_link = stale_piece;
  stale_link.kind = EntryKind::kLink;
  FileFacts folder = stale_piece;
  folder.kind = EntryKind::kFolder;
  struct Case {
    std::string label;
    std::optional<std::int64_t> free_entries;
    std::vector<FileFacts> replaced;
    std::int64_t needed;
    std::int64_t available;
    bool enough;
  };
  const std::vector<Case> cases = {
      {"no limit on files", std::nullopt, {}, 0, 0, true},
      {"files that fit exactly", 3, {}, 3, 3, true},
      {"a file short", 2, {}, 3, 2, false},
      {"none left", 0, {}, 3, 0, false},
      {"a stale piece gives its file back", 2, {stale_piece}, 3, 3, true},
      {"a link gives its entry back", 2, {stale_link}, 3, 3, true},
      {"a hard-linked stale piece keeps its file", 2, {linked_piece}, 3, 2, false},
      {"a folder is never removed", 2, {folder}, 3, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SplitRoomFacts facts;
    facts.block = 4096;
    facts.free = std::int64_t{1} << 30;
    facts.length = 3000;
    facts.allocated = 4096;
    facts.count = 3;
    facts.script = 200;
    facts.free_entries = c.free_entries;
    facts.replaced = c.replaced;
    const SplitRoom room = RoomForSplit(facts);
    EXPECT_TRUE(room.enough);
    EXPECT_EQ(room.entries_needed, c.needed);
    EXPECT_EQ(room.entries_available, c.available);
    EXPECT_EQ(room.enough_entries, c.enough);
  }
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
      std::ofstream filler(mount.path() / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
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

// The split of a.bin in the folder args[0] into 3 pieces, abandoned in the middle of the second:
// the process then ends at once (args[1] "at once") or once the run has stopped. With args[2]
// "checksums", the split writes its checksums too.
ORINDEL_CHILD_MAIN(AbandonedRun) {
  const fs::path dir = PathFromUtf8(args.at(0));
  const bool ends_at_once = args.at(1) == "at once";
  SplitRequest request{dir / "a.bin", dir, 3};
  if (args.size() > 2 && args.at(2) == "checksums") {
    request.checksums = Checksums::kSha256;
  }
  SplitRun run(request, {1000});
  Hooks hooks;
  hooks.progress = [&](int index, std::int64_t done) {
    if (index == 2 && done >= 5000) {
      run.Abandon();
      if (ends_at_once) {
        testing::ExitNow(0);
      }
      return false;
    }
    return true;
  };
  if (!run.Prepare().ok()) {
    return 2;
  }
  const auto done = run.Execute(hooks);
  return !done.ok() && done.error().failure == SplitFailure::kCancelled ? 0 : 3;
}

// A process that ends in the middle of a piece (the window's quit command) leaves only whole
// pieces and no script: whether it ends at once or the run first stops.
// Runs AbandonedRun both ways, `extra` after its arguments, and expects the first piece alone to
// stay beside the source.
void ExpectOnlyTheWholePiecesAfterAbandoning(const std::vector<std::string>& extra) {
  for (const std::string ending : {"at once", "run stops first"}) {
    SCOPED_TRACE(ending);
    TempDir dir;
    const std::string bytes = PatternBytes(30000);
    WriteFile(dir / "a.bin", bytes);
    std::vector<std::string> args = {Utf8FromPath(dir.path()), ending};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto child = testing::RunChild("AbandonedRun", args);
    ASSERT_TRUE(child.started);
    ASSERT_FALSE(child.killed);
    ASSERT_EQ(child.exit_status, 0);
    EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"a.bin", "a.bin[01].bun"}));
    EXPECT_EQ(ReadFile(PartPath(dir.path(), "a.bin", 1)), bytes.substr(0, 10000));
  }
}

TEST(SplitRunTest, AbandoningTheRunKeepsOnlyTheWholePieces) {
  ExpectOnlyTheWholePiecesAfterAbandoning({});
}

// A process killed outright stops where it is: its pieces so far and the draft of the script
// stay, but no NAME.bat that would rebuild a file cut short. The next split of the name takes the
// draft over.
ORINDEL_CHILD_MAIN(KilledRun) {
  const fs::path dir = PathFromUtf8(args.at(0));
  Hooks hooks;
  hooks.started = [](int index) {
    if (index == 2) {
      testing::KillSelf();
    }
  };
  Split(dir / "a.bin", dir / "out", 3, hooks);
  return 0;
}

TEST(SplitRunTest, AKilledRunLeavesNoScriptAndTheNextRunTakesOver) {
  TempDir dir;
  const std::string bytes = PatternBytes(30000);
  WriteFile(dir / "a.bin", bytes);
  fs::create_directory(dir / "out");
  const auto child = testing::RunChild("KilledRun", {Utf8FromPath(dir.path())});
  ASSERT_TRUE(child.started);
  ASSERT_TRUE(child.killed);
  EXPECT_EQ(ListFolder(dir / "out"), (std::vector<std::string>{"a.bin.bat.tmp", "a.bin[01].bun"}));

  ASSERT_EQ(Split(dir / "a.bin", dir / "out", 2), std::nullopt);
  EXPECT_EQ(ListFolder(dir / "out"), ExpectedFiles("a.bin", 2));
  fs::create_directory(dir / "joined");
  const auto joined = JoinPieces(ScriptPath(dir / "out", "a.bin"), dir / "joined");
  ASSERT_TRUE(joined.ok());
  EXPECT_TRUE(ReadFile(dir / "joined" / "a.bin") == bytes);
}

// "Done" means on the disk: once every piece is whole, each is waited for in turn, and the script
// that lists them appears only after the last. A run asked to leave them to the cache waits for
// none.
TEST(SplitRunTest, ThePiecesReachTheDiskBeforeTheScriptIsPublished) {
  for (const Durability durability : {Durability::kOnDisk, Durability::kInCache}) {
    SCOPED_TRACE(durability == Durability::kOnDisk ? "on the disk" : "in the cache");
    TempDir dir;
    WriteFile(dir / "a.bin", PatternBytes(30000));
    fs::create_directory(dir / "out");
    Hooks hooks;
    std::vector<int> saved;
    hooks.saving = [&](int index) {
      EXPECT_FALSE(fs::exists(ScriptPath(dir / "out", "a.bin"))) << index;
      saved.push_back(index);
    };
    SplitRequest request{dir / "a.bin", dir / "out", 3};
    request.durability = durability;
    SplitRun run(request);
    ASSERT_TRUE(run.Prepare().ok());
    ASSERT_TRUE(run.Execute(hooks).ok());
    const std::vector<int> waited_for =
        durability == Durability::kOnDisk ? std::vector<int>{1, 2, 3} : std::vector<int>{};
    EXPECT_EQ(saved, waited_for);
    EXPECT_EQ(ListFolder(dir / "out"), ExpectedFiles("a.bin", 3));
  }
}

// The count for a largest piece is chosen from the one measure the run takes, and a source that
// grows after it fails the run instead of giving pieces over the limit.
TEST(SplitRunTest, TheCountForALargestPieceComesFromTheLengthItSplits) {
  TempDir dir;
  fs::create_directory(dir / "out");
  WriteFile(dir / "a.bin", PatternBytes(2500));
  SplitRequest request{dir / "a.bin", dir / "out"};
  request.max_piece_size = 1000;
  {
    SplitRun run(request);
    ASSERT_TRUE(run.Prepare().ok());
    EXPECT_EQ(run.count(), 3);
    Hooks hooks;
    ASSERT_TRUE(run.Execute(hooks).ok());
    EXPECT_EQ(fs::file_size(PartPath(dir / "out", "a.bin", 3)), 834u);
  }
  {
    SplitRun run(request);
    ASSERT_TRUE(run.Prepare().ok());
    std::ofstream(dir / "a.bin", std::ios::binary | std::ios::app) << std::string(1000, 'x');
    Hooks hooks;
    const auto done = run.Execute(hooks);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error().failure, SplitFailure::kSourceChanged);
    EXPECT_TRUE(done.error().earlier_split_removed);
    EXPECT_TRUE(ListFolder(dir / "out").empty());
  }
  // 99 pieces of 10000 bytes are 101 bytes, the last 102: no count gives 10.
  WriteFile(dir / "b.bin", PatternBytes(10000));
  request.source = dir / "b.bin";
  request.max_piece_size = 10;
  SplitRun run(request);
  const auto refused = run.Prepare();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().failure, SplitFailure::kNoCountFits);
  EXPECT_EQ(refused.error().needed, 102);
  EXPECT_EQ(refused.error().available, 10);
}

// What a hostile user can arrange around a split: a save folder holding an earlier split, a
// source, and whatever a case puts in their way before or while the run goes.
struct Scene {
  TempDir dir;
  fs::path folder = dir / "out";  // the save folder the run is given
  fs::path look_in = folder;      // where its files are looked at afterwards
  std::string bare = "t.bin";
  std::string bytes = PatternBytes(30000);
  fs::path source = dir / "src" / bare;
  int count = 3;
  Hooks hooks;
  std::optional<ScratchMount> mount;
  std::unique_ptr<SplitRun> rival;  // a second run a case starts
  std::optional<SplitError> rival_error;
  bool source_changed = false;              // by the case itself, on purpose
  std::vector<std::function<void()>> undo;  // what a case must put back before the folder goes

  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene() {
    for (const auto& step : undo) {
      step();
    }
  }

  void WriteSource() {
    fs::create_directories(source.parent_path());
    WriteFile(source, bytes);
  }
  // The split an earlier run left in the save folder, of the same source.
  void EarlierSplit(int pieces) { ASSERT_EQ(Split(source, folder, pieces), std::nullopt); }
  std::string Script() const { return JoinScriptFileName(bare); }
};

struct HostileCase {
  const char* label;
  // Sets the scene up; false when it cannot be set up here (no right to mount).
  std::function<bool(Scene&)> arrange;
  std::optional<SplitFailure> failure;                          // nothing: the split succeeds
  std::function<std::vector<std::string>(const Scene&)> files;  // in look_in afterwards
  std::function<void(const Scene&, const std::optional<SplitError>&)> also =
      [](const Scene&, const std::optional<SplitError>&) {};
  testing::Systems systems = testing::Systems::kBoth;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
  *out << c.label;
}

class HostileSplitTest : public ::testing::TestWithParam<HostileCase> {};

// Every row: the outcome, the exact files left, the source as it was, and a script there (if any
// is a join script) that rebuilds the source byte for byte.
TEST_P(HostileSplitTest, EndsInTheRightResultOrLeavesTheFolderAsItWas) {
  const HostileCase& c = GetParam();
  Scene scene;
  fs::create_directory(scene.folder);
  scene.WriteSource();
  if (!c.arrange(scene)) {
    GTEST_SKIP() << "this system cannot make the scene (a mount or a link)";
  }
  const std::string source_before = ReadFile(scene.source);

  const auto error = Split(scene.source, scene.folder, scene.count, scene.hooks, {4096});

  if (c.failure) {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->failure, *c.failure);
  } else {
    EXPECT_EQ(error, std::nullopt)
        << static_cast<int>(error->failure) << " " << error->error.message();
  }
  EXPECT_EQ(ListFolder(scene.look_in), c.files(scene));
  if (!scene.source_changed) {
    EXPECT_TRUE(ReadFile(scene.source) == source_before) << "the source changed";
  }
  const fs::path script = scene.look_in / scene.Script();
  if (fs::exists(script) && IsJoinScriptOf(ReadFile(script), scene.bare)) {
    fs::create_directory(scene.dir / "rebuilt");
    const auto joined = JoinPieces(script, scene.dir / "rebuilt");
    ASSERT_TRUE(joined.ok()) << joined.error().path;
    EXPECT_TRUE(ReadFile(joined->target) == scene.bytes) << "the script rebuilds another file";
  }
  c.also(scene, error);
}

std::function<std::vector<std::string>(const Scene&)> SplitOf(int count) {
  return [count](const Scene& s) { return ExpectedFiles(s.bare, count); };
}

std::function<std::vector<std::string>(const Scene&)> Only(std::vector<std::string> names) {
  return [names](const Scene&) { return names; };
}

// The files of a split of `count` and `extra` besides.
std::function<std::vector<std::string>(const Scene&)> SplitOfAnd(int count, std::string extra) {
  return [count, extra](const Scene& s) {
    std::vector<std::string> names = ExpectedFiles(s.bare, count);
    names.push_back(extra);
    std::sort(names.begin(), names.end());
    return names;
  };
}

// Checks the failure's own error code.
std::function<void(const Scene&, const std::optional<SplitError>&)> Because(std::error_code code) {
  return [code](const Scene&, const std::optional<SplitError>& error) {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->error, code) << error->error.message();
  };
}

// Changes the source while piece 2 is cut: `change` is given its path. Its time of change is set
// an hour back first, so that a change within the clock's tick still shows.
void ChangeSourceDuringTheRun(Scene& s, std::function<void(const fs::path&)> change) {
  fs::last_write_time(s.source, fs::last_write_time(s.source) - std::chrono::hours(1));
  s.source_changed = true;
  s.hooks.started = [&s, change](int index) {
    if (index == 2) {
      change(s.source);
    }
  };
}

// The rows of the table: each a scene, the outcome and what stays.
std::vector<HostileCase> HostileSplitRows() {
  return testing::RowsHere<HostileCase>(
      {HostileCase{"folder renamed and replaced by a link during the run",
                   [](Scene& s) {
                     if (!CanMakeLinks()) {
                       return false;
                     }
                     s.EarlierSplit(5);
                     fs::create_directory(s.dir / "elsewhere");
                     WriteFile(s.dir / "elsewhere" / "t.bin[02].bun", "theirs");
                     s.look_in = s.dir / "out.old";
                     s.hooks.started = [&s](int index) {
                       if (index == 2) {
                         std::error_code held;
                         fs::rename(s.folder, s.look_in, held);
                         if (held) {
                           // Windows keeps a folder that a run holds from being renamed.
                           EXPECT_EQ(kThisSystem, Systems::kWindows) << held.message();
                           s.look_in = s.folder;
                           return;
                         }
                         MakeLink(s.dir / "elsewhere", s.folder,
                                  /*folder=*/true);
                       }
                     };
                     return true;
                   },
                   std::nullopt, SplitOf(3),
                   [](const Scene& s, const auto&) {
                     EXPECT_EQ(ListFolder(s.dir / "elsewhere"),
                               std::vector<std::string>{"t.bin[02].bun"});
                     EXPECT_EQ(ReadFile(s.dir / "elsewhere" / "t.bin[02].bun"), "theirs");
                   }},
       HostileCase{"a second run of the name into the folder during the run",
                   [](Scene& s) {
                     s.EarlierSplit(2);
                     s.hooks.started = [&s](int index) {
                       if (index == 2) {
                         s.rival = std::make_unique<SplitRun>(SplitRequest{s.source, s.folder, 5});
                         if (auto prepared = s.rival->Prepare(); !prepared.ok()) {
                           s.rival_error = prepared.error();
                         }
                       }
                     };
                     return true;
                   },
                   std::nullopt, SplitOf(3),
                   [](const Scene& s, const auto&) {
                     ASSERT_TRUE(s.rival_error);
                     EXPECT_EQ(s.rival_error->failure, SplitFailure::kSplitUnderWay);
                   }},
       HostileCase{"source that is a link to a piece of the earlier split",
                   [](Scene& s) {
                     if (!CanMakeLinks()) {
                       return false;
                     }
                     s.EarlierSplit(2);
                     fs::rename(s.source, s.dir / "moved");
                     MakeLink(s.folder / "t.bin[01].bun", s.source);
                     return true;
                   },
                   SplitFailure::kSourceIsOutput, SplitOf(2)},
       HostileCase{"the user's own script of the name",
                   [](Scene& s) {
                     WriteFile(s.folder / s.Script(), "@ECHO OFF\r\nECHO mine\r\n");
                     return true;
                   },
                   SplitFailure::kFileInTheWay, Only({"t.bin.bat"}),
                   [](const Scene& s, const auto&) {
                     EXPECT_EQ(ReadFile(s.folder / s.Script()), "@ECHO OFF\r\nECHO mine\r\n");
                   }},
       HostileCase{"a link at the script's name",
                   [](Scene& s) {
                     if (!CanMakeLinks()) {
                       return false;
                     }
                     WriteFile(s.dir / "precious", "keep");
                     MakeLink(s.dir / "precious", s.folder / s.Script());
                     return true;
                   },
                   SplitFailure::kFileInTheWay, Only({"t.bin.bat"}),
                   [](const Scene& s, const auto&) {
                     EXPECT_TRUE(IsLink(s.folder / s.Script()));
                     EXPECT_EQ(ReadFile(s.dir / "precious"), "keep");
                   }},
       HostileCase{"a file of the user's at the script's temporary name",
                   [](Scene& s) {
                     WriteFile(s.folder / "t.bin.bat.tmp", "notes");
                     return true;
                   },
                   SplitFailure::kFileInTheWay, Only({"t.bin.bat.tmp"}),
                   [](const Scene& s, const auto&) {
                     EXPECT_EQ(ReadFile(s.folder / "t.bin.bat.tmp"), "notes");
                   }},
       // Made anew, not written into: the script is this user's, with a new file's permissions.
       HostileCase{"the draft a killed run left",
                   [](Scene& s) {
                     s.EarlierSplit(4);
                     WriteFile(s.folder / "t.bin.bat.tmp",
                               JoinScriptBytes(s.bare, 7)->substr(0, 90));
                     fs::permissions(s.folder / "t.bin.bat.tmp", fs::perms::all);
                     return true;
                   },
                   std::nullopt, SplitOf(3),
                   [](const Scene& s, const auto&) {
                     const auto facts = PathFacts(s.folder / s.Script());
                     ASSERT_TRUE(facts);
                     EXPECT_TRUE(facts->owned_by_me);
                     EXPECT_EQ(facts->permissions, NewFilePermissions());
                   }},
       // In a shared folder anyone may put a file at the draft's name; the run that took it over
       // would publish a script its maker can change, or hold a lock for as long as they like.
       HostileCase{"another user's file at the script's temporary name",
                   [](Scene& s) {
                     s.EarlierSplit(2);
                     WriteFile(s.folder / "t.bin.bat.tmp", "");
                     fs::permissions(s.folder, fs::perms::all | fs::perms::sticky_bit);
                     return testing::GiveToNobody(s.folder / "t.bin.bat.tmp");
                   },
                   SplitFailure::kFileInTheWay, SplitOfAnd(2, "t.bin.bat.tmp"),
                   Because(EngineErrc::kOtherOwner),
                   // Windows' owners are accounts that Wine does not keep.
                   testing::Systems::kLinux},
       // Through a hard link the draft written in place would be a file anywhere on the disk.
       HostileCase{"a hard link at the script's temporary name to a file elsewhere",
                   [](Scene& s) {
                     s.EarlierSplit(2);
                     WriteFile(s.dir / "elsewhere", "");
                     std::error_code made;
                     fs::create_hard_link(s.dir / "elsewhere", s.folder / "t.bin.bat.tmp", made);
                     return !made;
                   },
                   SplitFailure::kFileInTheWay, SplitOfAnd(2, "t.bin.bat.tmp"),
                   [](const Scene& s, const std::optional<SplitError>& error) {
                     ASSERT_TRUE(error);
                     EXPECT_EQ(error->error, EngineErrc::kOtherNames);
                     EXPECT_EQ(ReadFile(s.dir / "elsewhere"), "");
                   }},
       // Each of these was found only once the earlier split was gone; now before it is touched.
       HostileCase{"an earlier piece that cannot be removed",
                   [](Scene& s) {
                     s.EarlierSplit(4);
                     const fs::path kept = s.folder / "t.bin[02].bun";
                     s.undo.push_back([kept] { testing::SetUnremovable(kept, false); });
                     return testing::SetUnremovable(kept, true);
                   },
                   SplitFailure::kCannotRemove, SplitOf(4),
                   [](const Scene& s, const std::optional<SplitError>& error) {
                     ASSERT_TRUE(error);
                     EXPECT_EQ(error->path, s.folder / "t.bin[02].bun");
                   }},
       HostileCase{"a folder where a piece goes",
                   [](Scene& s) {
                     s.EarlierSplit(2);
                     fs::create_directory(s.folder / "t.bin[03].bun");
                     return true;
                   },
                   SplitFailure::kFileInTheWay, SplitOfAnd(2, "t.bin[03].bun"),
                   Because(std::make_error_code(std::errc::is_a_directory))},
       // The root, the earlier script and its 2 pieces take 4 of 7 files, and the draft one more: 6
       // new pieces need 6 once the 3 earlier files are gone, and only 5 are left then.
       HostileCase{"a file system out of files",
                   [](Scene& s) {
                     s.mount.emplace(1 << 20, false, 7);
                     if (!s.mount->mounted()) {
                       return false;
                     }
                     s.folder = s.look_in = s.mount->path();
                     s.EarlierSplit(2);
                     s.count = 6;
                     return true;
                   },
                   SplitFailure::kOutOfEntries, SplitOf(2)},
       // Bytes of a file held open come back only when it is closed: the room rule cannot know, and
       // the message tells that the earlier split is gone.
       HostileCase{"earlier pieces held open by a reader on a disk that fills",
                   [](Scene& s) {
                     s.mount.emplace(1 << 20);
                     if (!s.mount->mounted()) {
                       return false;
                     }
                     s.folder = s.look_in = s.mount->path();
                     s.bytes = PatternBytes(600 << 10);
                     s.WriteSource();
                     s.EarlierSplit(2);
                     auto readers = std::make_shared<std::vector<std::ifstream>>();
                     for (int index = 1; index <= 2; ++index) {
                       readers->emplace_back(PartPath(s.folder, s.bare, index));
                     }
                     s.hooks.finished = [readers](int) {};
                     return true;
                   },
                   SplitFailure::kWriteFailed, Only({}),
                   [](const Scene&, const std::optional<SplitError>& error) {
                     ASSERT_TRUE(error);
                     EXPECT_TRUE(error->earlier_split_removed);
                     EXPECT_TRUE(error->earlier_left.empty());
                   }},
       HostileCase{"bytes added to the source during the run",
                   [](Scene& s) {
                     ChangeSourceDuringTheRun(s, [](const fs::path& source) {
                       std::ofstream(source, std::ios::binary | std::ios::app) << "more";
                     });
                     return true;
                   },
                   SplitFailure::kSourceChanged, Only({})},
       HostileCase{"the source changed in place during the run",
                   [](Scene& s) {
                     ChangeSourceDuringTheRun(s, [](const fs::path& source) {
                       std::fstream(source, std::ios::binary | std::ios::in | std::ios::out)
                           << "edit";
                     });
                     return true;
                   },
                   SplitFailure::kSourceChanged, Only({})},
       HostileCase{"the source replaced by another file during the run",
                   [](Scene& s) {
                     s.EarlierSplit(2);
                     ChangeSourceDuringTheRun(s, [&s](const fs::path& source) {
                       fs::rename(source, s.dir / "old source");
                       WriteFile(source, s.bytes);
                     });
                     return true;
                   },
                   SplitFailure::kSourceChanged, Only({}),
                   [](const Scene&, const std::optional<SplitError>& error) {
                     ASSERT_TRUE(error);
                     EXPECT_TRUE(error->earlier_split_removed);
                   }},
       // Each of 99 small pieces takes a whole block: the bytes alone would fit.
       HostileCase{"pieces that fit byte for byte but not block for block",
                   [](Scene& s) {
                     s.mount.emplace(256 << 10);
                     if (!s.mount->mounted()) {
                       return false;
                     }
                     s.folder = s.look_in = s.mount->path();
                     s.bytes = PatternBytes(99 * 100);
                     s.WriteSource();
                     s.EarlierSplit(2);
                     s.count = 99;
                     return true;
                   },
                   SplitFailure::kNotEnoughSpace, SplitOf(2)},
       // 248 bytes: the pieces' names would be 256, one more than the file system takes.
       HostileCase{"a name too long for the pieces",
                   [](Scene& s) {
                     s.bare = std::string(244, 'n') + ".bin";
                     s.source = s.dir / "src" / s.bare;
                     s.WriteSource();
                     WriteFile(s.folder / s.Script(), "@ECHO OFF\r\n");
                     return true;
                   },
                   SplitFailure::kNameTooLong,
                   [](const Scene& s) { return std::vector<std::string>{s.Script()}; },
                   [](const Scene& s, const auto&) {
                     EXPECT_EQ(ReadFile(s.folder / s.Script()), "@ECHO OFF\r\n");
                   }},
       // The script goes first: what stays is pieces, never a script that lacks some.
       HostileCase{"stopped while the earlier split is removed",
                   [](Scene& s) {
                     s.EarlierSplit(5);
                     s.hooks.removing = [](int index) { return index < 3; };
                     return true;
                   },
                   SplitFailure::kCancelled,
                   Only({"t.bin[02].bun", "t.bin[03].bun", "t.bin[04].bun", "t.bin[05].bun"}),
                   [](const Scene&, const std::optional<SplitError>& error) {
                     ASSERT_TRUE(error);
                     EXPECT_TRUE(error->earlier_split_removed);
                     EXPECT_FALSE(error->wrote_files);
                   }}});
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileSplitTest, ::testing::ValuesIn(HostileSplitRows()),
                         [](const auto& row) {
                           std::string name;
                           for (const char c : std::string(row.param.label)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// --- Checksums ---------------------------------------------------------------------------------

std::optional<SplitError> SplitWithChecksums(const fs::path& source, const fs::path& folder,
                                             int count, SplitObserver& observer,
                                             CopyOptions copy = {}) {
  SplitRequest request{source, folder, count};
  request.checksums = Checksums::kSha256;
  SplitRun run(request, copy);
  if (auto prepared = run.Prepare(); !prepared.ok()) {
    return prepared.error();
  }
  if (auto done = run.Execute(observer); !done.ok()) {
    return done.error();
  }
  return std::nullopt;
}

std::optional<SplitError> SplitWithChecksums(const fs::path& source, const fs::path& folder,
                                             int count) {
  Hooks hooks;
  return SplitWithChecksums(source, folder, count, hooks);
}

Sha256Digest DigestOf(std::string_view bytes) {
  return testing::Sha256Of(bytes);
}

// The files of a split with its checksums.
std::vector<std::string> ExpectedFilesWithChecksums(const std::string& bare, int count) {
  std::vector<std::string> names = ExpectedFiles(bare, count);
  names.push_back(ChecksumFileName(bare));
  std::sort(names.begin(), names.end());
  return names;
}

// A source of `length` bytes that holds `data` at the offsets given, and holes elsewhere where
// the file system keeps them.
void WriteSparse(const fs::path& path, std::int64_t length,
                 const std::vector<std::pair<std::int64_t, std::size_t>>& data) {
  const auto folder = Folder::Open(path.parent_path());
  ASSERT_TRUE(folder.ok());
  const auto made = CreateNewFile(folder.value(), Utf8FileName(path));
  ASSERT_TRUE(made.ok());
  const FileHandle& file = made.value();
  ASSERT_TRUE(AllowHoles(file.get()).ok());
  ASSERT_TRUE(SetLength(file.get(), length).ok());
  for (const auto& [offset, size] : data) {
    ASSERT_TRUE(WriteAllAt(file.get(), PatternBytes(size, 7), offset).ok());
  }
}

// Every row: the checksum file holds the digests of the pieces as they are on the disk and of
// the source, and sha256sum -c takes it; the pieces and the script are those of a split without
// checksums, to the byte, and nothing else is written.
TEST(SplitChecksumsTest, ChecksumsOfThePiecesAsWrittenAndNothingElseChanges) {
  struct Case {
    std::string label;
    std::function<void(const fs::path& source)> make;
    int count;
    std::size_t chunk = kDefaultChunkSize;
  };
  constexpr std::int64_t kMiB = std::int64_t{1} << 20;
  const std::vector<Case> cases = {
      {"a file in 7 pieces",
       [](const fs::path& source) { WriteFile(source, PatternBytes(100003)); }, 7},
      {"in small chunks", [](const fs::path& source) { WriteFile(source, PatternBytes(100003)); },
       3, 4096},
      {"an empty file", [](const fs::path& source) { WriteFile(source, ""); }, 2},
      {"a byte a piece", [](const fs::path& source) { WriteFile(source, PatternBytes(99)); }, 99},
      // Pieces that start in a hole, have one in the middle, and end in one.
      {"a sparse file",
       [](const fs::path& source) {
         WriteSparse(source, 6 * kMiB, {{kMiB + 3, 100000}, {3 * kMiB, 5000}});
       },
       3},
  };
  const std::string bare = "my 100% & file.bin";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    c.make(dir / bare);
    fs::create_directory(dir / "plain");
    fs::create_directory(dir / "checked");
    Hooks hooks;
    ASSERT_EQ(Split(dir / bare, dir / "plain", c.count, hooks, {c.chunk}), std::nullopt);
    ASSERT_EQ(SplitWithChecksums(dir / bare, dir / "checked", c.count, hooks, {c.chunk}),
              std::nullopt);

    EXPECT_EQ(ListFolder(dir / "checked"), ExpectedFilesWithChecksums(bare, c.count));
    for (const std::string& name : ListFolder(dir / "plain")) {
      EXPECT_TRUE(ReadFile(dir / "plain" / name) == ReadFile(dir / "checked" / name)) << name;
    }
    ChecksumList expected{bare, DigestOf(ReadFile(dir / bare)), {}};
    for (int index = 1; index <= c.count; ++index) {
      expected.pieces.push_back(
          {PartFileName(bare, index), DigestOf(ReadFile(PartPath(dir / "checked", bare, index)))});
    }
    EXPECT_EQ(ReadFile(ChecksumPath(dir / "checked", bare)), ChecksumFileBytes(expected));
#ifndef _WIN32
    // sha256sum's own reading of it, every line checked and none it cannot read.
    const std::string command = "cd '" + (dir / "checked").string() +
                                "' && sha256sum --check --strict --quiet '" +
                                ChecksumFileName(bare) + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
#endif
  }
}

// Checksums an earlier split left would call the new pieces damaged: they go with the rest of
// it, whether the new split writes its own or not.
TEST(SplitChecksumsTest, AnEarlierSplitsChecksumsGoWithIt) {
  for (const int second : {3, 5}) {
    SCOPED_TRACE(second);
    TempDir dir;
    const std::string bytes = PatternBytes(30000);
    WriteFile(dir / "a.bin", bytes);
    fs::create_directory(dir / "out");
    ASSERT_EQ(SplitWithChecksums(dir / "a.bin", dir / "out", 3), std::nullopt);
    ASSERT_EQ(Split(dir / "a.bin", dir / "out", second), std::nullopt);
    EXPECT_EQ(ListFolder(dir / "out"), ExpectedFiles("a.bin", second));
    fs::create_directory(dir / "joined");
    const auto rebuilt = JoinPieces(ScriptPath(dir / "out", "a.bin"), dir / "joined");
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error().path;
    EXPECT_TRUE(ReadFile(dir / "joined" / "a.bin") == bytes);
  }
}

// Checksums of an earlier split that were edited since, as sha256sum -c still takes them, go with
// it too: a join of the new pieces would refuse them. Only the new split's own stand beside its
// pieces then, and its join and check take them.
TEST(SplitChecksumsTest, AnEarlierSplitsChecksumsGoWithItEvenEdited) {
  struct Case {
    std::string label;
    std::function<std::string(const std::string& bytes)> edit;  // of NAME.sha256
  };
  const auto line_end = [](const std::string& bytes, int line) {
    std::size_t at = 0;
    for (int i = 0; i < line; ++i) {
      at = bytes.find('\n', at) + 1;
    }
    return at;
  };
  const std::vector<Case> cases = {
      {"a comment line added",
       [](const std::string& bytes) { return bytes + "# checked on Monday\n"; }},
      {"the final line end dropped",
       [](const std::string& bytes) { return bytes.substr(0, bytes.size() - 1); }},
      {"a piece's line dropped",
       [&](const std::string& bytes) {
         return bytes.substr(0, line_end(bytes, 2)) + bytes.substr(line_end(bytes, 3));
       }},
      {"the whole file's line dropped",
       [&](const std::string& bytes) { return bytes.substr(line_end(bytes, 1)); }},
      {"a byte order mark added", [](const std::string& bytes) { return "\xEF\xBB\xBF" + bytes; }},
      {"cut short in a line",
       [](const std::string& bytes) { return bytes.substr(0, bytes.size() - 30); }},
      {"a piece's line twice",
       [&](const std::string& bytes) {
         return bytes.substr(0, line_end(bytes, 2)) + bytes.substr(line_end(bytes, 1));
       }},
      {"an empty line at the end", [](const std::string& bytes) { return bytes + "\n"; }},
      {"the checksums of one piece",
       [](const std::string&) {
         return ChecksumFileBytes({"a.bin", DigestOf(""), {{"a.bin[01].bun", DigestOf("")}}});
       }},
  };
  for (const auto& c : cases) {
    for (const Checksums checksums : {Checksums::kNone, Checksums::kSha256}) {
      SCOPED_TRACE(c.label + (checksums == Checksums::kNone ? ", split without" : ", split with"));
      TempDir dir;
      WriteFile(dir / "a.bin", PatternBytes(30000));
      fs::create_directory(dir / "out");
      ASSERT_EQ(SplitWithChecksums(dir / "a.bin", dir / "out", 3), std::nullopt);
      const fs::path at = ChecksumPath(dir / "out", "a.bin");
      WriteFile(at, c.edit(ReadFile(at)));
      // The source changed since, as a re-split's is.
      const std::string bytes = PatternBytes(40000, 5);
      WriteFile(dir / "a.bin", bytes);

      SplitRequest request{dir / "a.bin", dir / "out", 4};
      request.checksums = checksums;
      SplitRun run(request);
      const auto prepared = run.Prepare();
      ASSERT_TRUE(prepared.ok()) << prepared.error().path;
      Hooks hooks;
      ASSERT_TRUE(run.Execute(hooks).ok());

      EXPECT_EQ(ListFolder(dir / "out"), checksums == Checksums::kNone
                                             ? ExpectedFiles("a.bin", 4)
                                             : ExpectedFilesWithChecksums("a.bin", 4));
      fs::create_directory(dir / "joined");
      const auto rebuilt = JoinPieces(ScriptPath(dir / "out", "a.bin"), dir / "joined");
      ASSERT_TRUE(rebuilt.ok()) << rebuilt.error().path;
      EXPECT_TRUE(ReadFile(dir / "joined" / "a.bin") == bytes);
      if (checksums == Checksums::kSha256) {
        const auto checked = VerifyPieces(ScriptPath(dir / "out", "a.bin"));
        ASSERT_TRUE(checked.ok()) << checked.error().path;
        EXPECT_TRUE(checked->all_good());
      }
    }
  }
}

// A NAME.sha256 whose checksum lines name none of the pieces is no split's (a download's
// checksum, say), whatever its comments say: a split with checksums, which would replace it, is
// refused; one without leaves it as it is, and the new split's join passes over it. One that a
// join of the new pieces would refuse, and that is no earlier split's to remove, refuses both.
// Either way it stays.
TEST(SplitChecksumsTest, AChecksumFileThatIsNotOursStays) {
  ChecksumList other{"b.bin", DigestOf(""), {}};
  ChecksumList ours{"a.bin", DigestOf(""), {}};
  for (int index = 1; index <= 2; ++index) {
    other.pieces.push_back({PartFileName("b.bin", index), DigestOf("")});
    ours.pieces.push_back({PartFileName("a.bin", index), DigestOf("")});
  }
  struct Case {
    std::string label;
    std::function<void(const fs::path& at)> arrange;  // given NAME.sha256's path
    // What refuses a split without checksums of its own (none: it ends well), and one with them.
    std::optional<SplitFailure> without;
    SplitFailure with = SplitFailure::kFileInTheWay;
    std::error_code error = {};  // why, for both
    std::size_t line = 0;
    bool needs_links = false;
  };
  const std::vector<Case> cases = {
      {"the user's notes", [](const fs::path& at) { WriteFile(at, "my notes\n"); }, std::nullopt},
      {"a download's checksum of the file",
       [](const fs::path& at) { WriteFile(at, DigestText(DigestOf("x")) + "  a.bin\n"); },
       std::nullopt},
      {"a download's checksum of the file after a comment",
       [](const fs::path& at) {
         WriteFile(at, "# SHA256 of the download\n" + DigestText(DigestOf("x")) + "  a.bin\n");
       },
       std::nullopt},
      {"the checksums of another name",
       [other](const fs::path& at) { WriteFile(at, ChecksumFileBytes(other)); }, std::nullopt},
      {"the pieces' checksums beside one of another file",
       [ours](const fs::path& at) {
         WriteFile(at, ChecksumFileBytes(ours) + DigestText(DigestOf("x")) + "  notes.txt\n");
       },
       SplitFailure::kChecksumsUnusable, SplitFailure::kChecksumsUnusable,
       EngineErrc::kChecksumsOtherFile, 4},
      {"the pieces' checksums beside text that is no comment",
       [ours](const fs::path& at) { WriteFile(at, "see below\n" + ChecksumFileBytes(ours)); },
       SplitFailure::kChecksumsUnusable, SplitFailure::kChecksumsUnusable,
       EngineErrc::kChecksumsOtherLine, 1},
      // A split with checksums would replace it; one without passes over it, as its join does.
      {"the source itself under that name",
       [](const fs::path& at) {
         fs::create_hard_link(at.parent_path().parent_path() / "a.bin", at);
       },
       std::nullopt, SplitFailure::kSourceIsOutput},
      {"a folder", [](const fs::path& at) { fs::create_directory(at); },
       SplitFailure::kChecksumsUnusable, SplitFailure::kChecksumsUnusable,
       std::make_error_code(std::errc::is_a_directory)},
      {"a link to the checksums of the name elsewhere",
       [ours](const fs::path& at) {
         WriteFile(at.parent_path().parent_path() / "elsewhere", ChecksumFileBytes(ours));
         MakeLink(at.parent_path().parent_path() / "elsewhere", at);
       },
       SplitFailure::kChecksumsUnusable, SplitFailure::kChecksumsUnusable, FileErrc::kIsALink, 0,
       true},
  };
  std::string passed_over;  // the rows this system cannot set up
  for (const auto& c : cases) {
    if (c.needs_links && !CanMakeLinks()) {
      passed_over += " '" + c.label + "'";
      continue;
    }
    for (const Checksums checksums : {Checksums::kNone, Checksums::kSha256}) {
      SCOPED_TRACE(c.label + (checksums == Checksums::kNone ? ", split without" : ", split with"));
      TempDir dir;
      WriteFile(dir / "a.bin", PatternBytes(1000));
      fs::create_directory(dir / "out");
      ASSERT_EQ(Split(dir / "a.bin", dir / "out", 2), std::nullopt);
      const fs::path at = ChecksumPath(dir / "out", "a.bin");
      c.arrange(at);
      const auto before = ListFolder(dir / "out");
      const std::string held = fs::is_regular_file(at) ? ReadFile(at) : "";
      const std::string script = ReadFile(ScriptPath(dir / "out", "a.bin"));

      SplitRequest request{dir / "a.bin", dir / "out", 3};
      request.checksums = checksums;
      SplitRun run(request);
      const auto prepared = run.Prepare();
      const std::optional<SplitFailure> refused =
          checksums == Checksums::kSha256 ? std::optional(c.with) : c.without;
      if (refused) {
        ASSERT_FALSE(prepared.ok());
        EXPECT_EQ(prepared.error().failure, *refused);
        EXPECT_EQ(prepared.error().path, at);
        if (*refused == SplitFailure::kChecksumsUnusable) {
          EXPECT_TRUE(prepared.error().error == c.error.default_error_condition())
              << prepared.error().error.message();
          EXPECT_EQ(prepared.error().line, c.line);
        }
        EXPECT_EQ(ListFolder(dir / "out"), before);
        EXPECT_EQ(ReadFile(ScriptPath(dir / "out", "a.bin")), script);
      } else {
        ASSERT_TRUE(prepared.ok()) << prepared.error().path;
        Hooks hooks;
        ASSERT_TRUE(run.Execute(hooks).ok());
        EXPECT_EQ(ListFolder(dir / "out"), ExpectedFilesWithChecksums("a.bin", 3));
        EXPECT_EQ(ReadFile(ScriptPath(dir / "out", "a.bin")), JoinScriptBytes("a.bin", 3).value());
        fs::create_directory(dir / "joined");
        const auto rebuilt = JoinPieces(ScriptPath(dir / "out", "a.bin"), dir / "joined");
        EXPECT_TRUE(rebuilt.ok()) << rebuilt.error().path;
      }
      EXPECT_EQ(fs::is_regular_file(at) ? ReadFile(at) : "", held);
      EXPECT_EQ(IsLink(at), c.needs_links);
    }
  }
  if (!passed_over.empty()) {
    GTEST_SKIP() << "this system makes no symbolic links, which the rows" << passed_over
                 << " need; the others ran";
  }
}

// The checksums take room too, a block and a file of their own: a disk that holds the split
// without them but not with them refuses the split with them before anything is written.
TEST(SplitChecksumsTest, TheRoomCheckCountsTheChecksums) {
  constexpr std::int64_t kBlock = 4096;
  struct Case {
    std::string label;
    std::optional<std::size_t> files;
    SplitFailure failure;
  };
  // 2 pieces of 2 blocks and the script's block: 5 blocks, 6 with the checksums. The root and
  // the draft take 2 of 4 files, leaving 2 for the pieces and none for the checksums.
  const std::vector<Case> cases = {
      {"bytes", std::nullopt, SplitFailure::kNotEnoughSpace},
      {"files", 4, SplitFailure::kOutOfEntries},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchMount mount(1 << 20, false, c.files);
    if (!mount.mounted()) {
      GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    TempDir dir;
    WriteFile(dir / "a.bin", PatternBytes(4 * kBlock));
    std::vector<std::string> left;
    if (!c.files) {
      // Someone else's file takes all the room but those 5 blocks.
      const auto free = static_cast<std::int64_t>(fs::space(mount.path()).available);
      WriteFile(mount.path() / "filler",
                std::string(static_cast<std::size_t>(free - 5 * kBlock), 'x'));
      ASSERT_EQ(static_cast<std::int64_t>(fs::space(mount.path()).available), 5 * kBlock);
      left.push_back("filler");
    }
    const auto refused = SplitWithChecksums(dir / "a.bin", mount.path(), 2);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->failure, c.failure);
    if (!c.files) {
      EXPECT_EQ(refused->needed, 6 * kBlock);
      EXPECT_EQ(refused->available, 5 * kBlock);
    } else {
      EXPECT_EQ(refused->needed, 3);
      EXPECT_EQ(refused->available, 2);
    }
    EXPECT_EQ(ListFolder(mount.path()), left);

    ASSERT_EQ(Split(dir / "a.bin", mount.path(), 2), std::nullopt);
    for (const std::string& name : ExpectedFiles("a.bin", 2)) {
      left.push_back(name);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(ListFolder(mount.path()), left);
  }
}

// The checksums take their name before the script takes its: a failure to publish either
// removes both, so that there are never checksums without a script nor a script without its
// checksums, and nothing of the run's stays, its temporary files included.
TEST(SplitChecksumsTest, AFailureToPublishLeavesNeitherChecksumsNorScript) {
  struct Case {
    std::string label;
    std::string appears;  // the file someone makes just before the run publishes
  };
  const std::vector<Case> cases = {
      {"a script made just before the script is published", "a.bin.bat"},
      {"checksums made just before the checksums are published", "a.bin.sha256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    WriteFile(dir / "a.bin", PatternBytes(30000));
    fs::create_directory(dir / "out");
    Hooks hooks;
    hooks.saving = [&](int index) {
      if (index == 3) {
        WriteFile(dir / "out" / c.appears, "theirs");
      }
    };
    const auto error = SplitWithChecksums(dir / "a.bin", dir / "out", 3, hooks);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->failure, SplitFailure::kWriteFailed);
    EXPECT_EQ(error->path, dir / "out" / c.appears);
    EXPECT_EQ(error->error, std::errc::file_exists) << error->error.message();
    EXPECT_TRUE(error->left_behind.empty());
    EXPECT_EQ(ListFolder(dir / "out"), std::vector<std::string>{c.appears});
    EXPECT_EQ(ReadFile(dir / "out" / c.appears), "theirs");
  }
}

// A process that ends in the middle of a split with checksums keeps its whole pieces, and no
// script, no checksums and no temporary file.
TEST(SplitChecksumsTest, AbandoningTheRunKeepsOnlyTheWholePieces) {
  ExpectOnlyTheWholePiecesAfterAbandoning({"checksums"});
}

// A run killed while it wrote the checksums' draft in the folder args[0]: the draft is made as
// the run makes it, and stays unfinished. With args[1], made where no file can be unnamed, as on
// a file system without them.
ORINDEL_CHILD_MAIN(KilledWhileWritingChecksums) {
  if (args.size() > 1 && !testing::RefuseUnnamedFiles()) {
    return 4;
  }
  const auto folder = Folder::Open(PathFromUtf8(args.at(0)));
  if (!folder.ok()) {
    return 2;
  }
  auto draft = MakeTemporaryFile(folder.value());
  if (!draft.ok() || !WriteAllAt(draft->file.get(), "# 0123", 0).ok()) {
    return 3;
  }
  testing::KillSelf();
}

// A killed run leaves no draft of its checksums where the system makes files that go when they
// are closed (Linux's unnamed files, on ext4 and tmpfs; Windows' files deleted on close). Where it
// does not, the draft stays under a name and a mark of its own, and the next split removes it.
TEST(SplitChecksumsTest, AKilledRunLeavesNoChecksumsDraftOrOneTheNextSplitRemoves) {
  struct Case {
    std::string label;
    bool tmpfs;
    bool named;  // made where no file can be unnamed
    testing::Systems systems = testing::Systems::kBoth;
  };
  const std::vector<Case> cases = {
      {"in the system's temporary folder", false, false},
      {"on a tmpfs", true, false, testing::Systems::kLinux},
      {"where no file can be unnamed", false, true, testing::Systems::kLinux},
  };
  for (const auto& c : testing::RowsHere(cases)) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    WriteFile(dir / "a.bin", PatternBytes(30000));
    std::optional<ScratchMount> mount;
    const fs::path out = OutputFolder(dir, c.tmpfs, mount);
    ASSERT_FALSE(out.empty()) << "no tmpfs could be mounted";
    std::vector<std::string> args = {Utf8FromPath(out)};
    if (c.named) {
      args.push_back("named");
    }
    const auto child = testing::RunChild("KilledWhileWritingChecksums", args);
    ASSERT_TRUE(child.killed) << child.exit_status;
    const auto left = ListFolder(out);
    if (c.named) {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_TRUE(std::string_view(left.front()).starts_with(".orindel-")) << left.front();
    } else {
      EXPECT_TRUE(left.empty()) << left.front();
    }

    ASSERT_EQ(SplitWithChecksums(dir / "a.bin", out, 3), std::nullopt);
    EXPECT_EQ(ListFolder(out), ExpectedFilesWithChecksums("a.bin", 3));
  }
}

// A file is never removed for its name: one that only looks like a run's temporary file stays in
// the save folder of a split with checksums, which looks for those that killed runs left there,
// and so does the source itself under such a name.
TEST(SplitChecksumsTest, FilesThatOnlyLookLikeTemporariesStay) {
  struct Case {
    std::string label;
    std::string source;  // the source's name, in the save folder
    std::string kept;    // another file there: none when empty
  };
  const std::vector<Case> cases = {
      {"the source itself", ".orindel-abcdefgh", ""},
      {"a user's own file", "a.bin", ".orindel-Notes123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string bytes = PatternBytes(30000);
    WriteFile(dir / c.source, bytes);
    if (!c.kept.empty()) {
      WriteFile(dir / c.kept, "mine");
    }

    ASSERT_EQ(SplitWithChecksums(dir / c.source, dir.path(), 2), std::nullopt);

    std::vector<std::string> expected = ExpectedFilesWithChecksums(c.source, 2);
    expected.push_back(c.source);
    if (!c.kept.empty()) {
      expected.push_back(c.kept);
      EXPECT_EQ(ReadFile(dir / c.kept), "mine");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListFolder(dir.path()), expected);
    EXPECT_TRUE(ReadFile(dir / c.source) == bytes);
  }
}

#ifndef _WIN32
// Each piece is no more open than its source: a new file's permissions, less any bit the source
// lacks. The script and the checksums are new files of the program's own, and take a new file's.
TEST(SplitPermissionsTest, PiecesAreNoMoreOpenThanTheirSource) {
  struct Case {
    fs::perms source;
    std::uint32_t mask;
    fs::perms pieces;
  };
  const std::vector<Case> cases = {
      {static_cast<fs::perms>(0600), 022, static_cast<fs::perms>(0600)},
      {static_cast<fs::perms>(0640), 022, static_cast<fs::perms>(0640)},
      {static_cast<fs::perms>(0444), 022, static_cast<fs::perms>(0444)},
      // A program's pieces are no programs, and set-id bits never pass to a copy.
      {static_cast<fs::perms>(06755), 002, static_cast<fs::perms>(0644)},
      {static_cast<fs::perms>(0666), 077, static_cast<fs::perms>(0600)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.source)) + " under mask " +
                 std::to_string(c.mask));
    const testing::ScopedFileCreationMask mask(c.mask);
    TempDir dir;
    WriteFile(dir / "a.bin", PatternBytes(30000));
    fs::permissions(dir / "a.bin", c.source, fs::perm_options::replace);
    fs::create_directory(dir / "out");

    ASSERT_EQ(SplitWithChecksums(dir / "a.bin", dir / "out", 3), std::nullopt);

    for (int index = 1; index <= 3; ++index) {
      EXPECT_EQ(fs::status(PartPath(dir / "out", "a.bin", index)).permissions(), c.pieces) << index;
    }
    const auto new_file = static_cast<fs::perms>(0666 & ~c.mask);
    EXPECT_EQ(fs::status(ScriptPath(dir / "out", "a.bin")).permissions(), new_file);
    EXPECT_EQ(fs::status(ChecksumPath(dir / "out", "a.bin")).permissions(), new_file);
  }
}

// Root splits a file that another user put in their folder of a shared one: a link to a file that
// only root may read (as /etc/shadow is). The pieces root writes beside it must not let that user
// read what the link leads to.
TEST(SplitPermissionsTest, RootsPiecesOfAnotherUsersLinkStayAsClosedAsWhatItLeadsTo) {
  TempDir dir;
  fs::permissions(dir.path(), static_cast<fs::perms>(0755), fs::perm_options::replace);
  const fs::path shared = dir / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, static_cast<fs::perms>(01777), fs::perm_options::replace);
  const std::string secret = PatternBytes(30000, 7);
  WriteFile(dir / "secret", secret);
  fs::permissions(dir / "secret", static_cast<fs::perms>(0600), fs::perm_options::replace);
  ASSERT_EQ(testing::RunAsNobody({"mkdir", (shared / "upload").string()}), 0);
  ASSERT_EQ(testing::RunAsNobody(
                {"ln", "-s", (dir / "secret").string(), (shared / "upload" / "big.iso").string()}),
            0);
  ASSERT_EQ(testing::RunAsNobody({"cat", (dir / "secret").string()}), 1);  // as it should be

  ASSERT_EQ(Split(shared / "upload" / "big.iso", shared, 3), std::nullopt);

  for (int index = 1; index <= 3; ++index) {
    const fs::path piece = PartPath(shared, "big.iso", index);
    ASSERT_TRUE(fs::exists(piece));
    EXPECT_NE(testing::RunAsNobody({"cat", piece.string()}), 0) << piece;
  }
  EXPECT_TRUE(ReadFile(dir / "secret") == secret);
}
#endif

}  // namespace
}  // namespace orindel
