// orindel-split and a power cut: the real program splits onto an XFS or ext4 file system in a loop
// image, the file system is stopped at once without flushing its log (as a power cut stops it),
// and mounted again, which replays the log. What stands then is what a machine would find after
// the cut. A NAME.bat may stand only beside pieces that rebuild its file exactly, and a split that
// said it was done is there whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cli/tests/process.h"
#include "test_support/test_support.h"

namespace orindel::testing {
namespace {

namespace fs = std::filesystem;

// The full path of a system tool, which may stand in an sbin folder outside a user's PATH; empty
// when the system has none.
std::string Tool(const std::string& name) {
  std::string folders = "/usr/sbin:/sbin";
  if (const char* path = std::getenv("PATH")) {
    folders = std::string(path) + ":" + folders;
  }
  std::istringstream list(folders);
  for (std::string folder; std::getline(list, folder, ':');) {
    const fs::path candidate = fs::path(folder) / name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate.string();
    }
  }
  return {};
}

ProcessResult RunTool(const std::vector<std::string>& argv) {
  ProcessOptions options;
  options.variables["LC_ALL"] = "C";
  return RunProcessOnce(argv, options);
}

// A file system of `type` made in a sparse image file and mounted through a loop device on a
// folder of the test's own. At the end it is unmounted and every loop device that reads the image
// is let go, whatever happened in between.
class LoopMount {
 public:
  explicit LoopMount(const std::string& type) : image_(dir_ / "image"), path_(dir_ / "mounted") {
    for (const char* tool : {"mount", "umount", "losetup", "xfs_io"}) {
      if (Tool(tool).empty()) {
        problem_ = std::string("needs ") + tool + " (util-linux, xfsprogs)";
        return;
      }
    }
    const std::string mkfs = Tool("mkfs." + type);
    if (mkfs.empty()) {
      problem_ = "needs mkfs." + type;
      return;
    }
    fs::create_directory(path_);
    // XFS makes no file system of less than 300 MiB; the image takes room only where written.
    WriteFile(image_, "");
    fs::resize_file(image_, std::uintmax_t{512} << 20);
    const ProcessResult made = RunTool({mkfs, "-q", type == "xfs" ? "-f" : "-F", image_.string()});
    if (made.exit_status != 0) {
      problem_ = "mkfs." + type + " failed: " + made.err;
      return;
    }
    Mount();
  }

  ~LoopMount() {
    if (mounted_ && RunTool({Tool("umount"), path_.string()}).exit_status != 0) {
      RunTool({Tool("umount"), "-l", path_.string()});
    }
    // A device left attached (the mount sets it to go with the unmount) is let go here.
    const ProcessResult attached =
        RunTool({Tool("losetup"), "-n", "-O", "NAME", "-j", image_.string()});
    std::istringstream devices(attached.out);
    for (std::string device; std::getline(devices, device);) {
      if (!device.empty()) {
        RunTool({Tool("losetup"), "-d", device});
      }
    }
  }

  LoopMount(const LoopMount&) = delete;
  LoopMount& operator=(const LoopMount&) = delete;

  // Why the file system could not be made and mounted here, or empty when it is mounted.
  const std::string& problem() const { return problem_; }
  const fs::path& path() const { return path_; }

  // Stops the file system at once: what its log had not yet written is lost. Whether it worked.
  bool CutPower() {
    return RunTool({Tool("xfs_io"), "-x", "-c", "shutdown", path_.string()}).exit_status == 0;
  }

  // Unmounts the stopped file system and mounts it again, which replays its log.
  bool Remount() {
    if (RunTool({Tool("umount"), path_.string()}).exit_status != 0) {
      return false;
    }
    mounted_ = false;
    return Mount();
  }

 private:
  bool Mount() {
    const ProcessResult mounted =
        RunTool({Tool("mount"), "-o", "loop", image_.string(), path_.string()});
    mounted_ = mounted.exit_status == 0;
    if (!mounted_) {
      problem_ = "cannot mount a loop image here: " + mounted.err;
    }
    return mounted_;
  }

  TempDir dir_;
  fs::path image_;
  fs::path path_;
  bool mounted_ = false;
  std::string problem_;
};

// One file that the rounds split, in a folder of its own off the file system that is cut.
struct Source {
  Source(std::size_t length, std::uint32_t seed, int count)
      : bytes(PatternBytes(length, seed)), parts(count) {
    WriteFile(path(), bytes);
  }
  fs::path path() const { return dir / "data.bin"; }

