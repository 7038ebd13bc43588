// Join scripts that orindel-split wrote, run by a real command interpreter: Wine's cmd in a
// Japanese locale, which reads the script in code page 932 as Windows does. Built for Windows, the
// tests run inside Wine already, with the Windows orindel-split and the prefix's own cmd.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "base/path_text.h"
#include "cli/tests/process.h"
#include "test_support/test_support.h"

namespace orindel::testing {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
std::optional<fs::path> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

// Debian keeps the 64-bit loader out of PATH.
std::optional<fs::path> FindWine() {
  if (::access("/usr/lib/wine/wine64", X_OK) == 0) {
    return fs::path("/usr/lib/wine/wine64");
  }
  if (auto wine64 = FindOnPath("wine64")) {
    return wine64;
  }
  return FindOnPath("wine");
}

std::optional<fs::path> FindWineServer(const fs::path& wine) {
  const fs::path beside = wine.parent_path() / "wineserver";
  if (::access(beside.c_str(), X_OK) == 0) {
    return beside;
  }
  if (::access("/usr/lib/wine/wineserver", X_OK) == 0) {
    return fs::path("/usr/lib/wine/wineserver");
  }
  return FindOnPath("wineserver");
}

#endif

std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : ListFolder(folder)) {
    files[name] = ReadFile(folder / PathFromUtf8(name));
  }
  return files;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

// cmd prints in the code page of its locale; shown decoded where that works.
std::string Readable(const std::string& cp932) {
  return DecodeCp932(cp932).value_or(cp932);
}

struct WineCase {
  const char* label;
  std::string name;
  std::size_t length;
  int count;
};

void PrintTo(const WineCase& row, std::ostream* out) {
  *out << row.name;
}

class WineJoinTest : public ::testing::TestWithParam<WineCase> {
 public:
  // One prefix and one compiled locale for every case: setting a prefix up takes seconds.
  static void SetUpTestSuite() {
#ifdef _WIN32
    interpreter_ = {"cmd"};
#else
    const std::optional<fs::path> wine = FindWine();
    if (!wine) {
      return;
    }
    wine_ = *wine;
    home_ = std::make_unique<TempDir>();
    const ProcessResult locale =
        RunProcess({"localedef", "-i", "ja_JP", "-f", "UTF-8", (*home_ / "ja_JP.UTF-8").string()});
    if (!fs::exists(*home_ / "ja_JP.UTF-8")) {
      setup_problem_ = "localedef cannot make ja_JP.UTF-8: " + locale.err;
      return;
    }
    environment_ = {
        {"LOCPATH", home_->path().string()},
        {"LANG", "ja_JP.UTF-8"},
        {"LC_ALL", "ja_JP.UTF-8"},
        {"WINEDEBUG", "-all"},
        {"WINEPREFIX", (*home_ / "prefix").string()},
        // cmd needs no window; without a display nothing tries to open one.
        {"DISPLAY", ""},
        // Neither .NET nor the HTML engine is needed, so the new prefix does not look for them.
        {"WINEDLLOVERRIDES", "mscoree,mshtml="},
    };
    ProcessOptions options;
    options.working_folder = home_->path();
    options.variables = environment_;
    const ProcessResult warm_up = RunProcess({wine_.string(), "cmd", "/c", "exit"}, options);
    if (warm_up.exit_status != 0) {
      setup_problem_ = "Wine cannot start cmd: " + warm_up.err;
    }
    interpreter_ = {wine_.string(), "cmd"};
#endif
  }

  static void TearDownTestSuite() {
#ifndef _WIN32
    if (home_ != nullptr) {
      // The prefix's server lingers after the last program; it goes before its folder does.
      if (const std::optional<fs::path> server = FindWineServer(wine_)) {
        ProcessOptions options;
        options.variables = environment_;
        RunProcess({server->string(), "-k"}, options);
        RunProcess({server->string(), "-w"}, options);
      }
      home_.reset();
    }
#endif
  }

 protected:
  void SetUp() override {
    if (interpreter_.empty()) {
      GTEST_SKIP() << "wine is not installed";
    }
    ASSERT_EQ(setup_problem_, "");
  }

  // Runs the script as cmd /c join.bat in `folder`, under a plain name: given NAME.bat, cmd
  // would parse NAME itself, and "&" or "(" in it would fail for reasons outside the script.
  static ProcessResult RunJoinScript(const fs::path& folder) {
    ProcessOptions options;
    options.working_folder = folder;
    options.variables = environment_;
    std::vector<std::string> command = interpreter_;
    command.insert(command.end(), {"/c", "join.bat"});
    return RunProcess(command, options);
  }

