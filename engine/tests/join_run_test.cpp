#include "engine/join_run.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>
#include <functional>
#include <string_view>
#include <utility>

#include "base/file_errors.h"
#include "base/path_text.h"
#include "engine/checksum_file.h"
#include "engine/errors.h"
#include "engine/join_script.h"
#include "engine/part_plan.h"
#include "engine/split_run.h"
#include "test_support/child_process.h"
#include "test_support/test_support.h"

namespace orindel {
namespace {

namespace fs = std::filesystem;
using testing::EditLines;
using testing::ListFolder;
using testing::MakeLink;
using testing::OutputFolder;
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
  ASSERT_TRUE(run.Prepare().ok());
  ASSERT_TRUE(run.Execute(observer).ok());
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
    ASSERT_TRUE(outcome.ok());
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
    Systems systems = Systems::kBoth;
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
      // A join run by root in another's folder would copy whatever file the link reaches (one
      // only root may read) into a file of its own. Wine makes no links.
      {"piece is a link to a file elsewhere",
       [](const fs::path& dir) {
         fs::create_directory(dir / "elsewhere");
         fs::rename(PartPath(dir, "a.bin", 2), dir / "elsewhere" / "secret");
         MakeLink(dir / "elsewhere" / "secret", PartPath(dir, "a.bin", 2));
       },
       JoinFailure::kPieceMissing, [](const fs::path&) {}, "a.bin[02].bun", Systems::kLinux},
  };
  for (const auto& c : RowsHere(cases)) {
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
    ASSERT_FALSE(outcome.ok());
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
    ASSERT_FALSE(outcome.ok());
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
    WriteFile(dir / "a.bin.bat", JoinScriptBytes("a.bin", c.count).value());
    fs::create_directory(dir / "joined");

    const auto outcome = JoinPieces(dir / "a.bin.bat", dir / "joined");
    if (c.taken) {
      ASSERT_TRUE(outcome.ok()) << outcome.error().path;
      EXPECT_EQ(outcome->length, length);
      EXPECT_TRUE(ReadFile(dir / "joined" / "a.bin") == bytes);
      continue;
    }
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().failure, JoinFailure::kPiecesDoNotFit);
    EXPECT_EQ(outcome.error().path, PartPath(dir.path(), "a.bin", c.count));
    EXPECT_EQ(outcome.error().size, c.stride + c.extra);
    EXPECT_EQ(outcome.error().first_size, c.stride);
    EXPECT_TRUE(ListFolder(dir / "joined").empty());
  }
}

#ifndef _WIN32
// A join run by root in someone else's folder must not turn pieces only their owner may read into
// a file anyone may read: the rebuilt file has the permissions a new file gets, less those any
// piece lacks. (Windows files have no permission bits.)
TEST(JoinRunTest, TheRebuiltFileIsNoMoreOpenThanItsPieces) {
  struct Case {
    std::string label;
    std::vector<fs::perms> pieces;
    fs::perms rebuilt;  // under the mask 022
  };
  const std::vector<Case> cases = {
      {"pieces only their owner may read",
       {fs::perms(0600), fs::perms(0600), fs::perms(0600)},
       fs::perms(0600)},
      {"one piece the others may not read",
       {fs::perms(0644), fs::perms(0640), fs::perms(0644)},
       fs::perms(0640)},
      {"pieces nobody may write",
       {fs::perms(0444), fs::perms(0444), fs::perms(0444)},
       fs::perms(0444)},
      // The mask takes what the pieces allow beyond a new file.
      {"pieces anyone may write",
       {fs::perms(0666), fs::perms(0666), fs::perms(0666)},
       fs::perms(0644)},
  };
  const testing::ScopedFileCreationMask mask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string bytes = PatternBytes(1000);
    MakePieces(dir.path(), "a.bin", bytes, 3);
    for (int index = 1; index <= 3; ++index) {
      fs::permissions(PartPath(dir.path(), "a.bin", index), c.pieces[index - 1]);
    }
    fs::create_directory(dir / "joined");
    const auto outcome = JoinPieces(dir / "a.bin.bat", dir / "joined");
    ASSERT_TRUE(outcome.ok()) << outcome.error().path;
    EXPECT_EQ(fs::status(dir / "joined" / "a.bin").permissions(), c.rebuilt);
    EXPECT_TRUE(ReadFile(dir / "joined" / "a.bin") == bytes);
  }
}
#endif