  TempDir dir;
  std::string bytes;
  int parts;
};

// A new folder at `path` that a power cut keeps: its name is on the disk before a split writes
// into it, as a user's save folder is long before.
void MakeLastingFolder(const fs::path& path) {
  fs::create_directory(path);
  const int parent = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(parent, 0);
  EXPECT_EQ(::fsync(parent), 0);
  ::close(parent);
}

ProcessResult Split(const Source& source, const fs::path& folder, bool checksums) {
  std::vector<std::string> args = {
      "split", source.path().string(), "--parts", std::to_string(source.parts),
      "--to",  folder.string(),        "--quiet"};
  if (checksums) {
    args.push_back("--checksums");
  }
  ProcessOptions options;
  options.variables["LC_ALL"] = "C";
  return RunSplitter(args, options);
}

// What `folder` holds after the cut, judged: a script stands only beside pieces that its own join
// rebuilds into one of `sources` byte for byte (and, with checksums, beside checksums that verify
// accepts); `done`, when given, is the source of a split that said it was done before the cut,
// which must stand whole.
void ExpectNoScriptBesideBadPieces(const fs::path& folder, bool checksums,
                                   const std::vector<const Source*>& sources, const Source* done) {
  const fs::path script = folder / "data.bin.bat";
  const std::vector<std::string> listed = ListFolder(folder);
  std::string files;
  for (const std::string& name : listed) {
    files += " " + name + " (" + std::to_string(fs::file_size(folder / name)) + ")";
  }
  SCOPED_TRACE("the folder holds:" + files);
  if (!fs::exists(script)) {
    EXPECT_EQ(done, nullptr) << "a split that said it was done left no script";
    return;
  }
  TempDir out;
  const ProcessResult joined = RunSplitter({"join", script.string(), "--to", out.path().string()});
  ASSERT_EQ(joined.exit_status, 0) << "the script stands, but its join refuses: " << joined.err;
  const std::string rebuilt = ReadFile(out / "data.bin");
  const Source* rebuilt_from = nullptr;
  for (const Source* source : sources) {
    if (rebuilt == source->bytes) {
      rebuilt_from = source;
    }
  }
  ASSERT_NE(rebuilt_from, nullptr) << "the script stands beside pieces that rebuild another file, "
                                   << rebuilt.size() << " bytes";
  if (done != nullptr) {
    EXPECT_EQ(rebuilt_from, done) << "the script of a split that said it was done is gone";
  }
  if (checksums) {
    const ProcessResult verified = RunSplitter({"verify", script.string()});
    EXPECT_EQ(verified.exit_status, 0) << verified.out << verified.err;
  }
}

enum class Cut { kInTheMiddle, kRightAfter };

struct Round {
  bool checksums;
  bool over_earlier;  // a split of another file of the same name stands in the folder already
  Cut cut;
};

class PowerCutTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PowerCutTest, AScriptStandsOnlyBesidePiecesThatRebuildItsFile) {
  LoopMount disk(GetParam());
  if (!disk.problem().empty()) {
    GTEST_SKIP() << disk.problem();
  }
  // The earlier split has more pieces than the new one, so that its last pieces are only removed.
  const Source earlier(std::size_t{24} << 20 | 12345, 1, 7);
  const Source source(std::size_t{32} << 20 | 777, 2, 5);

  // The cut in the middle falls anywhere from the start to about where an uncut split ends; the
  // seed is printed, so that a failing round can be run again as it was.
  const std::random_device::result_type seed = std::random_device{}();
  std::mt19937 random(seed);
  std::vector<Round> rounds;
  for (const bool checksums : {false, true}) {
    for (const bool over_earlier : {false, true}) {
      rounds.push_back({checksums, over_earlier, Cut::kRightAfter});
      for (int i = 0; i < 6; ++i) {
        rounds.push_back({checksums, over_earlier, Cut::kInTheMiddle});
      }
    }
  }
  std::chrono::microseconds uncut(0);
  int number = 0;
  for (const Round& round : rounds) {
    const fs::path folder = disk.path() / ("round" + std::to_string(++number));
    MakeLastingFolder(folder);
    std::ostringstream trace;
    trace << GetParam() << ", round " << number << " (seed " << seed
          << "): " << (round.checksums ? "--checksums, " : "")
          << (round.over_earlier ? "over an earlier split, " : "");
    if (round.over_earlier) {
      const ProcessResult done = Split(earlier, folder, round.checksums);
      ASSERT_EQ(done.exit_status, 0) << trace.str() << "the earlier split failed: " << done.err;
    }
    std::optional<ProcessResult> split;
    if (round.cut == Cut::kRightAfter) {
      trace << "the power cut right after the split returned";
      const auto start = std::chrono::steady_clock::now();
      split = Split(source, folder, round.checksums);
      uncut = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - start);
      ASSERT_EQ(split->exit_status, 0) << trace.str() << "\n" << split->err;
      ASSERT_TRUE(disk.CutPower()) << trace.str();
    } else {
      const std::chrono::microseconds delay(
          std::uniform_int_distribution<std::int64_t>(0, uncut.count())(random));
      trace << "the power cut " << delay.count() / 1000 << " ms into the split";
      std::thread running([&] { split = Split(source, folder, round.checksums); });
      std::this_thread::sleep_for(delay);
      const bool cut = disk.CutPower();
      running.join();
      ASSERT_TRUE(cut) << trace.str();
    }
    SCOPED_TRACE(trace.str() + (split->exit_status == 0 ? ", which said it was done" : ""));
    ASSERT_TRUE(disk.Remount()) << disk.problem();
    std::vector<const Source*> sources = {&source};
    if (round.over_earlier) {
      sources.push_back(&earlier);
    }
    ExpectNoScriptBesideBadPieces(folder, round.checksums, sources,
                                  split->exit_status == 0 ? &source : nullptr);
    fs::remove_all(folder);  // room for the next round
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, PowerCutTest, ::testing::Values("xfs", "ext4"),
                         [](const auto& file_system) { return std::string(file_system.param); });

