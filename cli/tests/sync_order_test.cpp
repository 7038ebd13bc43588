// The order in which a run asks the system to keep its files, as strace records the real
// orindel-split and a save of the settings file. A power cut keeps only what was synced, so each
// name must come after the bytes it names are on the disk, and the script only after the pieces
// and the checksums that it stands for, names and all. No other test sees a sync that is missing:
// the files are the same without it until the power goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "cli/tests/process.h"
#include "settings/ini_file.h"
#include "test_support/child_process.h"
#include "test_support/test_support.h"

namespace orindel::testing {
namespace {

namespace fs = std::filesystem;

// The settings file's save, in a process of its own for strace to follow.
ORINDEL_CHILD_MAIN(SaveSettings) {
  settings::WriteIniString("Split", "Parts", "3", args.at(0));
  return 0;
}

// One call, as strace -y shows it: a descriptor with the path it stands for.
struct Call {
  std::string name;
  std::string args;
  std::string result;  // what follows "= ", with the path of a descriptor returned
};

// What a call did to a file, in the order of the calls.
struct Event {
  enum class Kind { kOpen, kSync, kRename, kLink } kind;
  int fd = -1;       // opened or synced; for a link, the descriptor of /proc/self/fd/N
  fs::path path;     // opened or synced; for a rename, the old name
  fs::path target;   // the name a rename or a link gives
  std::size_t line;  // in the trace, for the messages
};

// The quoted strings and the descriptors with their paths among a call's arguments, in order.
std::vector<std::string> Strings(const std::string& args) {
  static const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
  std::vector<std::string> strings;
  for (auto it = std::sregex_iterator(args.begin(), args.end(), quoted);
       it != std::sregex_iterator(); ++it) {
    strings.push_back((*it)[1]);
  }
  return strings;
}

std::vector<fs::path> DescriptorPaths(const std::string& args) {
  static const std::regex descriptor(R"re((?:\d+|AT_FDCWD)<([^>]*)>)re");
  std::vector<fs::path> paths;
  for (auto it = std::sregex_iterator(args.begin(), args.end(), descriptor);
       it != std::sregex_iterator(); ++it) {
    paths.emplace_back((*it)[1].str());
  }
  return paths;
}

// The calls of every thread, each at the line where it ended: a call that another thread's
// interrupted is put together from its two lines.
std::vector<Call> ReadTrace(const std::string& text) {
  static const std::regex whole(R"re(^\d+\s+(\w+)\((.*)\)\s+= (.*)$)re");
  static const std::regex unfinished(R"re(^(\d+)\s+(\w+)\((.*) <unfinished \.\.\.>$)re");
  static const std::regex resumed(R"re(^(\d+)\s+<\.\.\. (\w+) resumed>(.*)\)\s+= (.*)$)re");
  std::vector<Call> calls;
  std::map<std::string, Call> pending;  // by thread
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, unfinished)) {
      pending[match[1]] = {match[2], match[3], {}};
    } else if (std::regex_match(line, match, resumed)) {
      Call call = pending[match[1]];
      call.args += match[3];
      call.result = match[4];
      calls.push_back(call);
    } else if (std::regex_match(line, match, whole)) {
      calls.push_back({match[1], match[2], match[3]});
    }
  }
  return calls;
}

std::vector<Event> EventsOf(const std::vector<Call>& calls) {
  static const std::regex returned(R"re(^(\d+)<([^>]*)>)re");
  static const std::regex synced(R"re(^(\d+)<([^>]*)>)re");
  std::vector<Event> events;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    std::smatch match;
    if (call.name == "openat" && std::regex_search(call.result, match, returned)) {
      events.push_back({Event::Kind::kOpen, std::stoi(match[1]), match[2].str(), {}, i});
    } else if ((call.name == "fsync" || call.name == "fdatasync") && call.result.starts_with("0") &&
               std::regex_search(call.args, match, synced)) {
      events.push_back({Event::Kind::kSync, std::stoi(match[1]), match[2].str(), {}, i});
    } else if ((call.name == "renameat2" || call.name == "renameat") &&
               call.result.starts_with("0")) {
      const auto names = Strings(call.args);
      const auto folders = DescriptorPaths(call.args);
      if (names.size() == 2 && folders.size() == 2) {
        events.push_back(
            {Event::Kind::kRename, -1, folders[0] / names[0], folders[1] / names[1], i});
      }
    } else if (call.name == "linkat" && call.result.starts_with("0")) {
      const auto names = Strings(call.args);
      const auto folders = DescriptorPaths(call.args);
      // The first folder may be the working folder, which strace shows without its path.
      if (names.size() == 2 && !folders.empty() && names[0].starts_with("/proc/self/fd/")) {
        events.push_back(
            {Event::Kind::kLink, std::stoi(names[0].substr(14)), {}, folders.back() / names[1], i});
      }
    }
  }
  return events;
}