// The join of the script args[0] into the folder args[1], killed once its first bytes are
// written, as SIGKILL or a power cut would end it. With args[2], where no file can be unnamed, as
// on a file system without them.
ORINDEL_CHILD_MAIN(KilledJoin) {
  if (args.size() > 2 && !testing::RefuseUnnamedFiles()) {
    return 4;
  }
  static_cast<void>(JoinPieces(PathFromUtf8(args.at(0)), PathFromUtf8(args.at(1)), {4096},
                               [](std::int64_t, std::int64_t) -> bool { testing::KillSelf(); }));
  return 0;
}

// The join of the script args[0] into the folder args[1] where no file can be unnamed.
ORINDEL_CHILD_MAIN(JoinWithoutUnnamedFiles) {
  if (!testing::RefuseUnnamedFiles()) {
    return 4;
  }
  return JoinPieces(PathFromUtf8(args.at(0)), PathFromUtf8(args.at(1))).ok() ? 0 : 1;
}

#ifndef _WIN32
// The name of the one temporary file of a join in `folder`.
std::string TemporaryFileIn(const fs::path& folder) {
  for (const std::string& name : ListFolder(folder)) {
    if (std::string_view(name).starts_with(".orindel-")) {
      return name;
    }
  }
  return {};
}

// The mark a temporary file under a name carries, or none.
std::optional<std::string> OwnMarkOf(const fs::path& path) {
  char value[256];
  const ssize_t got = ::getxattr(path.c_str(), "user.orindel.temporary", value, sizeof value);
  if (got < 0) {
    return std::nullopt;
  }
  return std::string(value, static_cast<std::size_t>(got));
}
#endif

// A join killed in the middle leaves nothing in its output folder where the system makes files
// that go when they are closed: Linux's unnamed files (ext4, tmpfs), and Windows' files deleted on
// close.
TEST(JoinRunTest, AKilledJoinLeavesNothing) {
  struct Case {
    std::string label;
    bool tmpfs;
    Systems systems = Systems::kBoth;
  };
  const std::vector<Case> cases = {
      {"in the system's temporary folder", false},
      {"on a tmpfs", true, Systems::kLinux},
  };
  for (const auto& c : RowsHere(cases)) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    MakePieces(dir.path(), "a.bin", PatternBytes(100000), 3);
    std::optional<ScratchMount> mount;
    const fs::path out = OutputFolder(dir, c.tmpfs, mount);
    ASSERT_FALSE(out.empty()) << "no tmpfs could be mounted";
    const auto child =
        testing::RunChild("KilledJoin", {Utf8FromPath(dir / "a.bin.bat"), Utf8FromPath(out)});
    ASSERT_TRUE(child.killed) << child.exit_status;
    EXPECT_EQ(ListFolder(out), std::vector<std::string>{});
  }
}

#ifndef _WIN32
// Where no file can be unnamed, the join writes under a name of its own that carries its mark,
// and the file takes its own name without the mark: nothing of it passes for a leftover later.
TEST(JoinRunTest, WhereNoFileCanBeUnnamedTheRebuiltFileCarriesNoMark) {
  TempDir dir;
  const std::string bytes = PatternBytes(100000);
  MakePieces(dir.path(), "a.bin", bytes, 3);
  fs::create_directory(dir / "out");
  const auto child = testing::RunChild(
      "JoinWithoutUnnamedFiles", {Utf8FromPath(dir / "a.bin.bat"), Utf8FromPath(dir / "out")});
  ASSERT_EQ(child.exit_status, 0);
  EXPECT_EQ(ListFolder(dir / "out"), std::vector<std::string>{"a.bin"});
  EXPECT_TRUE(ReadFile(dir / "out" / "a.bin") == bytes);
  EXPECT_EQ(OwnMarkOf(dir / "out" / "a.bin"), std::nullopt);
}
#endif