// The cut that a random moment almost never hits: the one between a file's taking its name and
// the folder's reaching the disk. strace holds the call that gives the name at its return, the
// test waits until the name is there and cuts the power then, so the folder's sync that follows
// meets a stopped file system. A run that says it is done must have a name that stays.
struct NameCase {
  const char* label;  // what takes its name
  const char* call;   // the system call that gives the file its name, held at its return
  bool checksums;
  bool join;  // the join of a split made before, rather than the split
};

void PrintTo(const NameCase& row, std::ostream* out) {
  *out << row.label;
}

class PowerCutAfterTheNameTest
    : public ::testing::TestWithParam<std::tuple<std::string, NameCase>> {};

TEST_P(PowerCutAfterTheNameTest, ARunThatSaysItIsDoneKeepsWhatItNamed) {
  const auto& [file_system, row] = GetParam();
  const std::string strace = Tool("strace");
  if (strace.empty()) {
    GTEST_SKIP() << "needs strace";
  }
  LoopMount disk(file_system);
  if (!disk.problem().empty()) {
    GTEST_SKIP() << disk.problem();
  }
  const Source source(std::size_t{4} << 20 | 321, 3, 4);
  const fs::path folder = disk.path() / "out";
  MakeLastingFolder(folder);
  const fs::path joined = disk.path() / "joined";
  std::vector<std::string> args;
  fs::path named;
  if (row.join) {
    const ProcessResult split = Split(source, folder, row.checksums);
    ASSERT_EQ(split.exit_status, 0) << split.err;
    MakeLastingFolder(joined);
    args = {"join", (folder / "data.bin.bat").string(), "--to", joined.string()};
    named = joined / "data.bin";
  } else {
    args = {"split", source.path().string(), "--parts", "4", "--to", folder.string()};
    if (row.checksums) {
      args.push_back("--checksums");
    }
    named = folder / "data.bin.bat";
  }
  std::vector<std::string> argv = {strace,
                                   "-f",
                                   "-qq",
                                   "-o",
                                   "/dev/null",
                                   "-e",
                                   std::string("trace=") + row.call,
                                   "-e",
                                   std::string("inject=") + row.call + ":delay_exit=3000000",
                                   SplitterPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessOptions options;
  options.variables["LC_ALL"] = "C";
  // The run goes on beside the test, which cuts the power as soon as the name is there.
  Process running(argv, options);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(named) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool appeared = fs::exists(named);
  const bool cut = disk.CutPower();
  const ProcessResult run = running.Wait();
  ASSERT_TRUE(appeared) << "the run never gave " << named << " its name: " << run.err;
  ASSERT_TRUE(cut);
  SCOPED_TRACE(std::string("the cut after the name of the ") + row.label +
               (run.exit_status == 0 ? ", which said it was done" : "") + ": " + run.err);
  ASSERT_TRUE(disk.Remount()) << disk.problem();
  if (row.join) {
    if (run.exit_status == 0) {
      ASSERT_TRUE(fs::exists(named)) << "a join that said it was done left no file";
      EXPECT_TRUE(ReadFile(named) == source.bytes);
    }
  } else {
    ExpectNoScriptBesideBadPieces(folder, row.checksums, {&source},
                                  run.exit_status == 0 ? &source : nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, PowerCutAfterTheNameTest,
    ::testing::Combine(::testing::Values(std::string("xfs"), std::string("ext4")),
                       ::testing::Values(NameCase{"script", "renameat2", false, false},
                                         NameCase{"checksums", "linkat", true, false},
                                         NameCase{"rebuilt_file", "linkat", false, true})),
    [](const auto& test) { return std::get<0>(test.param) + "_" + std::get<1>(test.param).label; });

}  // namespace
}  // namespace orindel::testing