  static inline std::vector<std::string> interpreter_;  // cmd, and what starts it
  static inline fs::path wine_;
  static inline std::unique_ptr<TempDir> home_;
  static inline std::map<std::string, std::string> environment_;
  static inline std::string setup_problem_;
};

TEST_P(WineJoinTest, ScriptRebuildsTheSourceAndThenRefusesToOverwriteIt) {
  const WineCase& row = GetParam();
  TempDir dir;
  fs::create_directories(dir / "source");
  fs::create_directories(dir / "pieces");
  const std::string bytes = PatternBytes(row.length, 13);
  const fs::path source = dir / "source" / PathFromUtf8(row.name);
  const fs::path rebuilt = dir / "pieces" / PathFromUtf8(row.name);
  WriteFile(source, bytes);
  const ProcessResult split =
      RunSplitter({"split", Utf8FromPath(source), "--parts", std::to_string(row.count), "--to",
                   Utf8FromPath(dir / "pieces"), "--quiet"});
  ASSERT_EQ(split.exit_status, 0) << split.err;
  fs::copy_file(dir / "pieces" / PathFromUtf8(row.name + ".bat"), dir / "pieces" / "join.bat");

  const std::optional<std::string> refusal = EncodeCp932(row.name + " が存在しています。");
  ASSERT_TRUE(refusal.has_value());

  const ProcessResult first = RunJoinScript(dir / "pieces");
  ASSERT_TRUE(fs::exists(rebuilt)) << Readable(first.out) << first.err;
  EXPECT_TRUE(ReadFile(rebuilt) == bytes) << "the rebuilt file differs";
  const std::vector<std::string> first_lines = Lines(first.out);
  EXPECT_EQ(std::find(first_lines.begin(), first_lines.end(), *refusal), first_lines.end())
      << Readable(first.out);

  // With the file there, the script only says so.
  const auto before = Snapshot(dir / "pieces");
  const ProcessResult second = RunJoinScript(dir / "pieces");
  const std::vector<std::string> lines = Lines(second.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), *refusal), lines.end()) << Readable(second.out);
  EXPECT_EQ(Snapshot(dir / "pieces"), before);
}

// The checksums beside the pieces change nothing for the script: cmd rebuilds the file from them
// all the same, and leaves the pieces as verify finds them good.
TEST_P(WineJoinTest, ScriptRebuildsTheSourceBesideItsChecksums) {
  const WineCase& row = GetParam();
  TempDir dir;
  fs::create_directories(dir / "source");
  fs::create_directories(dir / "pieces");
  const std::string bytes = PatternBytes(row.length, 17);
  WriteFile(dir / "source" / PathFromUtf8(row.name), bytes);
  const ProcessResult split = RunSplitter(
      {"split", Utf8FromPath(dir / "source" / PathFromUtf8(row.name)), "--parts",
       std::to_string(row.count), "--to", Utf8FromPath(dir / "pieces"), "--quiet", "--checksums"});
  ASSERT_EQ(split.exit_status, 0) << split.err;
  ASSERT_TRUE(fs::exists(dir / "pieces" / PathFromUtf8(row.name + ".sha256")));
  fs::copy_file(dir / "pieces" / PathFromUtf8(row.name + ".bat"), dir / "pieces" / "join.bat");

  const ProcessResult joined = RunJoinScript(dir / "pieces");

  const fs::path rebuilt = dir / "pieces" / PathFromUtf8(row.name);
  ASSERT_TRUE(fs::exists(rebuilt)) << Readable(joined.out) << joined.err;
  EXPECT_TRUE(ReadFile(rebuilt) == bytes) << "the rebuilt file differs";
  const ProcessResult verify =
      RunSplitter({"verify", Utf8FromPath(dir / "pieces" / PathFromUtf8(row.name + ".bat"))});
  EXPECT_EQ(verify.exit_status, 0) << verify.out << verify.err;
}

INSTANTIATE_TEST_SUITE_P(
    Names, WineJoinTest,
    ::testing::Values(WineCase{"plain", "report.pdf", 100000, 3},
                      WineCase{"spaces_brackets_and_punctuation", "my file [v2] (final), copy.dat",
                               65537, 4},
                      // "% off & 100%" would read as a variable if the percent signs were not
                      // doubled.
                      WineCase{"percent_ampersand_and_caret", "50% off & 100%more^2.txt", 3001, 2},
                      // Both characters end in the byte 0x5C, which is "\" on its own.
                      WineCase{"japanese", "ソフト表 予定.txt", 10000, 12}),
    [](const auto& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace orindel::testing