// What a join finds at the names of its temporary files in its output folder, and whether it
// removes it: only what proves itself a killed join's goes (its mark, where a temporary file
// needs a name), and never a file for its name alone.
TEST(JoinRunTest, RemovesWhatKilledJoinsLeftAndNothingElse) {
  struct Case {
    std::string label;
    // Puts the entry in `out` and gives its name; `pieces` holds a split of a.bin.
    std::function<std::string(const fs::path& pieces, const fs::path& out)> arrange;
    bool removed;
    Systems systems = Systems::kBoth;
  };
  const std::vector<Case> cases = {
#ifndef _WIN32
      {"left by a killed join where no file can be unnamed",
       [](const fs::path& pieces, const fs::path& out) {
         const auto child = testing::RunChild(
             "KilledJoin", {Utf8FromPath(pieces / "a.bin.bat"), Utf8FromPath(out), "named"});
         EXPECT_TRUE(child.killed) << child.exit_status;
         const std::string name = TemporaryFileIn(out);
         EXPECT_TRUE(OwnMarkOf(out / name)) << name;
         return name;
       },
       true, Systems::kLinux},
      // Root's join in a shared folder leaves another user's file alone.
      {"another user's",
       [](const fs::path&, const fs::path& out) {
         WriteFile(out / ".orindel-Abcd1234", "theirs");
         EXPECT_EQ(::chown((out / ".orindel-Abcd1234").c_str(), 65534, 65534), 0);
         return std::string(".orindel-Abcd1234");
       },
       false, Systems::kLinux},
      // The mark binds the leftover to its name and to itself.
      {"a killed join's leftover copied with its mark under another such name",
       [](const fs::path& pieces, const fs::path& out) {
         const auto child = testing::RunChild(
             "KilledJoin", {Utf8FromPath(pieces / "a.bin.bat"), Utf8FromPath(out), "named"});
         EXPECT_TRUE(child.killed) << child.exit_status;
         const std::string name = TemporaryFileIn(out);
         const auto mark = OwnMarkOf(out / name);
         EXPECT_TRUE(mark);
         WriteFile(out / ".orindel-Copy1234", "a copy");
         EXPECT_EQ(::setxattr((out / ".orindel-Copy1234").c_str(), "user.orindel.temporary",
                              mark->data(), mark->size(), 0),
                   0);
         fs::remove(out / name);
         return std::string(".orindel-Copy1234");
       },
       false, Systems::kLinux},
#endif
      // Its other name may be a file only root may change.
      {"a file with another name",
       [](const fs::path&, const fs::path& out) {
         WriteFile(out / ".orindel-Abcd1234", "mine");
         fs::create_hard_link(out / ".orindel-Abcd1234", out / "other name");
         return std::string(".orindel-Abcd1234");
       },
       false, Systems::kLinux},
      {"a name a join never gives",
       [](const fs::path&, const fs::path& out) {
         WriteFile(out / ".orindel-notes.txt", "mine");
         return std::string(".orindel-notes.txt");
       },
       false},
      {"the user's own file of a name a join gives",
       [](const fs::path&, const fs::path& out) {
         WriteFile(out / ".orindel-Notes123", "mine");
         return std::string(".orindel-Notes123");
       },
       false},
      {"a file an earlier join rebuilt under such a name",
       [](const fs::path& pieces, const fs::path& out) {
         MakePieces(pieces, ".orindel-abcdefgh", PatternBytes(5000, 3), 2);
         EXPECT_TRUE(JoinPieces(pieces / ".orindel-abcdefgh.bat", out).ok());
         return std::string(".orindel-abcdefgh");
       },
       false},
  };
  for (const auto& c : RowsHere(cases)) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string bytes = PatternBytes(100000);
    fs::create_directory(dir / "pieces");
    fs::create_directory(dir / "out");
    MakePieces(dir / "pieces", "a.bin", bytes, 3);
    const std::string name = c.arrange(dir / "pieces", dir / "out");
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(fs::exists(fs::symlink_status(dir / "out" / PathFromUtf8(name))));

    const auto outcome = JoinPieces(dir / "pieces" / "a.bin.bat", dir / "out");

    ASSERT_TRUE(outcome.ok()) << outcome.error().path;
    EXPECT_TRUE(ReadFile(dir / "out" / "a.bin") == bytes);
    EXPECT_EQ(fs::exists(fs::symlink_status(dir / "out" / PathFromUtf8(name))), !c.removed);
  }
}

// The join of the script args[0] into the folder args[1], while another join writes there.
ORINDEL_CHILD_MAIN(JoinBeside) {
  return JoinPieces(PathFromUtf8(args.at(0)), PathFromUtf8(args.at(1))).ok() ? 0 : 1;
}