// A run of a program under strace, and what it asked of the system about its files.
struct Traced {
  ProcessResult run;
  std::string trace;
  std::vector<Event> events;

  // The event that gave `target` its name, if one did.
  std::optional<std::size_t> Placing(const fs::path& target) const {
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Event& e = events[i];
      if ((e.kind == Event::Kind::kRename || e.kind == Event::Kind::kLink) && e.target == target) {
        return i;
      }
    }
    return std::nullopt;
  }

  // The syncs of `path` (or of the folder at it), by their place among the events.
  std::vector<std::size_t> SyncsOf(const fs::path& path) const {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i].kind == Event::Kind::kSync && events[i].path == path) {
        found.push_back(i);
      }
    }
    return found;
  }

  std::size_t SyncCount() const {
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [](const Event& e) { return e.kind == Event::Kind::kSync; }));
  }

  // Whether the file that took `target`'s name at `placed` was synced before: a named one by its
  // old name, an unnamed one by its descriptor since it was opened.
  bool SyncedBefore(std::size_t placed) const {
    const Event& place = events[placed];
    for (std::size_t i = placed; i-- > 0;) {
      const Event& e = events[i];
      if (place.kind == Event::Kind::kLink && e.kind == Event::Kind::kOpen && e.fd == place.fd) {
        return false;  // opened here, and not synced since
      }
      if (e.kind == Event::Kind::kSync &&
          (place.kind == Event::Kind::kLink ? e.fd == place.fd : e.path == place.path)) {
        return true;
      }
    }
    return false;
  }

  // Whether `folder` was synced after event `from` and before `to` (the end when none).
  bool FolderSyncedBetween(const fs::path& folder, std::size_t from,
                           std::optional<std::size_t> to = std::nullopt) const {
    const auto syncs = SyncsOf(folder);
    return std::any_of(syncs.begin(), syncs.end(),
                       [&](std::size_t i) { return i > from && (!to || i < *to); });
  }
};

Traced Trace(const std::vector<std::string>& program) {
  const TempDir logs;
  const fs::path log = logs / "trace";
  std::vector<std::string> argv = {"strace",
                                   "-f",
                                   "-y",
                                   "-qq",
                                   "-o",
                                   Utf8FromPath(log),
                                   "-e",
                                   "trace=fsync,fdatasync,sync_file_range,renameat2,renameat,"
                                   "linkat,openat"};
  argv.insert(argv.end(), program.begin(), program.end());
  ProcessOptions options;
  options.variables["LC_ALL"] = "C";
  // Under the sanitizers: the leak check cannot run in a process that strace follows.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  options.variables["ASAN_OPTIONS"] =
      std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
  Traced traced;
  traced.run = RunProcessOnce(argv, options);
  traced.trace = fs::exists(log) ? ReadFile(log) : std::string();
  traced.events = EventsOf(ReadTrace(traced.trace));
  return traced;
}

Traced TraceSplitter(const std::vector<std::string>& args) {
  std::vector<std::string> program = {SplitterPath()};
  program.insert(program.end(), args.begin(), args.end());
  return Trace(program);
}

constexpr int kPieces = 3;

fs::path Piece(const fs::path& folder, int index) {
  return folder / ("data.bin[0" + std::to_string(index) + "].bun");
}