// A join that is under way holds its temporary file locked: a second join into the same folder
// meanwhile leaves it, and the first one puts its file in place.
TEST(JoinRunTest, TheTemporaryFileOfAJoinUnderWayStays) {
  TempDir dir;
  const std::string first = PatternBytes(100000, 1);
  const std::string second = PatternBytes(1000, 2);
  fs::create_directory(dir / "out");
  MakePieces(dir.path(), "first.bin", first, 3);
  MakePieces(dir.path(), "second.bin", second, 2);
  std::optional<testing::ChildOutcome> beside;
  const auto outcome =
      JoinPieces(dir / "first.bin.bat", dir / "out", {4096}, [&](std::int64_t, std::int64_t) {
        if (!beside) {
          beside = testing::RunChild(
              "JoinBeside", {Utf8FromPath(dir / "second.bin.bat"), Utf8FromPath(dir / "out")});
        }
        return true;
      });
  ASSERT_TRUE(outcome.ok()) << outcome.error().path;
  ASSERT_TRUE(beside && beside->started);
  EXPECT_EQ(beside->exit_status, 0);
  EXPECT_EQ(ListFolder(dir / "out"), (std::vector<std::string>{"first.bin", "second.bin"}));
  EXPECT_TRUE(ReadFile(dir / "out" / "first.bin") == first);
  EXPECT_TRUE(ReadFile(dir / "out" / "second.bin") == second);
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
  ASSERT_FALSE(outcome.ok());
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
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().failure, JoinFailure::kWriteFailed);
  EXPECT_EQ(outcome.error().error, std::errc::no_space_on_device);
  // The file the user asked for, not the temporary one the bytes went to.
  EXPECT_EQ(outcome.error().path, mount.path() / "a.bin");
  EXPECT_TRUE(ListFolder(mount.path()).empty());
}

// --- Checksums ---------------------------------------------------------------------------------

// Splits `bytes` as `name` into `count` pieces in `folder` with their checksums.
void MakeCheckedPieces(const fs::path& folder, const std::string& name, const std::string& bytes,
                       int count) {
  TempDir source_dir;
  WriteFile(source_dir / name, bytes);
  SplitRequest request{source_dir / name, folder, count};
  request.checksums = Checksums::kSha256;
  SplitRun run(request);
  SplitObserver observer;
  ASSERT_TRUE(run.Prepare().ok());
  ASSERT_TRUE(run.Execute(observer).ok());
  ASSERT_TRUE(fs::exists(ChecksumPath(folder, name)));
}

void FlipByte(const fs::path& path, std::size_t at) {
  std::string bytes = ReadFile(path);
  ASSERT_LT(at, bytes.size());
  bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
  WriteFile(path, bytes);
}

// The checksum file at `path` with its whole-file line's digest changed, the pieces' kept.
void AlterWholeLine(const fs::path& path) {
  auto list = ParseChecksumFile(ReadFile(path));
  ASSERT_TRUE(list);
  list->whole[0] ^= 1;
  WriteFile(path, ChecksumFileBytes(*list));
}

// The names in `folder` a join may leave: its temporary files among them.
std::vector<std::string> TemporaryFilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const std::string& name : ListFolder(folder)) {
    if (std::string_view(name).starts_with(".orindel-")) {
      names.push_back(name);
    }
  }
  return names;
}

// One flipped byte anywhere in any piece stops the join, which names that piece and leaves no
// rebuilt file and no temporary one, whether it writes beside the pieces or elsewhere.
TEST(JoinChecksumsTest, AFlippedByteInAnyPieceIsRefusedNamingThatPiece) {
  struct Case {
    int index;
    std::size_t at;  // in the piece; the last is 14287 bytes long
  };
  const std::vector<Case> cases = {{1, 0}, {4, 7000}, {7, 14286}};
  const std::string bytes = PatternBytes(100003);
  for (const auto& c : cases) {
    for (const bool elsewhere : {false, true}) {
      SCOPED_TRACE("piece " + std::to_string(c.index) + " byte " + std::to_string(c.at) +
                   (elsewhere ? ", into another folder" : ", beside the pieces"));
      TempDir dir;
      MakeCheckedPieces(dir.path(), "a.bin", bytes, 7);
      FlipByte(PartPath(dir.path(), "a.bin", c.index), c.at);
      fs::create_directory(dir / "out");
      const auto before = ListFolder(dir.path());
      const auto outcome =
          JoinPieces(dir / "a.bin.bat", elsewhere ? dir / "out" : fs::path(), {4096});
      ASSERT_FALSE(outcome.ok());
      EXPECT_EQ(outcome.error().failure, JoinFailure::kPieceDamaged);
      EXPECT_EQ(outcome.error().path, PartPath(dir.path(), "a.bin", c.index));
      EXPECT_EQ(outcome.error().error, EngineErrc::kChecksumMismatch);
      EXPECT_EQ(ListFolder(dir.path()), before);
      EXPECT_TRUE(ListFolder(dir / "out").empty());
    }
  }
}

// Whole pieces whose whole is not the file the checksums name (checksums edited since the split)
// give no rebuilt file either.
TEST(JoinChecksumsTest, ARebuiltFileThatDoesNotMatchTheWholeLineIsRefused) {
  TempDir dir;
  MakeCheckedPieces(dir.path(), "a.bin", PatternBytes(100003), 3);
  AlterWholeLine(ChecksumPath(dir.path(), "a.bin"));
  fs::create_directory(dir / "out");
  const auto outcome = JoinPieces(dir / "a.bin.bat", dir / "out", {4096});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().failure, JoinFailure::kRebuiltDamaged);
  EXPECT_EQ(outcome.error().path, dir / "out" / "a.bin");
  EXPECT_EQ(outcome.error().error, EngineErrc::kChecksumMismatch);
  EXPECT_TRUE(ListFolder(dir / "out").empty());
}

// Checksums that name the pieces but cannot be those of the script's, or cannot be read as a
// piece is, are refused by a join and a check alike before a byte is read or written, saying what
// is wrong with them and where. Most rows are edits that sha256sum -c takes in its stride.
TEST(JoinChecksumsTest, RefusesChecksumsThatCannotBeThePiecesOwn) {
  struct Case {
    std::string label;
    std::function<void(const fs::path& dir, const fs::path& at)> arrange;  // at: NAME.sha256
    std::error_code error;
    std::size_t line = 0;
    Systems systems = Systems::kBoth;
  };
  const std::vector<Case> cases = {
      {"the checksums of a split into other pieces",
       [](const fs::path&, const fs::path& at) {
         TempDir other;
         MakeCheckedPieces(other.path(), "a.bin", PatternBytes(100003), 2);
         WriteFile(at, ReadFile(ChecksumPath(other.path(), "a.bin")));
       },
       EngineErrc::kChecksumsPieceMissing},
      {"the pieces' lines in another order",
       [](const fs::path&, const fs::path& at) {
         EditLines(at, [](std::vector<std::string>& lines) {
           std::rotate(lines.begin() + 1, lines.begin() + 2, lines.end());
         });
       },
       EngineErrc::kChecksumsOutOfOrder, 4},
      {"a piece's line twice",
       [](const fs::path&, const fs::path& at) {
         EditLines(at, [](std::vector<std::string>& lines) {
           lines.insert(lines.begin() + 2, lines[2]);
         });
       },
       EngineErrc::kChecksumsLineTwice, 4},
      {"a piece's line dropped",
       [](const fs::path&, const fs::path& at) {
         EditLines(at, [](std::vector<std::string>& lines) { lines.erase(lines.begin() + 2); });
       },
       EngineErrc::kChecksumsPieceMissing},
      {"the whole file's line dropped",
       [](const fs::path&, const fs::path& at) {
         EditLines(at, [](std::vector<std::string>& lines) { lines.erase(lines.begin()); });
       },
       EngineErrc::kChecksumsNoWholeLine},
      {"a line of junk among the pieces'",
       [](const fs::path&, const fs::path& at) { WriteFile(at, ReadFile(at) + "junk\n"); },
       EngineErrc::kChecksumsOtherLine, 5},
      {"a comment line before the pieces'",
       [](const fs::path&, const fs::path& at) {
         EditLines(at, [](std::vector<std::string>& lines) {
           lines.insert(lines.begin() + 1, "# checked on Monday\n");
         });
       },
       EngineErrc::kChecksumsOtherLine, 2},
      {"an empty line at the end",
       [](const fs::path&, const fs::path& at) { WriteFile(at, ReadFile(at) + "\n"); },
       EngineErrc::kChecksumsEmptyLine, 5},
      {"a byte order mark",
       [](const fs::path&, const fs::path& at) { WriteFile(at, "\xEF\xBB\xBF" + ReadFile(at)); },
       EngineErrc::kChecksumsMarked, 1},
      {"the last line without its end",
       [](const fs::path&, const fs::path& at) {
         const std::string bytes = ReadFile(at);
         WriteFile(at, bytes.substr(0, bytes.size() - 1));
       },
       EngineErrc::kChecksumsUnended, 4},
      {"cut short in the middle of a line",
       [](const fs::path&, const fs::path& at) {
         const std::string bytes = ReadFile(at);
         WriteFile(at, bytes.substr(0, bytes.size() - 50));
       },
       EngineErrc::kChecksumsCutShort, 4},
      {"a folder",
       [](const fs::path&, const fs::path& at) {
         fs::remove(at);
         fs::create_directory(at);
       },
       std::make_error_code(std::errc::is_a_directory)},
      // Read through, it would check the pieces against a file anywhere.
      {"a link to the pieces' own checksums",
       [](const fs::path& dir, const fs::path& at) {
         fs::create_directory(dir / "elsewhere");
         fs::rename(at, dir / "elsewhere" / "sums");
         MakeLink(dir / "elsewhere" / "sums", at);
       },
       FileErrc::kIsALink, 0, Systems::kLinux},
  };
  for (const auto& c : RowsHere(cases)) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    fs::create_directory(dir / "pieces");
    const fs::path pieces = dir / "pieces";
    MakeCheckedPieces(pieces, "a.bin", PatternBytes(100003), 3);
    const fs::path at = ChecksumPath(pieces, "a.bin");
    c.arrange(dir.path(), at);
    const auto before = ListFolder(pieces);
    int progress_calls = 0;
    const auto outcome = JoinPieces(pieces / "a.bin.bat", {}, {}, [&](std::int64_t, std::int64_t) {
      ++progress_calls;
      return true;
    });
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().failure, JoinFailure::kChecksumsUnusable);
    EXPECT_EQ(outcome.error().path, at);
    EXPECT_TRUE(outcome.error().error == c.error.default_error_condition())
        << outcome.error().error.message();
    EXPECT_EQ(outcome.error().line, c.line);
    EXPECT_EQ(progress_calls, 0);
    EXPECT_EQ(ListFolder(pieces), before);

    const auto checked = VerifyPieces(pieces / "a.bin.bat", [&](std::int64_t, std::int64_t) {
      ++progress_calls;
      return true;
    });
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().failure, JoinFailure::kChecksumsUnusable);
    EXPECT_EQ(checked.error().path, at);
    EXPECT_TRUE(checked.error().error == c.error.default_error_condition())
        << checked.error().error.message();
    EXPECT_EQ(checked.error().line, c.line);
    EXPECT_EQ(progress_calls, 0);
  }
}