// Every piece synced, then the folder that holds their names, then the script's draft, then its
// rename, then the folder again; with checksums, their file synced, in place and its name synced
// before the script takes its own.
TEST(SyncOrderTest, ASplitKeepsEachFileBeforeTheNameThatStandsForIt) {
  for (const bool checksums : {false, true}) {
    SCOPED_TRACE(checksums ? "with checksums" : "without checksums");
    TempDir dir;
    const fs::path out = fs::canonical(dir.path()) / "out";
    WriteFile(dir / "data.bin", PatternBytes(100003));
    fs::create_directory(out);
    std::vector<std::string> args = {"split",   Utf8FromPath(dir / "data.bin"),
                                     "--parts", std::to_string(kPieces),
                                     "--to",    Utf8FromPath(out)};
    if (checksums) {
      args.push_back("--checksums");
    }
    const Traced traced = TraceSplitter(args);
    ASSERT_EQ(traced.run.exit_status, 0) << traced.run.err;

    const auto script = traced.Placing(out / "data.bin.bat");
    ASSERT_TRUE(script) << "no rename gave the script its name:\n" << traced.trace;
    EXPECT_EQ(traced.events[*script].path, out / "data.bin.bat.tmp");
    std::size_t last_piece = 0;
    for (int index = 1; index <= kPieces; ++index) {
      const auto syncs = traced.SyncsOf(Piece(out, index));
      ASSERT_FALSE(syncs.empty()) << "piece " << index << " was never synced";
      last_piece = std::max(last_piece, syncs.front());
    }
    EXPECT_TRUE(traced.FolderSyncedBetween(out, last_piece, *script))
        << "the pieces' names are not synced before the script's rename";
    const auto draft = traced.SyncsOf(out / "data.bin.bat.tmp");
    EXPECT_TRUE(std::any_of(draft.begin(), draft.end(), [&](std::size_t i) {
      return i > last_piece && i < *script;
    })) << "the script's draft is not synced after the pieces and before its rename";
    EXPECT_TRUE(traced.FolderSyncedBetween(out, *script)) << "the script's name is not synced";

    const auto sums = traced.Placing(out / "data.bin.sha256");
    EXPECT_EQ(sums.has_value(), checksums);
    if (sums) {
      EXPECT_LT(*sums, *script) << "the checksums take their name after the script";
      EXPECT_TRUE(traced.SyncedBefore(*sums)) << "the checksums are named before they are synced";
      EXPECT_TRUE(traced.FolderSyncedBetween(out, *sums, *script))
          << "the checksums' name is not synced before the script's rename";
    }
  }
}

// The file rebuilt is synced before it takes its name, and its folder after.
TEST(SyncOrderTest, AJoinKeepsTheFileBeforeItsName) {
  TempDir dir;
  const fs::path root = fs::canonical(dir.path());
  WriteFile(root / "data.bin", PatternBytes(100003));
  fs::create_directory(root / "out");
  fs::create_directory(root / "joined");
  const ProcessResult split = RunSplitter({"split", Utf8FromPath(root / "data.bin"), "--parts", "3",
                                           "--to", Utf8FromPath(root / "out")});
  ASSERT_EQ(split.exit_status, 0) << split.err;

  const Traced traced = TraceSplitter(
      {"join", Utf8FromPath(root / "out" / "data.bin.bat"), "--to", Utf8FromPath(root / "joined")});
  ASSERT_EQ(traced.run.exit_status, 0) << traced.run.err;
  const auto placed = traced.Placing(root / "joined" / "data.bin");
  ASSERT_TRUE(placed) << "nothing gave the rebuilt file its name:\n" << traced.trace;
  EXPECT_TRUE(traced.SyncedBefore(*placed)) << "the rebuilt file is named before it is synced";
  EXPECT_TRUE(traced.FolderSyncedBetween(root / "joined", *placed))
      << "the rebuilt file's name is not synced";
}

// A run asked to leave its files to the cache waits for none of them.
TEST(SyncOrderTest, ASplitWithoutSyncsSyncsNothing) {
  TempDir dir;
  WriteFile(dir / "data.bin", PatternBytes(100003));
  fs::create_directory(dir / "out");
  const Traced traced =
      TraceSplitter({"split", Utf8FromPath(dir / "data.bin"), "--parts", std::to_string(kPieces),
                     "--to", Utf8FromPath(dir / "out"), "--checksums", "--no-sync"});
  ASSERT_EQ(traced.run.exit_status, 0) << traced.run.err;
  ASSERT_TRUE(traced.Placing(fs::canonical(dir / "out") / "data.bin.bat"))
      << "strace saw no script take its name:\n"
      << traced.trace;
  EXPECT_EQ(traced.SyncCount(), 0u) << traced.trace;
}

// The settings file's new copy is on the disk before it takes the old one's place, and its name
// after.
TEST(SyncOrderTest, TheSettingsFileIsKeptBeforeItReplacesTheOldOne) {
  TempDir dir;
  const fs::path ini = fs::canonical(dir.path()) / "Orindel.ini";
  WriteFile(ini, "[Split]\r\nParts=2\r\n");
  const Traced traced = Trace({Utf8FromPath(fs::read_symlink("/proc/self/exe")),
                               "--orindel-child=SaveSettings", Utf8FromPath(ini)});
  ASSERT_EQ(traced.run.exit_status, 0) << traced.run.err;
  ASSERT_NE(ReadFile(ini).find("Parts=3"), std::string::npos);
  const auto placed = traced.Placing(ini);
  ASSERT_TRUE(placed) << "no rename gave the settings file its name:\n" << traced.trace;
  EXPECT_TRUE(traced.SyncedBefore(*placed)) << "the new settings are named before they are synced";
  EXPECT_TRUE(traced.FolderSyncedBetween(ini.parent_path(), *placed))
      << "the settings file's name is not synced";
}

}  // namespace
}  // namespace orindel::testing