// A join uses checksums that are the pieces' own, and joins as it did before without any: where
// there is no NAME.sha256, or one whose checksum lines name none of the pieces (a download's
// checksum of the file), whatever its comment lines say. A check has nothing to check by then.
TEST(JoinChecksumsTest, JoinsByThePiecesOwnChecksumsOrWithoutAny) {
  struct Case {
    std::string label;
    std::function<void(const fs::path& at)> arrange;  // at: NAME.sha256 of a checked split
    std::optional<JoinFailure> verify_failure;
  };
  const std::vector<Case> cases = {
      {"the pieces' own checksums", [](const fs::path&) {}, std::nullopt},
      // As a Windows editor or sha256sum -b may leave them.
      {"the pieces' own checksums with CR LF line ends and binary marks",
       [](const fs::path& at) {
         std::string bytes;
         for (const char c : ReadFile(at)) {
           bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
         }
         for (std::size_t line = bytes.find("\r\n"); line != std::string::npos;
              line = bytes.find("\r\n", line + 2)) {
           if (line + 2 + 64 < bytes.size()) {
             bytes[line + 2 + 65] = '*';
           }
         }
         WriteFile(at, bytes);
       },
       std::nullopt},
      {"no checksums", [](const fs::path& at) { fs::remove(at); }, JoinFailure::kNoChecksums},
      {"a download's checksum of the file",
       [](const fs::path& at) { WriteFile(at, std::string(64, 'a') + "  a.bin\n"); },
       JoinFailure::kChecksumsUnusable},
      {"a download's checksum of the file after a comment",
       [](const fs::path& at) {
         WriteFile(at, "# SHA256 of the download\n" + std::string(64, 'a') + "  a.bin\n");
       },
       JoinFailure::kChecksumsUnusable},
      {"notes that name no piece", [](const fs::path& at) { WriteFile(at, "see the site\n"); },
       JoinFailure::kChecksumsUnusable},
      {"only the whole file's line",
       [](const fs::path& at) {
         const std::string bytes = ReadFile(at);
         WriteFile(at, bytes.substr(0, bytes.find('\n') + 1));
       },
       JoinFailure::kChecksumsUnusable},
  };
  const std::string bytes = PatternBytes(100003);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    fs::create_directory(dir / "pieces");
    fs::create_directory(dir / "out");
    MakeCheckedPieces(dir / "pieces", "a.bin", bytes, 5);
    const fs::path at = ChecksumPath(dir / "pieces", "a.bin");
    c.arrange(at);
    const std::string held = fs::exists(at) ? ReadFile(at) : "";

    const auto outcome = JoinPieces(dir / "pieces" / "a.bin.bat", dir / "out", {4096});
    ASSERT_TRUE(outcome.ok()) << outcome.error().path;
    EXPECT_EQ(outcome->length, 100003);
    EXPECT_EQ(ListFolder(dir / "out"), std::vector<std::string>{"a.bin"});
    EXPECT_TRUE(ReadFile(dir / "out" / "a.bin") == bytes);
    EXPECT_EQ(fs::exists(at) ? ReadFile(at) : "", held);

    const auto checked = VerifyPieces(dir / "pieces" / "a.bin.bat");
    if (c.verify_failure) {
      ASSERT_FALSE(checked.ok());
      EXPECT_EQ(checked.error().failure, *c.verify_failure);
      EXPECT_EQ(checked.error().path, at);
    } else {
      ASSERT_TRUE(checked.ok()) << checked.error().path;
      EXPECT_TRUE(checked->all_good());
    }
  }
}

// A check tells each piece good, damaged or missing, and whether the pieces together are the
// file the checksums name.
TEST(VerifyPiecesTest, TellsEachPieceGoodDamagedOrMissing) {
  using enum PieceState;
  struct Case {
    std::string label;
    std::function<void(const fs::path& dir)> arrange;
    std::vector<PieceState> states;
    bool whole_good;
    Systems systems = Systems::kBoth;
  };
  const std::vector<Case> cases = {
      {"all good", [](const fs::path&) {}, {kGood, kGood, kGood, kGood}, true},
      {"one damaged, one missing",
       [](const fs::path& dir) {
         FlipByte(PartPath(dir, "a.bin", 2), 100);
         fs::remove(PartPath(dir, "a.bin", 4));
       },
       {kGood, kDamaged, kGood, kMissing},
       false},
      {"the last byte of the last piece damaged",
       [](const fs::path& dir) { FlipByte(PartPath(dir, "a.bin", 4), 25002); },
       {kGood, kGood, kGood, kDamaged},
       false},
      {"a piece cut short",
       [](const fs::path& dir) { fs::resize_file(PartPath(dir, "a.bin", 1), 1000); },
       {kDamaged, kGood, kGood, kGood},
       false},
      {"a folder in a piece's place",
       [](const fs::path& dir) {
         fs::remove(PartPath(dir, "a.bin", 3));
         fs::create_directory(PartPath(dir, "a.bin", 3));
       },
       {kGood, kGood, kMissing, kGood},
       false},
      {"a link in a piece's place",
       [](const fs::path& dir) {
         fs::rename(PartPath(dir, "a.bin", 1), dir / "moved");
         MakeLink(dir / "moved", PartPath(dir, "a.bin", 1));
       },
       {kMissing, kGood, kGood, kGood},
       false,
       Systems::kLinux},
      // Checksums edited since the split.
      {"the whole file's line altered",
       [](const fs::path& dir) { AlterWholeLine(ChecksumPath(dir, "a.bin")); },
       {kGood, kGood, kGood, kGood},
       false},
  };
  for (const auto& c : RowsHere(cases)) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    MakeCheckedPieces(dir.path(), "a.bin", PatternBytes(100003), 4);
    c.arrange(dir.path());
    const auto checked = VerifyPieces(dir / "a.bin.bat");
    ASSERT_TRUE(checked.ok()) << checked.error().path;
    EXPECT_EQ(checked->checksums, ChecksumPath(dir.path(), "a.bin"));
    ASSERT_EQ(checked->pieces.size(), c.states.size());
    for (std::size_t i = 0; i < c.states.size(); ++i) {
      const PieceCheck& piece = checked->pieces[i];
      EXPECT_EQ(piece.path, PartPath(dir.path(), "a.bin", static_cast<int>(i) + 1));
      EXPECT_EQ(piece.state, c.states[i]) << i;
      if (piece.state == kDamaged) {
        EXPECT_EQ(piece.error, EngineErrc::kChecksumMismatch) << piece.error.message();
      }
    }
    EXPECT_EQ(checked->whole_good, c.whole_good);
    EXPECT_EQ(checked->all_good(), c.states == std::vector<PieceState>(4, kGood) && c.whole_good);
    EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
  }
}

// A check reports on what the folder holds when it ends: a piece that is no longer the file it
// read, as it read it, was changed while it was checked, whatever its bytes were found to be. The
// change comes while the first piece is read, before the others are.
TEST(VerifyPiecesTest, TellsAPieceChangedWhileItWasChecked) {
  using enum PieceState;
  struct Case {
    std::string label;
    std::function<void(const fs::path& dir)> change;
    std::vector<PieceState> states;
    // Windows renames no file over one that is open, as the check holds each piece, and takes
    // a removed one's name away only once it is closed.
    Systems systems = Systems::kBoth;
  };
  const std::vector<Case> cases = {
      // As copy tools write a file: in full under another name, then renamed over it.
      {"the last piece replaced by zeros of its size",
       [](const fs::path& dir) {
         const fs::path last = PartPath(dir, "a.bin", 4);
         WriteFile(dir / "copy", std::string(static_cast<std::size_t>(fs::file_size(last)), '\0'));
         fs::rename(dir / "copy", last);
       },
       {kGood, kGood, kGood, kChanged},
       Systems::kLinux},
      {"a piece replaced by a copy of its own bytes",
       [](const fs::path& dir) {
         WriteFile(dir / "copy", ReadFile(PartPath(dir, "a.bin", 3)));
         fs::rename(dir / "copy", PartPath(dir, "a.bin", 3));
       },
       {kGood, kGood, kChanged, kGood},
       Systems::kLinux},
      {"a piece removed",
       [](const fs::path& dir) { fs::remove(PartPath(dir, "a.bin", 2)); },
       {kGood, kChanged, kGood, kGood},
       Systems::kLinux},
      {"the piece being read cut short",
       [](const fs::path& dir) { fs::resize_file(PartPath(dir, "a.bin", 1), 100); },
       {kChanged, kGood, kGood, kGood}},
      // Its bytes are found damaged as well, but not as the folder holds them.
      {"a piece yet to be read grown",
       [](const fs::path& dir) {
         std::ofstream(PartPath(dir, "a.bin", 2), std::ios::binary | std::ios::app) << "more";
       },
       {kGood, kChanged, kGood, kGood}},
  };
  for (const auto& c : RowsHere(cases)) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    MakeCheckedPieces(dir.path(), "a.bin", PatternBytes(100003), 4);
    bool changed = false;
    const auto checked = VerifyPieces(dir / "a.bin.bat", [&](std::int64_t, std::int64_t) {
      if (!changed) {
        changed = true;
        c.change(dir.path());
      }
      return true;
    });
    ASSERT_TRUE(changed);
    ASSERT_TRUE(checked.ok()) << checked.error().path;
    ASSERT_EQ(checked->pieces.size(), c.states.size());
    for (std::size_t i = 0; i < c.states.size(); ++i) {
      EXPECT_EQ(checked->pieces[i].state, c.states[i]) << i;
    }
    EXPECT_FALSE(checked->all_good());
  }
}

TEST(VerifyPiecesTest, StopsWhenProgressSaysSo) {
  TempDir dir;
  MakeCheckedPieces(dir.path(), "a.bin", PatternBytes(3 << 20), 3);
  std::int64_t last_total = 0;
  int calls = 0;
  const auto checked = VerifyPieces(dir / "a.bin.bat", [&](std::int64_t, std::int64_t total) {
    last_total = total;
    return ++calls < 2;
  });
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error().failure, JoinFailure::kCancelled);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(last_total, 3 << 20);
}

}  // namespace
}  // namespace orindel
