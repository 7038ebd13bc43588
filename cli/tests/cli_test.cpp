// orindel-split end to end: the built executable on temporary folders, judged by its exit status,
// what it prints and the files it leaves.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "base/os_error.h"
#include "base/path_text.h"
#include "base/sha256.h"
#include "cli/tests/process.h"
#include "engine/join_script.h"
#include "test_support/test_support.h"

namespace orindel::testing {
namespace {

namespace fs = std::filesystem;

// The folder's files with their bytes, to show that a refused command changed nothing.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : ListFolder(folder)) {
    files[name] = ReadFile(folder / PathFromUtf8(name));
  }
  return files;
}

std::string PieceName(const std::string& bare, int index) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", index);
  return bare + "[" + digits + "].bun";
}

// What a split into `count` pieces leaves in its folder, sorted as ListFolder sorts.
std::vector<std::string> SplitOutput(const std::string& bare, int count) {
  std::vector<std::string> names = {bare + ".bat"};
  for (int index = 1; index <= count; ++index) {
    names.push_back(PieceName(bare, index));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string TestName(const std::string& label) {
  std::string name;
  for (char c : label) {
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
}

ProcessOptions In(const fs::path& folder) {
  ProcessOptions options;
  options.working_folder = folder;
  options.variables["LC_ALL"] = "C";
  return options;
}

// ---------------------------------------------------------------------------------------------
// Usage errors: status 2, a message, and nothing written.

struct UsageCase {
  const char* label;
  std::vector<std::string> args;  // run in a folder holding src.bin, 990 bytes
  std::string message_part = "";  // somewhere in the message, when given
};

void PrintTo(const UsageCase& row, std::ostream* out) {
  *out << row.label;
}

class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, ExitsWithTwoAndWritesNothing) {
  TempDir dir;
  WriteFile(dir / "src.bin", PatternBytes(990));

  const ProcessResult result = RunSplitter(GetParam().args, In(dir.path()));

  EXPECT_EQ(result.exit_status, 2) << result.err;
  EXPECT_EQ(result.err.rfind("orindel-split: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find(GetParam().message_part), std::string::npos) << result.err;
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"src.bin"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    ::testing::Values(
        UsageCase{"no subcommand", {}},
        UsageCase{"unknown subcommand",
                  {"cut", "src.bin", "--parts", "2"},
                  "unknown command 'cut'; the commands are split, plan, join and verify"},
        UsageCase{"split without a count or size", {"split", "src.bin"}},
        UsageCase{"split with both a count and a size",
                  {"split", "src.bin", "--parts", "3", "--max-size", "1K"}},
        UsageCase{"one piece", {"split", "src.bin", "--parts", "1"}},
        UsageCase{"a hundred pieces", {"split", "src.bin", "--parts", "100"}},
        UsageCase{"count that is no number", {"split", "src.bin", "--parts", "abc"}},
        UsageCase{"count in hexadecimal", {"split", "src.bin", "--parts", "0x10"}},
        UsageCase{"negative count", {"split", "src.bin", "--parts=-3"}},
        UsageCase{"zero size", {"split", "src.bin", "--max-size", "0"}, "'0'"},
        UsageCase{"size with an unknown unit", {"split", "src.bin", "--max-size", "12Q"}},
        UsageCase{"size that is only a unit", {"split", "src.bin", "--max-size", "K"}},
        UsageCase{"empty size", {"split", "src.bin", "--max-size", ""}},
        UsageCase{"negative size", {"split", "src.bin", "--max-size=-5"}},
        UsageCase{"fractional size", {"split", "src.bin", "--max-size", "1.5M"}},
        UsageCase{"size beyond 64 bits",
                  {"split", "src.bin", "--max-size", "99999999999999999999"}},
        UsageCase{"size that overflows with its unit",
                  {"split", "src.bin", "--max-size", "8388608T"}},
        UsageCase{"unknown option", {"split", "src.bin", "--parts", "2", "--frobnicate"}},
        UsageCase{"two sources", {"split", "src.bin", "src.bin", "--parts", "2"}},
        UsageCase{"plan without a count", {"plan", "src.bin"}},
        UsageCase{"plan of a hundred pieces", {"plan", "src.bin", "--parts", "100"}},
        UsageCase{"join without a script", {"join"}},
        UsageCase{"verify without a script", {"verify"}, "SCRIPT is required"},
        UsageCase{"verify of two scripts", {"verify", "a.bat", "b.bat"}, "b.bat"},
        UsageCase{"checksums asked of a plan",
                  {"plan", "src.bin", "--parts", "2", "--checksums"},
                  "--checksums"},
        // An empty folder name is no folder: neither command takes it for the default.
        UsageCase{"split into a folder of no name",
                  {"split", "src.bin", "--parts", "2", "--to", ""},
                  "--to"},
        UsageCase{"join into a folder of no name", {"join", "src.bin.bat", "--to", ""}, "--to"}),
    [](const auto& test) { return TestName(test.param.label); });

// Each usage error in both languages: our own words, naming what on the command line was wrong.
// None is CLI11's English sentence, and none reads a slash for an option's dash.
struct UsageWordsCase {
  const char* label;
  std::vector<std::string> args;  // run in a folder holding src.bin
  std::string english;
  std::string japanese;
};

void PrintTo(const UsageWordsCase& row, std::ostream* out) {
  *out << row.label;
}

class UsageWordsTest : public ::testing::TestWithParam<UsageWordsCase> {};

TEST_P(UsageWordsTest, NameTheWrongWordInTheUsersLanguage) {
  const UsageWordsCase& row = GetParam();
  TempDir dir;
  WriteFile(dir / "src.bin", PatternBytes(990));
  for (const bool japanese : {false, true}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    ProcessOptions options = In(dir.path());
    options.variables = {
        {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", japanese ? "ja_JP.UTF-8" : "C"}};
    const ProcessResult result = RunSplitter(row.args, options);
    EXPECT_EQ(result.exit_status, 2) << result.err;
    const std::string& expected = japanese ? row.japanese : row.english;
    EXPECT_EQ(result.err.rfind("orindel-split: " + expected + "\n", 0), 0u) << result.err;
    if (japanese) {
      // Two English words in a row are a sentence; option names and file names are not.
      EXPECT_FALSE(std::regex_search(result.err, std::regex("[A-Za-z]{2,} [A-Za-z]{2,}")))
          << result.err;
    }
  }
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"src.bin"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageWordsTest,
    ::testing::Values(
        UsageWordsCase{"an extra argument",
                       {"split", "src.bin", "--parts", "3", "extra"},
                       "The following argument was not expected: extra",
                       "次の引数は使えません: extra"},
        UsageWordsCase{"extra arguments, in their order",
                       {"verify", "a.bat", "b.bat", "c.bat"},
                       "The following arguments were not expected: b.bat c.bat",
                       "次の引数は使えません: b.bat c.bat"},
        UsageWordsCase{"a second source for the plan",
                       {"plan", "src.bin", "b.bin", "--parts", "3"},
                       "The following argument was not expected: b.bin",
                       "次の引数は使えません: b.bin"},
        UsageWordsCase{"a value for a flag",
                       {"split", "src.bin", "--parts", "2", "--checksums=maybe"},
                       "--checksums takes no value, but was given 'maybe'",
                       "--checksums には値を付けられません ('maybe' が付いています)"},
        UsageWordsCase{"a count given twice",
                       {"split", "src.bin", "--parts", "3", "--parts", "4"},
                       "--parts may be given only once",
                       "--parts は一度だけ指定してください"},
        UsageWordsCase{"a folder given twice",
                       {"split", "src.bin", "--parts", "3", "--to", "a", "--to", "b"},
                       "--to may be given only once",
                       "--to は一度だけ指定してください"},
        UsageWordsCase{"a count without its value",
                       {"split", "src.bin", "--parts"},
                       "--parts needs a value",
                       "--parts には値を指定してください"},
        UsageWordsCase{"an unknown option before a missing source",
                       {"split", "--parts", "3", "-x"},
                       "The following argument was not expected: -x",
                       "次の引数は使えません: -x"},
        UsageWordsCase{"an unknown option without a command",
                       {"--bogus"},
                       "The following argument was not expected: --bogus",
                       "次の引数は使えません: --bogus"},
        UsageWordsCase{"a slash is no option's dash",
                       {"split", "src.bin", "/parts", "3"},
                       "The following arguments were not expected: /parts 3",
                       "次の引数は使えません: /parts 3"},
        UsageWordsCase{"no command",
                       {},
                       "A subcommand is required",
                       "コマンド (split、plan、join、verify) を指定してください"},
        UsageWordsCase{"no source",
                       {"split", "--parts", "2"},
                       "SOURCE is required",
                       "SOURCE を指定してください"},
        UsageWordsCase{"no count or size",
                       {"split", "src.bin"},
                       "--parts or --max-size is required",
                       "--parts か --max-size を指定してください"},
        UsageWordsCase{"a count and a size",
                       {"split", "src.bin", "--parts", "3", "--max-size", "1K"},
                       "--parts excludes --max-size",
                       "--parts と --max-size は一緒に指定できません"},
        UsageWordsCase{
            "a count out of range",
            {"split", "src.bin", "--parts", "1"},
            "--parts: '1' is not a piece count: a whole number from 2 to 99",
            "--parts: '1' は分割数ではありません: 2 から 99 までの整数を指定してください"},
        UsageWordsCase{
            "an unknown command",
            {"cut"},
            "unknown command 'cut'; the commands are split, plan, join and verify",
            "'cut' はコマンドではありません。コマンドは split、plan、join、verify です"}),
    [](const auto& test) { return TestName(test.param.label); });

// A rooted path is the source itself, where Windows' style of options would take it for one.
TEST(UsageWordsTest, ARootedPathIsNoOption) {
  TempDir dir;
  WriteFile(dir / "data", PatternBytes(100));
  // On Windows the path from the root of the current drive, the test's: "/users/.../data".
  std::string source = Utf8FromPath(dir / "data");
  std::replace(source.begin(), source.end(), '\\', '/');
  if (source.size() > 2 && source[1] == ':') {
    source.erase(0, 2);
  }
  const ProcessResult result = RunSplitter({"split", source, "--parts", "2"}, In(dir.path()));
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(ListFolder(dir.path()),
            (std::vector<std::string>{"data", "data.bat", "data[01].bun", "data[02].bun"}));
}

// The help's columns line up on a terminal: each description starts at the same column, however
// wide the characters before it.
TEST(HelpTest, DescriptionsStartAtOneColumnInEitherLanguage) {
  const auto columns = [](const std::string& text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte >= 0xE0) {
        width += 2;  // the help's characters of three bytes and more are all Japanese, all wide
      } else if (byte < 0x80 || byte >= 0xC0) {
        ++width;
      }
    }
    return width;
  };
  struct Row {
    const char* language;
    std::vector<std::string> descriptions;
  };
  for (const Row& row :
       {Row{"C", {"The file to cut", "Print this help message", "The folder to write into"}},
        Row{"ja_JP.UTF-8",
            {"分割するファイル", "このヘルプを表示して終了します", "書き込むフォルダ"}}}) {
    SCOPED_TRACE(row.language);
    TempDir dir;
    ProcessOptions options = In(dir.path());
    options.variables["LC_ALL"] = row.language;
    const ProcessResult result = RunSplitter({"split", "--help"}, options);
    ASSERT_EQ(result.exit_status, 0) << result.err;
    for (const std::string& description : row.descriptions) {
      const std::size_t at = result.out.find(description);
      ASSERT_NE(at, std::string::npos) << result.out;
      const std::size_t line = result.out.rfind('\n', at) + 1;
      EXPECT_EQ(columns(result.out.substr(line, at - line)), 30u)
          << result.out.substr(line, at - line + description.size());
    }
  }
}

TEST(HelpTest, PrintsUsageAndExitsWithZero) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"split", "--help"},
                                             {"plan", "--help"},
                                             {"join", "--help"},
                                             {"verify", "--help"}}) {
    SCOPED_TRACE(args.front() + " " + args.back());
    TempDir dir;
    const ProcessResult result = RunSplitter(args, In(dir.path()));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.out.find("Usage:"), std::string::npos) << result.out;
    EXPECT_TRUE(ListFolder(dir.path()).empty());
  }
  // The split's help says what a stop by a signal leaves.
  TempDir dir;
  const ProcessResult split = RunSplitter({"split", "--help"}, In(dir.path()));
#ifdef _WIN32
  const std::vector<std::string> requests = {"Ctrl+C", "Ctrl+Break", "closing the console window"};
#else
  const std::vector<std::string> requests = {"SIGINT", "SIGTERM", "SIGHUP", "SIGPIPE", "SIGQUIT"};
#endif
  for (const std::string& signal_name : requests) {
    EXPECT_NE(split.out.find(signal_name), std::string::npos) << split.out;
  }
  EXPECT_NE(split.out.find("removes every file"), std::string::npos) << split.out;
}

// The checksums are found from the help alone: the split's option and what reads the file, and
// the command that checks the pieces among the commands.
TEST(HelpTest, TellsOfTheChecksumsAndTheVerifyCommand) {
  TempDir dir;
  const ProcessResult top = RunSplitter({"--help"}, In(dir.path()));
  EXPECT_EQ(top.exit_status, 0) << top.err;
  EXPECT_NE(top.out.find("\n  verify "), std::string::npos) << top.out;
  EXPECT_NE(top.out.find("NAME.sha256"), std::string::npos) << top.out;
  const ProcessResult split = RunSplitter({"split", "--help"}, In(dir.path()));
  EXPECT_EQ(split.exit_status, 0) << split.err;
  EXPECT_NE(split.out.find("\n  --checksums "), std::string::npos) << split.out;
#ifdef _WIN32
  // Windows has no sha256sum to suggest.
  EXPECT_EQ(split.out.find("sha256sum"), std::string::npos) << split.out;
#else
  EXPECT_NE(split.out.find("'sha256sum -c'"), std::string::npos) << split.out;
#endif
  const ProcessResult verify = RunSplitter({"verify", "--help"}, In(dir.path()));
  EXPECT_NE(verify.out.find("Usage: orindel-split verify [OPTIONS] SCRIPT"), std::string::npos)
      << verify.out;
}

// ---------------------------------------------------------------------------------------------
// The user's language: a failure's message, a usage error and --help are all Japanese or all
// English, as the locale variables choose in POSIX's order (LC_ALL, LC_MESSAGES, LANG), on both
// systems; with none of them set, English on Linux and the user's interface language on Windows
// (Japanese in the tests' Wine prefix).

struct LanguageCase {
  const char* label;
  std::map<std::string, std::string> variables;
  bool japanese;  // with none set: on Windows, whether the interface language is Japanese
};

bool SystemDefaultIsJapanese() {
#ifdef _WIN32
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE;
#else
  return false;
#endif
}

void PrintTo(const LanguageCase& row, std::ostream* out) {
  *out << row.label;
}

class LanguageTest : public ::testing::TestWithParam<LanguageCase> {
 protected:
  ProcessResult Run(const std::vector<std::string>& args) {
    ProcessOptions options;
    options.working_folder = dir_.path();
    // Every variable of the row, the others empty, which counts as unset.
    options.variables = {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", ""}};
    for (const auto& [name, value] : GetParam().variables) {
      options.variables[name] = value;
    }
    return RunSplitter(args, options);
  }

  TempDir dir_;
};

TEST_P(LanguageTest, MessagesUsageErrorsAndHelpSpeakTheUsersLanguage) {
  WriteFile(dir_.path() / "src.bin", PatternBytes(990));
  const bool ja = GetParam().variables.empty() ? SystemDefaultIsJapanese() : GetParam().japanese;
  struct Expected {
    std::vector<std::string> args;
    int status;
    bool on_error;
    std::vector<std::string> parts;
  };
  const std::vector<Expected> runs = {
      // A missing folder is called a folder, and the reason does not say so again.
      {{"split", "src.bin", "--parts", "2", "--to", "出力 フォルダ"},
       1,
       true,
       ja ? std::vector<std::string>{"orindel-split: フォルダ '出力 フォルダ' がありません\n"}
          : std::vector<std::string>{"orindel-split: the folder '出力 フォルダ' does not exist\n"}},
      {{"split", "missing.bin", "--parts", "2"},
       1,
       true,
       {ja ? "'missing.bin' を開けません: ファイルまたはフォルダが見つかりません\n"
           : "cannot open 'missing.bin': no such file or folder\n"}},
      {{"split", "src.bin", "--parts", "1"},
       2,
       true,
       ja ? std::vector<std::string>{"'1' は分割数ではありません",
                                     "詳しくは 'orindel-split --help'"}
          : std::vector<std::string>{"'1' is not a piece count",
                                     "Run 'orindel-split --help' for more information."}},
      {{"split", "src.bin"},
       2,
       true,
       {ja ? "--parts か --max-size を指定してください" : "--parts or --max-size is required"}},
      // Both name every command, verify among them.
      {{},
       2,
       true,
       {ja ? "orindel-split: コマンド (split、plan、join、verify) を指定してください\n"
           : "orindel-split: A subcommand is required\n"}},
      {{"cut"},
       2,
       true,
       {ja ? "orindel-split: 'cut' はコマンドではありません。コマンドは split、plan、join、verify "
             "です\n"
           : "orindel-split: unknown command 'cut'; the commands are split, plan, join and "
             "verify\n"}},
      {{"split", "--help"},
       0,
       false,
       ja ? std::vector<std::string>{"使い方: orindel-split split [オプション] SOURCE",
                                     "分割するファイル", "このヘルプを表示して終了します"}
          : std::vector<std::string>{"Usage: orindel-split split [OPTIONS] SOURCE",
                                     "The file to cut"}},
      // A stop request's name is spaced from the particle after it only when it is a Latin one.
      {{"split", "--help"},
       0,
       false,
       {ja ? (RunsHere(Systems::kWindows) ? "シャットダウンで中止した分割"
                                          : "SIGQUIT で中止した分割")
           : "A split stopped by"}},
  };
  for (const Expected& run : runs) {
    SCOPED_TRACE(run.args.empty() ? "no command" : run.args.front() + " " + run.args.back());
    const ProcessResult result = Run(run.args);
    EXPECT_EQ(result.exit_status, run.status) << result.err;
    const std::string& text = run.on_error ? result.err : result.out;
    for (const std::string& part : run.parts) {
      EXPECT_NE(text.find(part), std::string::npos) << text;
    }
    // Nothing of the other language, and none of the system's own words.
    EXPECT_EQ(text.find(ja ? " the " : "ません"), std::string::npos) << text;
  }
  EXPECT_EQ(ListFolder(dir_.path()), std::vector<std::string>{"src.bin"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageTest,
    ::testing::Values(
        LanguageCase{"LANG Japanese", {{"LANG", "ja_JP.UTF-8"}}, true},
        LanguageCase{"LANG C", {{"LANG", "C"}}, false}, LanguageCase{"nothing set", {}, false},
        LanguageCase{"LANG Japanese without a region", {{"LANG", "ja"}}, true},
        LanguageCase{
            "LC_ALL C over LANG Japanese", {{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "C"}}, false},
        LanguageCase{
            "LC_ALL Japanese over LANG C", {{"LANG", "C"}, {"LC_ALL", "ja_JP.UTF-8"}}, true},
        LanguageCase{"LC_MESSAGES Japanese over LANG C",
                     {{"LANG", "C"}, {"LC_MESSAGES", "ja_JP.eucJP"}},
                     true},
        LanguageCase{"LC_ALL C over LC_MESSAGES Japanese",
                     {{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "C"}},
                     false},
        LanguageCase{"LANG Javanese", {{"LANG", "jv_ID.UTF-8"}}, false}),
    [](const auto& test) { return TestName(test.param.label); });

#ifdef _WIN32
// A file or a pipe gets the program's text in the code page cmd's own commands write there: for
// a program without a console, the OEM code page, 932 in the tests' prefix. A character it lacks
// is written as the messages name it, in either language.
TEST(RedirectedOutputTest, IsWrittenInTheOemCodePage) {
  ASSERT_EQ(::GetOEMCP(), 932u) << "the tests' Wine prefix is Japanese";
  TempDir dir;
  WriteFile(dir.path() / PathFromUtf8("データé.bin"), PatternBytes(990));
  struct Row {
    const char* language;
    std::string lc_all;
    std::string message;
  };
  for (const Row& row : {Row{"English", "C", "the name 'データ<U+00E9>.bin' holds '<U+00E9>'"},
                         Row{"Japanese", "ja_JP.UTF-8", "名前 'データ<U+00E9>.bin' には"}}) {
    SCOPED_TRACE(row.language);
    ProcessOptions options = In(dir.path());
    options.variables["LC_ALL"] = row.lc_all;
    // The bytes as written, not as the tests' helper decodes them.
    const ProcessResult raw =
        RunProcess({SplitterPath(), "plan", "データé.bin", "--parts", "2"}, options);
    EXPECT_EQ(raw.exit_status, 1) << raw.err;
    const std::optional<std::string> out = DecodeCp932(raw.out);
    const std::optional<std::string> err = DecodeCp932(raw.err);
    ASSERT_TRUE(out && err) << raw.out << raw.err;
    EXPECT_EQ(out->rfind("データ<U+00E9>.bin[01].bun\t495\t", 0), 0u) << *out;
    EXPECT_NE(err->find(row.message), std::string::npos) << *err;
    // Every line ends as cmd's own commands end theirs there.
    for (const std::string* bytes : {&raw.out, &raw.err}) {
      EXPECT_TRUE(bytes->ends_with("\r\n")) << *bytes;
      for (std::size_t at = bytes->find('\n'); at != std::string::npos;
           at = bytes->find('\n', at + 1)) {
        EXPECT_TRUE(at > 0 && (*bytes)[at - 1] == '\r') << *bytes;
      }
    }
  }
}
#endif

// The version is the project's, the one the programs' resources and the zip's name carry. It is
// printed alone, with no command needed, whatever language the user reads.
TEST(VersionTest, PrintsTheProgramAndItsVersionAndExitsWithZero) {
  for (const char* language : {"C", "ja_JP.UTF-8"}) {
    SCOPED_TRACE(language);
    TempDir dir;
    ProcessOptions options = In(dir.path());
    options.variables["LC_ALL"] = language;
    options.variables["LANG"] = language;
    const ProcessResult result = RunSplitter({"--version"}, options);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, "orindel-split " ORINDEL_VERSION "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(ListFolder(dir.path()).empty());
  }
}

// The help and the version fail, as plan and verify do, when standard output takes nothing.
struct LostOutputCase {
  const char* label;
  std::vector<std::string> args;
  OutputTo output;
  Systems systems = Systems::kLinux;  // a full device and a closed descriptor are Linux's
};

void PrintTo(const LostOutputCase& row, std::ostream* out) {
  *out << row.label;
}

class LostOutputTest : public ::testing::TestWithParam<LostOutputCase> {};
// Windows has no rows: it has no full device, and a process it starts always has an output.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LostOutputTest);

TEST_P(LostOutputTest, ExitsWithOneSayingSo) {
  TempDir dir;
  ProcessOptions options = In(dir.path());
  options.output = GetParam().output;
  const ProcessResult result = RunSplitter(GetParam().args, options);
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(result.err.rfind("orindel-split: cannot write to standard output", 0), 0u)
      << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostOutputTest,
    ::testing::ValuesIn(RowsHere(std::vector<LostOutputCase>{
        LostOutputCase{"help to a full device", {"--help"}, OutputTo::kFullDevice},
        LostOutputCase{"version to a full device", {"--version"}, OutputTo::kFullDevice},
        LostOutputCase{"a command's help to no output", {"split", "--help"}, OutputTo::kClosed}})),
    [](const auto& test) { return TestName(test.param.label); });

// A terminal that is not UTF-8 gets the messages and the help in its own encoding, as the
// locale names it; a character the encoding lacks is shown by its code, and the line goes on.
TEST(TerminalEncodingTest, MessagesAndHelpComeInTheLocalesEncoding) {
#ifdef _WIN32
  GTEST_SKIP() << "the locales of the C library are Linux's";
#endif
  TempDir dir;
  struct Row {
    const char* locale;
    const char* charmap;  // as localedef and iconv name it
  };
  for (const Row& row : {Row{"ja_JP.eucJP", "EUC-JP"}, Row{"ja_JP.SJIS", "SHIFT_JIS"}}) {
    SCOPED_TRACE(row.locale);
    // Shift_JIS is no superset of ASCII, which localedef warns of (status 1) and makes it anyway.
    const ProcessResult made =
        RunProcess({"localedef", "-i", "ja_JP", "-f", row.charmap, Utf8FromPath(dir / row.locale)});
    ASSERT_TRUE(made.exit_status >= 0 && made.exit_status <= 1 && fs::exists(dir / row.locale))
        << "localedef cannot make " << row.locale << ": " << made.err;
    ProcessOptions options = In(dir.path());
    options.variables["LOCPATH"] = Utf8FromPath(dir.path());
    options.variables["LC_ALL"] = row.locale;
    const auto in_locale = [&](const std::string& utf8) {
      return ConvertText(row.charmap, "UTF-8", utf8).value_or("(no conversion)");
    };

    const ProcessResult missing =
        RunProcess({SplitterPath(), "split", "データ①.bin", "--parts", "2"}, options);
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_EQ(missing.err, "orindel-split: '" + in_locale("データ") + "<U+2460>.bin' " +
                               in_locale("を開けません: ファイルまたはフォルダが見つかりません") +
                               "\n");

    const ProcessResult usage = RunProcess({SplitterPath(), "split", "data.bin"}, options);
    EXPECT_EQ(usage.exit_status, 2);
    EXPECT_EQ(usage.err.rfind("orindel-split: --parts " + in_locale("か") + " --max-size " +
                                  in_locale("を指定してください") + "\n",
                              0),
              0u)
        << usage.err;

    const ProcessResult help = RunProcess({SplitterPath(), "split", "--help"}, options);
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_NE(help.out.find(in_locale("分割するファイル")), std::string::npos) << help.out;
  }
}

#ifndef _WIN32
// libcrypto is loaded only by a run that takes a digest: the loader's work on it took as long as
// the rest of a start, for every run. The loader tells what it loads under LD_DEBUG=libs.
TEST(StartTest, LoadsLibcryptoOnlyForARunThatTakesADigest) {
  const struct {
    std::vector<std::string> args;
    bool hashes;
  } kRuns[] = {
      {{"--version"}, false},
      {{"plan", "src.bin", "--parts", "3"}, false},
      {{"split", "src.bin", "--parts", "3", "--no-sync", "--quiet"}, false},
      {{"split", "src.bin", "--parts", "3", "--checksums", "--no-sync", "--quiet"}, true},
      {{"verify", "src.bin.bat"}, true},
  };
  TempDir dir;
  WriteFile(dir / "src.bin", PatternBytes(990));
  for (const auto& run : kRuns) {
    SCOPED_TRACE(run.args.front() + (run.hashes ? " with a digest" : ""));
    ProcessOptions options = In(dir.path());
    options.variables["LD_DEBUG"] = "libs";
    const ProcessResult result = RunSplitter(run.args, options);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err.find("libcrypto") != std::string::npos, run.hashes);
  }
}
#endif

// ---------------------------------------------------------------------------------------------
// plan: one row a piece, name TAB bytes TAB kilobytes.

struct PlanCase {
  const char* label;
  std::string name;
  std::uintmax_t length;  // the source is sparse, so large lengths cost nothing
  std::string parts;
  std::string expected;
  // For a name that split refuses: its message, which plan gives after the rows, failing as the
  // split would.
  std::string refusal = "";
};

void PrintTo(const PlanCase& row, std::ostream* out) {
  *out << row.label;
}

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, PrintsTheRowsOfThePreview) {
  const PlanCase& row = GetParam();
  TempDir dir;
  WriteFile(dir.path() / PathFromUtf8(row.name), "");
  fs::resize_file(dir.path() / PathFromUtf8(row.name), row.length);

  const ProcessResult result =
      RunSplitter({"plan", Utf8FromPath(dir.path() / PathFromUtf8(row.name)), "--parts", row.parts},
                  In(dir.path()));

  EXPECT_EQ(result.out, AsWrittenToAPipe(row.expected));
  if (row.refusal.empty()) {
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_EQ(result.exit_status, 1) << result.err;
    EXPECT_EQ(result.err, AsWrittenToAPipe("orindel-split: " + row.refusal + "\n"));
  }
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{row.name});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanTest,
    ::testing::Values(PlanCase{"remainder to the last piece", "report.pdf", 11, "3",
                               "report.pdf[01].bun\t3\t0\n"
                               "report.pdf[02].bun\t3\t0\n"
                               "report.pdf[03].bun\t5\t0\n"},
                      PlanCase{"kilobytes rounded and grouped", "a b [x].tar.gz", 3000000, "2",
                               "a b [x].tar.gz[01].bun\t1500000\t1,465\n"
                               "a b [x].tar.gz[02].bun\t1500000\t1,465\n"},
                      PlanCase{"source shorter than the count", "tiny", 5, "7",
                               "tiny[01].bun\t0\t0\ntiny[02].bun\t0\t0\ntiny[03].bun\t0\t0\n"
                               "tiny[04].bun\t0\t0\ntiny[05].bun\t0\t0\ntiny[06].bun\t0\t0\n"
                               "tiny[07].bun\t5\t0\n"},
                      PlanCase{"source beyond 4 GiB", "disk.img", 5000000001, "2",
                               "disk.img[01].bun\t2500000000\t2,441,406\n"
                               "disk.img[02].bun\t2500000001\t2,441,406\n"},
                      // The rows a split would write, were the name one it takes.
                      PlanCase{"name split refuses", "café.txt", 10, "2",
                               "café.txt[01].bun\t5\t0\ncafé.txt[02].bun\t5\t0\n",
                               "the name 'café.txt' holds 'é' (U+00E9), which the Japanese code "
                               "page of the join script (932) cannot hold; the script could not "
                               "name the file"}),
    [](const auto& test) { return TestName(test.param.label); });

// The separator is the user's: a German locale groups with ".". The locale is compiled into the
// test's folder, so the test needs no locale installed on the system.
TEST(PlanLocaleTest, GroupsDigitsWithTheLocalesSeparator) {
#ifdef _WIN32
  GTEST_SKIP() << "the locales of the C library are Linux's";
#endif
  TempDir dir;
  const ProcessResult made =
      RunProcess({"localedef", "-i", "de_DE", "-f", "UTF-8", Utf8FromPath(dir / "de_DE.UTF-8")});
  if (made.exit_status < 0 || made.exit_status > 1 || !fs::exists(dir / "de_DE.UTF-8")) {
    GTEST_SKIP() << "localedef cannot make de_DE.UTF-8: " << made.err;
  }
  WriteFile(dir / "src.bin", "");
  fs::resize_file(dir / "src.bin", 3000000);

  ProcessOptions options = In(dir.path());
  options.variables["LOCPATH"] = Utf8FromPath(dir.path());
  options.variables["LC_ALL"] = "de_DE.UTF-8";
  const ProcessResult result = RunSplitter({"plan", "src.bin", "--parts", "2"}, options);

  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "src.bin[01].bun\t1500000\t1.465\nsrc.bin[02].bun\t1500000\t1.465\n");
}

// ---------------------------------------------------------------------------------------------
// split, then join: the pieces and the script, and the source back from them.

struct RoundTripCase {
  const char* label;
  std::string name;
  std::size_t length;
  int count;
  bool into_current_folder;  // no --to: the pieces land where the command runs
  std::vector<std::string> options = {};
};

void PrintTo(const RoundTripCase& row, std::ostream* out) {
  *out << row.label;
}

class SplitJoinTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SplitJoinTest, PiecesAndScriptRebuildTheSource) {
  const RoundTripCase& row = GetParam();
  TempDir dir;
  fs::create_directories(dir / "in");
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "joined");
  const fs::path source = dir / "in" / PathFromUtf8(row.name);
  const std::string bytes = PatternBytes(row.length, 7);
  WriteFile(source, bytes);

  // A row that asks for a largest piece gets the count from it.
  std::vector<std::string> args = {"split", Utf8FromPath(source)};
  if (std::find(row.options.begin(), row.options.end(), "--max-size") == row.options.end()) {
    args.insert(args.end(), {"--parts", std::to_string(row.count)});
  }
  if (!row.into_current_folder) {
    args.insert(args.end(), {"--to", Utf8FromPath(dir / "out")});
  }
  args.insert(args.end(), row.options.begin(), row.options.end());
  const ProcessResult split =
      RunSplitter(args, In(row.into_current_folder ? dir / "out" : dir.path()));

  ASSERT_EQ(split.exit_status, 0) << split.err;
  // Not a terminal: no progress line, and a finished split says nothing.
  EXPECT_EQ(split.err, "");
  EXPECT_EQ(split.out, "");
  ASSERT_EQ(ListFolder(dir / "out"), SplitOutput(row.name, row.count));
  EXPECT_EQ(ReadFile(dir / "out" / PathFromUtf8(row.name + ".bat")),
            JoinScriptBytes(row.name, row.count).value());

  // Consecutive slices: all but the last of one size, the last holding the remainder as well.
  std::string joined;
  const std::uintmax_t stride = fs::file_size(dir / "out" / PathFromUtf8(PieceName(row.name, 1)));
  for (int index = 1; index <= row.count; ++index) {
    const std::string piece = ReadFile(dir / "out" / PathFromUtf8(PieceName(row.name, index)));
    if (index < row.count) {
      EXPECT_EQ(piece.size(), stride) << index;
    } else {
      EXPECT_GE(piece.size(), stride);
      EXPECT_LT(piece.size() - stride, static_cast<std::size_t>(row.count));
    }
    joined += piece;
  }
  EXPECT_TRUE(joined == bytes) << "the pieces in order are not the source";

  const ProcessResult join =
      RunSplitter({"join", Utf8FromPath(dir / "out" / PathFromUtf8(row.name + ".bat")), "--to",
                   Utf8FromPath(dir / "joined")},
                  In(dir.path()));
  ASSERT_EQ(join.exit_status, 0) << join.err;
  EXPECT_EQ(join.err, "");
  ASSERT_EQ(ListFolder(dir / "joined"), std::vector<std::string>{row.name});
  EXPECT_TRUE(ReadFile(dir / "joined" / PathFromUtf8(row.name)) == bytes)
      << "the joined file is not the source";
  EXPECT_TRUE(ReadFile(source) == bytes) << "the source changed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitJoinTest,
    ::testing::Values(
        RoundTripCase{"eleven bytes in three", "report.pdf", 11, 3, false},
        RoundTripCase{"empty source", "empty.bin", 0, 2, false},
        RoundTripCase{"source shorter than the count", "tiny", 5, 7, false},
        RoundTripCase{"ninety-nine pieces", "a b [c].d.e", 100003, 99, false},
        RoundTripCase{"Japanese name", "ソフト表.txt", 40961, 4, false},
        RoundTripCase{"percent, ampersand and caret", "50% & more^.txt", 1000, 2, false},
        // The longest name the pieces allow, every byte doubled in the script: its largest.
        RoundTripCase{"longest name of percent signs in 99 pieces", std::string(247, '%'), 1000, 99,
                      false},
        RoundTripCase{"several chunks a piece", "large.bin", (20u << 20) + 3, 2, false},
        RoundTripCase{"current folder", "here.bin", 12345, 5, true},
        RoundTripCase{"left to the cache", "cached.bin", 70001, 3, false, {"--no-sync"}},
        RoundTripCase{
            "count for a largest piece", "sized.bin", 70001, 3, false, {"--max-size", "23335"}}),
    [](const auto& test) { return TestName(test.param.label); });

TEST(SplitTest, ASecondSplitIntoFewerPiecesLeavesOnlyItsOwnFiles) {
  TempDir dir;
  const std::string bytes = PatternBytes(5000, 3);
  WriteFile(dir / "data.bin", bytes);
  fs::create_directories(dir / "out");

  for (const char* parts : {"5", "2"}) {
    const ProcessResult result = RunSplitter({"split", Utf8FromPath(dir / "data.bin"), "--parts",
                                              parts, "--to", Utf8FromPath(dir / "out")},
                                             In(dir.path()));
    ASSERT_EQ(result.exit_status, 0) << result.err;
  }

  EXPECT_EQ(ListFolder(dir / "out"), SplitOutput("data.bin", 2));
  EXPECT_TRUE(ReadFile(dir / "out" / "data.bin[01].bun") +
                  ReadFile(dir / "out" / "data.bin[02].bun") ==
              bytes);
}

#ifdef _WIN32
// Windows finds a file whatever the case it is named in; the pieces, the script and the plan
// take the name as the file system holds it, as they do on Linux by its nature.
TEST(SplitTest, TakesTheNameInTheCaseTheFileSystemHoldsIt) {
  TempDir dir;
  WriteFile(dir / "Data.Bin", PatternBytes(100));

  const ProcessResult plan = RunSplitter({"plan", "DATA.BIN", "--parts", "2"}, In(dir.path()));
  EXPECT_EQ(plan.exit_status, 0) << plan.err;
  EXPECT_EQ(plan.out, "Data.Bin[01].bun\t50\t0\nData.Bin[02].bun\t50\t0\n");

  const ProcessResult split = RunSplitter({"split", "DATA.BIN", "--parts", "2"}, In(dir.path()));
  ASSERT_EQ(split.exit_status, 0) << split.err;
  EXPECT_EQ(ListFolder(dir.path()),
            (std::vector<std::string>{"Data.Bin", "Data.Bin.bat", "Data.Bin[01].bun",
                                      "Data.Bin[02].bun"}));
  const std::string script = ReadFile(dir / "Data.Bin.bat");
  EXPECT_NE(script.find("\"Data.Bin\""), std::string::npos) << script;
  EXPECT_EQ(script.find("DATA.BIN"), std::string::npos) << script;
}
#endif

// ---------------------------------------------------------------------------------------------
// --max-size: the fewest pieces whose largest, the last, fits.

struct MaxSizeCase {
  std::size_t length;
  std::string size;
  int expected_count;
};

void PrintTo(const MaxSizeCase& row, std::ostream* out) {
  *out << row.length << " bytes, --max-size " << row.size;
}

class MaxSizeTest : public ::testing::TestWithParam<MaxSizeCase> {};

TEST_P(MaxSizeTest, PicksTheSmallestCountThatFits) {
  const MaxSizeCase& row = GetParam();
  TempDir dir;
  const std::string bytes = PatternBytes(row.length, 5);
  WriteFile(dir / "src.bin", bytes);
  fs::create_directories(dir / "out");

  const ProcessResult result =
      RunSplitter({"split", "src.bin", "--max-size", row.size, "--to", "out"}, In(dir.path()));

  ASSERT_EQ(result.exit_status, 0) << result.err;
  ASSERT_EQ(ListFolder(dir / "out"), SplitOutput("src.bin", row.expected_count));
  std::string joined;
  for (int index = 1; index <= row.expected_count; ++index) {
    joined += ReadFile(dir / "out" / PieceName("src.bin", index));
  }
  EXPECT_TRUE(joined == bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaxSizeTest,
                         ::testing::Values(
                             // 98 pieces leave a last piece of 20 bytes.
                             MaxSizeCase{990, "10", 99},
                             // 2 pieces are 5 bytes each; 3 pieces end with one of 4.
                             MaxSizeCase{10, "4", 3},
                             // A piece exactly the size allowed fits.
                             MaxSizeCase{3u << 20, "1M", 3}, MaxSizeCase{(3u << 20) + 1, "1M", 4},
                             MaxSizeCase{1025, "1k", 2}, MaxSizeCase{10, "1G", 2},
                             MaxSizeCase{0, "1", 2}));

// ---------------------------------------------------------------------------------------------
// Work that cannot be done: status 1, a message naming the file and the reason, nothing written.

// Some names exist on Linux only (Systems::kLinux): Windows cannot hold them, or holds a device
// there.
struct FailureCase {
  const char* label;
  std::string source_name;        // written into in/ unless empty
  std::vector<std::string> args;  // run in the test folder, which holds in/ and out/
  std::vector<std::string> message_parts;
  Systems systems = Systems::kBoth;
  // Sets up what else the case needs in the test folder; false when this system cannot.
  std::function<bool(const fs::path& dir)> prepare = [](const fs::path&) { return true; };
};

// Two links that lead to each other.
bool MakeLinkLoop(const fs::path& dir) {
  if (!CanMakeLinks()) {
    return false;
  }
  MakeLink(dir / "loop-b", dir / "loop-a", true);
  MakeLink(dir / "loop-a", dir / "loop-b", true);
  return true;
}

// A name longer than any file system takes for one component.
const std::string kOverlongName(300, 'x');

// Our own words for a file that is not there, a loop of links and a name too long, the same for
// every system's code of them.
const std::string kNoSuchFile = "no such file or folder";
const std::string kLoopOfLinks = "a loop of links, or too many links in a row";
const std::string kNameTooLong = "the name is too long";

void PrintTo(const FailureCase& row, std::ostream* out) {
  *out << row.label;
}

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, ExitsWithOneNamingTheProblem) {
  const FailureCase& row = GetParam();
  TempDir dir;
  fs::create_directories(dir / "in");
  fs::create_directories(dir / "out");
  if (!row.source_name.empty()) {
    WriteFile(dir / "in" / PathFromUtf8(row.source_name), PatternBytes(100));
  }
  if (!row.prepare(dir.path())) {
    GTEST_SKIP() << "this system cannot make the scene";
  }
  const auto before = Snapshot(dir / "in");

  const ProcessResult result = RunSplitter(row.args, In(dir.path()));

  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(result.err.rfind("orindel-split: ", 0), 0u) << result.err;
  for (const std::string& part : row.message_parts) {
    EXPECT_NE(result.err.find(AsWrittenToAPipe(part)), std::string::npos)
        << "no \"" << part << "\" in " << result.err;
  }
  // A name never reaches the terminal with its control characters.
  EXPECT_EQ(result.err.find_first_of(std::string("\x1b\r\t\x07\x7f", 5)), std::string::npos);
  EXPECT_TRUE(ListFolder(dir / "out").empty());
  EXPECT_EQ(Snapshot(dir / "in"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    ::testing::ValuesIn(RowsHere(std::vector<FailureCase>{
        FailureCase{"missing source",
                    "",
                    {"split", "in/missing.bin", "--parts", "2", "--to", "out"},
                    {"'in/missing.bin'", kNoSuchFile}},
        FailureCase{"missing source with a size",
                    "",
                    {"split", "in/missing.bin", "--max-size", "1K", "--to", "out"},
                    {"'in/missing.bin'", kNoSuchFile}},
        FailureCase{"plan of a missing source",
                    "",
                    {"plan", "in/missing.bin", "--parts", "2"},
                    {"'in/missing.bin'", kNoSuchFile}},
        FailureCase{"source that is a folder",
                    "",
                    {"split", "in", "--parts", "2", "--to", "out"},
                    {"'in'"}},
        FailureCase{"missing save folder",
                    "data.bin",
                    {"split", "in/data.bin", "--parts", "2", "--to", "out/nowhere"},
                    {"'out/nowhere'"}},
        FailureCase{"name with a character Windows forbids",
                    "a:b.txt",
                    {"split", "in/a:b.txt", "--parts", "2", "--to", "out"},
                    {"'a:b.txt'", "':'", "Windows"},
                    Systems::kLinux},
        FailureCase{"name outside code page 932",
                    "café.txt",
                    {"split", "in/café.txt", "--parts", "2", "--to", "out"},
                    {"'café.txt'", "'é'", "932"}},
        // The system's reason, not a folder that is missing.
        FailureCase{"save folder in a loop of links",
                    "data.bin",
                    {"split", "in/data.bin", "--parts", "2", "--to", "loop-a"},
                    {"cannot open the folder 'loop-a'", kLoopOfLinks},
                    Systems::kBoth,
                    MakeLinkLoop},
        // Wine says that such a name is not found.
        FailureCase{"save folder of a name too long",
                    "data.bin",
                    {"split", "in/data.bin", "--parts", "2", "--to", kOverlongName},
                    {"cannot open the folder '" + kOverlongName + "'", kNameTooLong},
                    Systems::kLinux},
        FailureCase{"save folder that is a file",
                    "data.bin",
                    {"split", "in/data.bin", "--parts", "2", "--to", "in/data.bin"},
                    {"'in/data.bin' is not a folder"}},
        FailureCase{"name Windows keeps for a device",
                    "aux.txt",
                    {"split", "in/aux.txt", "--parts", "2", "--to", "out"},
                    {"'aux.txt'", "device"},
                    Systems::kLinux},
        // The command interpreter finds the console's output in every folder, so the script's IF
        // EXIST would hold and nothing would be rebuilt.
        FailureCase{"name of the console's output",
                    "conout$.txt",
                    {"split", "in/conout$.txt", "--parts", "2", "--to", "out"},
                    {"'conout$.txt'", "device (CON, PRN, AUX, NUL, CONIN$, CONOUT$,"},
                    Systems::kLinux},
        FailureCase{"name ending in a dot",
                    "notes.",
                    {"split", "in/notes.", "--parts", "2", "--to", "out"},
                    {"'notes.'", "ends in a dot or a space"}},
        FailureCase{"file whose size is not known",
                    "",
                    {"split", "/proc/self/status", "--parts", "2", "--to", "out"},
                    {"'/proc/self/status'", "size is not known"},
                    Systems::kLinux},
        // A file of /sys says it is a page long, takes no room on the disk and holds fewer bytes.
        FailureCase{"file of /sys whose size is made up",
                    "",
                    {"split", "/sys/kernel/uevent_seqnum", "--parts", "2", "--to", "out"},
                    {"'/sys/kernel/uevent_seqnum'", "size is not known"},
                    Systems::kLinux},
        // The command line is well formed: no count fits the file. 99 pieces of a 100-byte source
        // end with one of 2 bytes, the least any count gets to.
        FailureCase{"size that 99 pieces cannot meet",
                    "data.bin",
                    {"split", "in/data.bin", "--max-size", "1", "--to", "out"},
                    {"'in/data.bin' (100 bytes) into pieces of at most 1 byte;",
                     "the largest piece is at least 2 bytes"}},
        // Every piece's name is as long, and the message names one the run would write; Windows
        // counts the name in UTF-16 characters.
        FailureCase{"name too long for the pieces",
                    std::string(250, 'n'),
                    {"split", "in/" + std::string(250, 'n'), "--parts", "3", "--to", "out"},
                    {std::string(250, 'n') + "[03].bun' takes 258 " +
                     (RunsHere(Systems::kWindows) ? "characters" : "bytes") +
                     ", and its file system takes at most 255"}},
        FailureCase{"name with control characters, shown escaped",
                    "a\x1b[31m\t\177b",
                    {"split", "in/a\x1b[31m\t\177b", "--parts", "2", "--to", "out"},
                    {"'a\\x1B[31m\\t\\x7Fb'"},
                    Systems::kLinux},
        FailureCase{"name that is not UTF-8",
                    "bad\xff.txt",
                    {"split", "in/bad\xff.txt", "--parts", "2", "--to", "out"},
                    {"not valid UTF-8"},
                    Systems::kLinux}})),
    [](const auto& test) { return TestName(test.param.label); });

// Real peers: a tmpfs that is full, and one mounted read-only, which root may not write either.
TEST(FolderFailureTest, AFullOrReadOnlyFolderIsReportedBeforeAnythingIsWritten) {
  struct Row {
    const char* label;
    bool read_only;
    std::string message_part;
  };
  for (const Row& row : {Row{"full", false, "not enough free space"},
                         Row{"read-only", true, "cannot write into the folder"}}) {
    SCOPED_TRACE(row.label);
    ScratchMount mount(std::size_t{1} << 20, row.read_only);
    if (!mount.mounted()) {
      GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(std::size_t{3} << 20));

    const ProcessResult result = RunSplitter(
        {"split", "data.bin", "--parts", "2", "--to", Utf8FromPath(mount.path())}, In(dir.path()));

    EXPECT_EQ(result.exit_status, 1) << result.err;
    EXPECT_NE(result.err.find(row.message_part), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("'" + Utf8FromPath(mount.path())), std::string::npos) << result.err;
    EXPECT_TRUE(ListFolder(mount.path()).empty());
  }
}

// The bytes of pieces that a reader holds open come back only when it closes them: a re-split
// that counted on them fails once the earlier split is gone, and says that it is.
TEST(FolderFailureTest, AFailureAfterTheEarlierSplitWasRemovedSaysSo) {
  ScratchMount mount(std::size_t{1} << 20);
  if (!mount.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  TempDir dir;
  WriteFile(dir / "data.bin", PatternBytes(std::size_t{600} << 10));
  const std::string folder = Utf8FromPath(mount.path());
  ASSERT_EQ(RunSplitter({"split", "data.bin", "--parts", "2", "--to", folder}, In(dir.path()))
                .exit_status,
            0);
  std::ifstream first(mount.path() / "data.bin[01].bun");
  std::ifstream second(mount.path() / "data.bin[02].bun");

  const ProcessResult result =
      RunSplitter({"split", "data.bin", "--parts", "3", "--to", folder}, In(dir.path()));

  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_NE(result.err.find(": the disk is full"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("; the earlier split there was removed"), std::string::npos)
      << result.err;
  EXPECT_TRUE(ListFolder(mount.path()).empty());
}

// A piece larger than the process may write fails with a message, not by the signal that would
// end the process half-way, and what the run wrote goes. A piece of just the limit's size is
// allowed.
TEST(FileSizeLimitTest, APieceOverTheLimitFailsWithAMessage) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit on the size of the files a process writes";
#endif
  struct Case {
    const char* label;
    int parts;  // of 1 MiB, under a limit of 256 KiB
    bool refused;
  };
  const std::vector<Case> cases = {
      {"pieces of twice the limit", 2, true},
      {"pieces of just the limit", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(std::size_t{1} << 20));
    fs::create_directories(dir / "out");
    ASSERT_EQ(RunSplitter({"split", "data.bin", "--parts", "3", "--to", "out"}, In(dir.path()))
                  .exit_status,
              0);
    const std::vector<std::string> earlier = ListFolder(dir / "out");

    // ulimit -f counts kilobytes. The limit is found before the earlier split is touched.
    const ProcessResult result =
        RunProcess({"bash", "-c",
                    "ulimit -f 256 && exec \"$0\" split data.bin --parts " +
                        std::to_string(c.parts) + " --to out",
                    SplitterPath()},
                   In(dir.path()));

    if (!c.refused) {
      ASSERT_EQ(result.exit_status, 0) << result.err;
      EXPECT_EQ(fs::file_size(dir / "out" / "data.bin[04].bun"), 262144u);
      continue;
    }
    EXPECT_EQ(result.exit_status, 1) << result.err;
    EXPECT_NE(result.err.find("more than this process may write (a file-size limit of 262144 "
                              "bytes); nothing was touched"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ListFolder(dir / "out"), earlier);
  }
}

#ifndef _WIN32
// With only one descriptor free beside the source, iconv cannot load the table of code page 932.
// The split says that the conversion could not be set up, and why, rather than blaming the name.
// The limit is the smallest at which the program starts at all.
TEST(DescriptorLimitTest, AConversionThatCannotBeSetUpIsNotBlamedOnTheName) {
  TempDir dir;
  WriteFile(dir / "data.bin", PatternBytes(1000));
  fs::create_directories(dir / "out");
  const auto limited = [&](int limit, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"prlimit", "--nofile=" + std::to_string(limit),
                                     SplitterPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, In(dir.path()));
  };
  int limit = 3;
  while (limit < 64 && limited(limit, {"--help"}).exit_status != 0) {
    ++limit;
  }
  ASSERT_LT(limit, 64) << "orindel-split does not start under any descriptor limit";

  const ProcessResult result = limited(limit, {"split", "data.bin", "--parts", "2", "--to", "out"});

  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_NE(result.err.find("cannot set up the conversion into code page 932"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find(": too many files are open"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("'data.bin' holds"), std::string::npos) << result.err;
  EXPECT_TRUE(ListFolder(dir / "out").empty());
}
#endif

// ---------------------------------------------------------------------------------------------
// join refusals: status 1, a message, and the output folder as it was.

// A FIFO at `path`; nothing on Windows, which has none.
fs::path MakeFifo(const fs::path& path) {
#ifdef _WIN32
  static_cast<void>(path);
  return {};
#else
  ::mkfifo(path.c_str(), 0600);
  return path;
#endif
}

// A device that reads without end, and what a join says of it: Windows refuses a device's name
// as a file's before it is opened.
#ifdef _WIN32
constexpr const char* kDevice = R"(\\.\NUL)";
constexpr const char* kDeviceRefusal = "cannot read the join script";
#else
constexpr const char* kDevice = "/dev/zero";
constexpr const char* kDeviceRefusal = "is not a regular file";
#endif

struct JoinRefusalCase {
  const char* label;
  // Spoils the split in `pieces` (or readies `joined`) and gives the script to join.
  std::function<fs::path(const fs::path& pieces, const fs::path& joined)> prepare;
  std::vector<std::string> message_parts;
  std::string to = "joined";  // the folder given to --to, in the test folder
  Systems systems = Systems::kBoth;
};

void PrintTo(const JoinRefusalCase& row, std::ostream* out) {
  *out << row.label;
}

class JoinRefusalTest : public ::testing::TestWithParam<JoinRefusalCase> {};

TEST_P(JoinRefusalTest, ExitsWithOneAndLeavesTheFolderAsItWas) {
  TempDir dir;
  fs::create_directories(dir / "pieces");
  fs::create_directories(dir / "joined");
  WriteFile(dir / "data.bin", PatternBytes(10000, 9));
  const ProcessResult split = RunSplitter(
      {"split", "data.bin", "--parts", "3", "--to", Utf8FromPath(dir / "pieces")}, In(dir.path()));
  ASSERT_EQ(split.exit_status, 0) << split.err;
  const fs::path script = GetParam().prepare(dir / "pieces", dir / "joined");
  if (script.empty()) {
    GTEST_SKIP() << "this system cannot make the scene";
  }
  const auto before = Snapshot(dir / "joined");

  const ProcessResult result = RunSplitter(
      {"join", Utf8FromPath(script), "--to", Utf8FromPath(dir / GetParam().to)}, In(dir.path()));

  EXPECT_EQ(result.exit_status, 1) << result.err;
  for (const std::string& part : GetParam().message_parts) {
    EXPECT_NE(result.err.find(AsWrittenToAPipe(part)), std::string::npos)
        << "no \"" << part << "\" in " << result.err;
  }
  // No rebuilt file, no temporary one, and a file that was there is untouched.
  EXPECT_EQ(Snapshot(dir / "joined"), before);
}

// The refusals, each on the systems where its scene can be made and the system says what the
// row looks for.
std::vector<JoinRefusalCase> JoinRefusalRows() {
  return RowsHere(std::vector<JoinRefusalCase>{
      JoinRefusalCase{"target exists",
                      [](const fs::path& pieces, const fs::path& joined) {
                        WriteFile(joined / "data.bin", "keep");
                        return pieces / "data.bin.bat";
                      },
                      {"data.bin'", "already exists"}},
      JoinRefusalCase{"missing piece",
                      [](const fs::path& pieces, const fs::path&) {
                        fs::remove(pieces / "data.bin[02].bun");
                        return pieces / "data.bin.bat";
                      },
                      {"data.bin[02].bun'", kNoSuchFile}},
      JoinRefusalCase{"missing script",
                      [](const fs::path& pieces, const fs::path&) { return pieces / "other.bat"; },
                      {"other.bat'", kNoSuchFile}},
      JoinRefusalCase{"not a join script",
                      [](const fs::path& pieces, const fs::path&) {
                        WriteFile(pieces / "notes.bat", "ECHO hello\r\n");
                        return pieces / "notes.bat";
                      },
                      {"notes.bat'", "not a join script"}},
      JoinRefusalCase{"script that is a folder",
                      [](const fs::path& pieces, const fs::path&) {
                        fs::create_directory(pieces / "folder.bat");
                        return pieces / "folder.bat";
                      },
                      {"folder.bat' is a folder"}},
      // A path that ends in a separator names the folder itself, not a file in it of no name.
      JoinRefusalCase{
          "script that is a folder named with a trailing separator",
          [](const fs::path& pieces, const fs::path&) { return pieces / ""; },
          {"pieces" + std::string(1, kPathSeparator) + "' is a folder, not a join script"}},
      JoinRefusalCase{"script that is the root folder",
                      [](const fs::path& pieces, const fs::path&) { return pieces.root_path(); },
                      {"' is a folder, not a join script"}},
      // The system's reason, not a folder that is missing or a file that cannot be written.
      JoinRefusalCase{"output folder in a loop of links",
                      [](const fs::path& pieces, const fs::path&) {
                        return MakeLinkLoop(pieces.parent_path()) ? pieces / "data.bin.bat"
                                                                  : fs::path();
                      },
                      {"cannot open the folder '", "loop-a'", kLoopOfLinks},
                      "loop-a"},
      // Wine says that such a name is not found.
      JoinRefusalCase{
          "output folder of a name too long",
          [](const fs::path& pieces, const fs::path&) { return pieces / "data.bin.bat"; },
          {"cannot open the folder '", kNameTooLong},
          kOverlongName,
          Systems::kLinux},
      // Opened without waiting for a writer, which would never come.
      JoinRefusalCase{
          "script that is a FIFO",
          [](const fs::path& pieces, const fs::path&) { return MakeFifo(pieces / "fifo.bat"); },
          {"fifo.bat' is not a regular file"}},
      JoinRefusalCase{"script that is a device",
                      [](const fs::path&, const fs::path&) { return fs::path(kDevice); },
                      {"'" + std::string(kDevice) + "'", kDeviceRefusal}},
      // A join run by root in someone else's folder would copy whatever the link leads to.
      JoinRefusalCase{"piece that is a link to a file elsewhere",
                      [](const fs::path& pieces, const fs::path&) {
                        if (!CanMakeLinks()) {
                          return fs::path();
                        }
                        const fs::path elsewhere = pieces.parent_path() / "elsewhere";
                        fs::create_directory(elsewhere);
                        fs::rename(pieces / "data.bin[02].bun", elsewhere / "secret");
                        MakeLink(elsewhere / "secret", pieces / "data.bin[02].bun");
                        return pieces / "data.bin.bat";
                      },
                      {"the piece '", "data.bin[02].bun' is a link"}},
      JoinRefusalCase{"piece that is a FIFO",
                      [](const fs::path& pieces, const fs::path&) {
                        fs::remove(pieces / "data.bin[02].bun");
                        return MakeFifo(pieces / "data.bin[02].bun").empty()
                                   ? fs::path()
                                   : pieces / "data.bin.bat";
                      },
                      {"the piece '", "data.bin[02].bun' is not a regular file"}},
      // What two splits of one name racing each other left, before runs were
      // kept apart: the script of one and a piece of the other.
      JoinRefusalCase{"pieces of two splits mixed",
                      [](const fs::path& pieces, const fs::path&) {
                        WriteFile(pieces / "data.bin[02].bun", PatternBytes(2000));
                        return pieces / "data.bin.bat";
                      },
                      {"data.bin[02].bun' is 2000 bytes", "3333"}},
      JoinRefusalCase{"edited join script",
                      [](const fs::path& pieces, const fs::path&) {
                        const fs::path script = pieces / "data.bin.bat";
                        WriteFile(script, ReadFile(script) + "DEL *.*\r\n");
                        return script;
                      },
                      {"data.bin.bat'", "not a join script"}},
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinRefusalTest, ::testing::ValuesIn(JoinRefusalRows()),
                         [](const auto& test) { return TestName(test.param.label); });

// ---------------------------------------------------------------------------------------------
// --checksums: NAME.sha256 beside the pieces, which sha256sum -c, join and verify read.

std::string DigestOf(std::string_view bytes) {
  return DigestText(testing::Sha256Of(bytes));
}

// Turns one bit of the byte at `at` over, as a bad stick or transfer does.
void FlipBit(const fs::path& file, std::size_t at) {
  std::string bytes = ReadFile(file);
  bytes.at(at) = static_cast<char>(bytes.at(at) ^ 0x10);
  WriteFile(file, bytes);
}

std::vector<std::string> SplitOutputWithChecksums(const std::string& bare, int count) {
  std::vector<std::string> names = SplitOutput(bare, count);
  names.push_back(bare + ".sha256");
  std::sort(names.begin(), names.end());
  return names;
}

class ChecksumSplitTest : public ::testing::TestWithParam<RoundTripCase> {};

// The pieces and the script are those of a split without the option; beside them the checksums,
// a line a piece that sha256sum -c checks, the whole file's on a comment line that it passes over.
TEST_P(ChecksumSplitTest, WritesTheChecksumsOfThePiecesAndOfTheWholeFile) {
  const RoundTripCase& row = GetParam();
  TempDir dir;
  fs::create_directories(dir / "out");
  const std::string bytes = PatternBytes(row.length, 11);
  WriteFile(dir.path() / PathFromUtf8(row.name), bytes);

  const ProcessResult split = RunSplitter(
      {"split", row.name, "--parts", std::to_string(row.count), "--to", "out", "--checksums"},
      In(dir.path()));

  ASSERT_EQ(split.exit_status, 0) << split.err;
  EXPECT_EQ(split.err, "");
  EXPECT_EQ(split.out, "");
  ASSERT_EQ(ListFolder(dir / "out"), SplitOutputWithChecksums(row.name, row.count));
  EXPECT_EQ(ReadFile(dir / "out" / PathFromUtf8(row.name + ".bat")),
            JoinScriptBytes(row.name, row.count).value());
  std::string joined;
  std::string expected = "# " + DigestOf(bytes) + "  " + row.name + "\n";
  std::string checked;
  std::string verified;
  for (int index = 1; index <= row.count; ++index) {
    const std::string piece = ReadFile(dir / "out" / PathFromUtf8(PieceName(row.name, index)));
    joined += piece;
    expected += DigestOf(piece) + "  " + PieceName(row.name, index) + "\n";
    checked += PieceName(row.name, index) + ": OK\n";
    verified += PieceName(row.name, index) + ": good\n";
  }
  EXPECT_TRUE(joined == bytes) << "the pieces in order are not the source";
  EXPECT_EQ(ReadFile(dir / "out" / PathFromUtf8(row.name + ".sha256")), expected);

#ifndef _WIN32
  const ProcessResult sha256sum =
      RunProcess({"sha256sum", "-c", row.name + ".sha256"}, In(dir / "out"));
  EXPECT_EQ(sha256sum.exit_status, 0) << sha256sum.out << sha256sum.err;
  EXPECT_EQ(sha256sum.out, checked);
  EXPECT_EQ(sha256sum.err, "");
#endif

  const ProcessResult verify = RunSplitter(
      {"verify", Utf8FromPath(dir / "out" / PathFromUtf8(row.name + ".bat"))}, In(dir.path()));
  EXPECT_EQ(verify.exit_status, 0) << verify.err;
  EXPECT_EQ(verify.out, AsWrittenToAPipe(verified));
  EXPECT_EQ(verify.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChecksumSplitTest,
    ::testing::Values(
        RoundTripCase{"eleven bytes in three", "report.pdf", 11, 3, false},
        RoundTripCase{"empty source", "empty.bin", 0, 2, false},
        RoundTripCase{"ninety-nine pieces", "a b [c].d.e", 100003, 99, false},
        RoundTripCase{"Japanese name", "ソフト表.txt", 40961, 4, false},
        RoundTripCase{"percent, ampersand and caret", "50% & more^.txt", 1000, 2, false},
        // The hash of each piece reads it back while the next bytes are copied.
        RoundTripCase{"several chunks a piece", "large.bin", (20u << 20) + 3, 3, false}),
    [](const auto& test) { return TestName(test.param.label); });

// The checksums belong to the split that wrote them: a later split of the name takes them away
// with its pieces, and writes its own only when asked.
TEST(ChecksumSplitTest, ALaterSplitLeavesOnlyItsOwnChecksums) {
  struct Row {
    const char* label;
    bool checksums;
  };
  for (const Row& row : {Row{"with checksums", true}, Row{"without checksums", false}}) {
    SCOPED_TRACE(row.label);
    TempDir dir;
    const std::string bytes = PatternBytes(5000, 3);
    WriteFile(dir / "data.bin", bytes);
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "joined");
    ASSERT_EQ(RunSplitter({"split", "data.bin", "--parts", "5", "--to", "out", "--checksums"},
                          In(dir.path()))
                  .exit_status,
              0);

    std::vector<std::string> args = {"split", "data.bin", "--parts", "2", "--to", "out"};
    if (row.checksums) {
      args.push_back("--checksums");
    }
    const ProcessResult second = RunSplitter(args, In(dir.path()));

    ASSERT_EQ(second.exit_status, 0) << second.err;
    EXPECT_EQ(ListFolder(dir / "out"),
              row.checksums ? SplitOutputWithChecksums("data.bin", 2) : SplitOutput("data.bin", 2));
    const ProcessResult verify = RunSplitter({"verify", "out/data.bin.bat"}, In(dir.path()));
    EXPECT_EQ(verify.exit_status, row.checksums ? 0 : 1) << verify.err;
    const ProcessResult join =
        RunSplitter({"join", "out/data.bin.bat", "--to", "joined"}, In(dir.path()));
    ASSERT_EQ(join.exit_status, 0) << join.err;
    EXPECT_TRUE(ReadFile(dir / "joined" / "data.bin") == bytes);
  }
}

// A re-split of a changed source, without checksums, beside the checksums of the earlier split
// that someone edited since, lightly enough that sha256sum -c still takes them.
struct ResplitCase {
  const char* label;
  std::function<void(std::vector<std::string>& lines)> edit;
  std::string error = {};  // in the re-split's message; none: it ends well
};

void PrintTo(const ResplitCase& row, std::ostream* out) {
  *out << row.label;
}

class ResplitBesideEditedChecksumsTest : public ::testing::TestWithParam<ResplitCase> {};

// The edited checksums go with the earlier split, so that the new pieces join and nothing stands
// beside them that would refuse their join. Checksums of the pieces beside lines of someone
// else's stay, and the re-split is refused before anything is touched, saying what is wrong.
TEST_P(ResplitBesideEditedChecksumsTest, TakesThemAwayOrRefusesBeforeTouchingAnything) {
  const ResplitCase& row = GetParam();
  TempDir dir;
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "joined");
  WriteFile(dir / "data.bin", PatternBytes(5000, 3));
  ASSERT_EQ(RunSplitter({"split", "data.bin", "--parts", "5", "--to", "out", "--checksums"},
                        In(dir.path()))
                .exit_status,
            0);
  EditLines(dir / "out" / "data.bin.sha256", row.edit);
  const auto before = Snapshot(dir / "out");
  const std::string bytes = PatternBytes(6000, 4);
  WriteFile(dir / "data.bin", bytes);

  const ProcessResult second =
      RunSplitter({"split", "data.bin", "--parts", "2", "--to", "out"}, In(dir.path()));

  if (!row.error.empty()) {
    EXPECT_EQ(second.exit_status, 1) << second.err;
    EXPECT_NE(second.err.find(row.error), std::string::npos) << second.err;
    EXPECT_EQ(Snapshot(dir / "out"), before);
    return;
  }
  ASSERT_EQ(second.exit_status, 0) << second.err;
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(ListFolder(dir / "out"), SplitOutput("data.bin", 2));
  const ProcessResult join =
      RunSplitter({"join", "out/data.bin.bat", "--to", "joined"}, In(dir.path()));
  ASSERT_EQ(join.exit_status, 0) << join.err;
  EXPECT_TRUE(ReadFile(dir / "joined" / "data.bin") == bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResplitBesideEditedChecksumsTest,
    ::testing::Values(
        ResplitCase{"a comment line added",
                    [](std::vector<std::string>& lines) {
                      lines.insert(lines.begin() + 1, "# sent on Monday\n");
                    }},
        ResplitCase{"the final line end dropped",
                    [](std::vector<std::string>& lines) { lines.back().pop_back(); }},
        ResplitCase{"a piece's line dropped",
                    [](std::vector<std::string>& lines) { lines.erase(lines.begin() + 3); }},
        ResplitCase{
            "a UTF-8 byte order mark added",
            [](std::vector<std::string>& lines) { lines.front().insert(0, "\xEF\xBB\xBF"); }},
        ResplitCase{"cut short in a line",
                    [](std::vector<std::string>& lines) { lines.back().resize(20); }},
        ResplitCase{"the pieces' checksums beside one of another file",
                    [](std::vector<std::string>& lines) {
                      lines.push_back(DigestOf("notes") + "  notes.txt\n");
                    },
                    "data.bin.sha256' names pieces of this name but is no earlier split's "
                    "checksums: a line is the checksum of a file that is neither the split's nor "
                    "one of its pieces (line 7); it stays, and nothing was touched, since a join "
                    "of the new pieces would refuse it"}),
    [](const auto& test) { return TestName(test.param.label); });

#ifndef _WIN32
// A user's own files in a shared folder (1777, as /tmp is), split and joined there by that user:
// nothing is removed for a name that looks like one of a run's temporary files, the source
// itself among them, nor in the folder a join writes into.
TEST(TemporaryLookAlikeTest, AUsersFilesOfSuchANameStayInASharedFolder) {
  TempDir dir;
  fs::permissions(dir.path(), static_cast<fs::perms>(0755), fs::perm_options::replace);
  // The program as another user runs it, wherever the clone is.
  const fs::path program = dir / "orindel-split";
  fs::copy_file(PathFromUtf8(SplitterPath()), program);
  fs::permissions(program, static_cast<fs::perms>(0755), fs::perm_options::replace);
  const fs::path shared = dir / "shared";
  fs::create_directories(shared / "joined");
  fs::permissions(shared, static_cast<fs::perms>(01777), fs::perm_options::replace);
  const std::string bytes = PatternBytes(5000, 5);
  WriteFile(shared / ".orindel-abcdefgh", bytes);
  WriteFile(shared / "joined" / ".orindel-Notes123", "mine");
  for (const fs::path& path :
       {shared / ".orindel-abcdefgh", shared / "joined", shared / "joined" / ".orindel-Notes123"}) {
    ASSERT_TRUE(GiveToNobody(path)) << path;
  }
  const auto as_nobody = [&](const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"setpriv", "--reuid=nobody", "--regid=nogroup",
                                     "--clear-groups", program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, In(shared));
  };

  const ProcessResult split =
      as_nobody({"split", ".orindel-abcdefgh", "--parts", "2", "--checksums"});
  ASSERT_EQ(split.exit_status, 0) << split.err;
  std::vector<std::string> expected = SplitOutputWithChecksums(".orindel-abcdefgh", 2);
  expected.push_back(".orindel-abcdefgh");
  expected.push_back("joined");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListFolder(shared), expected);
  EXPECT_TRUE(ReadFile(shared / ".orindel-abcdefgh") == bytes);

  const ProcessResult join = as_nobody({"join", ".orindel-abcdefgh.bat", "--to", "joined"});
  ASSERT_EQ(join.exit_status, 0) << join.err;
  EXPECT_EQ(ListFolder(shared / "joined"),
            (std::vector<std::string>{".orindel-Notes123", ".orindel-abcdefgh"}));
  EXPECT_EQ(ReadFile(shared / "joined" / ".orindel-Notes123"), "mine");
  EXPECT_TRUE(ReadFile(shared / "joined" / ".orindel-abcdefgh") == bytes);
}
#endif

// What verify reports of each piece, and what join does, after the pieces travelled. The split is
// of 10,000 bytes in three: 3,333, 3,333 and 3,334.
struct CheckCase {
  const char* label;
  std::function<void(const fs::path& pieces)> spoil;
  std::string verify_out;                 // all that verify prints on standard output
  std::vector<std::string> verify_error;  // in its message; none: it exits with 0 and says nothing
  std::vector<std::string> join_error;    // in join's message; none: the join rebuilds the file
};

void PrintTo(const CheckCase& row, std::ostream* out) {
  *out << row.label;
}

// Edits the checksums beside the pieces as `edit` makes over their lines.
std::function<void(const fs::path& pieces)> EditingChecksums(
    std::function<void(std::vector<std::string>& lines)> edit) {
  return [edit](const fs::path& pieces) { EditLines(pieces / "data.bin.sha256", edit); };
}

const std::string kAllGood =
    "data.bin[01].bun: good\ndata.bin[02].bun: good\ndata.bin[03].bun: good\n";
const std::string kDoesNotMatch = ": damaged (does not match its checksum)\n";

class PieceCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PieceCheckTest, VerifyTellsEachPieceAndJoinRefusesADamagedOne) {
  const CheckCase& row = GetParam();
  TempDir dir;
  fs::create_directories(dir / "pieces");
  fs::create_directories(dir / "joined");
  const std::string bytes = PatternBytes(10000, 9);
  WriteFile(dir / "data.bin", bytes);
  ASSERT_EQ(RunSplitter({"split", "data.bin", "--parts", "3", "--to", "pieces", "--checksums"},
                        In(dir.path()))
                .exit_status,
            0);
  row.spoil(dir / "pieces");
  const auto pieces = Snapshot(dir / "pieces");
  const std::string script = Utf8FromPath(dir / "pieces" / "data.bin.bat");

  const ProcessResult verify = RunSplitter({"verify", script}, In(dir.path()));

  EXPECT_EQ(verify.out, row.verify_out);
  if (row.verify_error.empty()) {
    EXPECT_EQ(verify.exit_status, 0) << verify.err;
    EXPECT_EQ(verify.err, "");
  } else {
    EXPECT_EQ(verify.exit_status, 1) << verify.err;
    EXPECT_EQ(verify.err.rfind("orindel-split: ", 0), 0u) << verify.err;
    for (const std::string& part : row.verify_error) {
      EXPECT_NE(verify.err.find(part), std::string::npos)
          << "no \"" << part << "\" in " << verify.err;
    }
    // A check writes nothing, so it does not say so as a join does.
    EXPECT_EQ(verify.err.find("nothing was written"), std::string::npos) << verify.err;
  }

  const ProcessResult join =
      RunSplitter({"join", script, "--to", Utf8FromPath(dir / "joined")}, In(dir.path()));

  if (row.join_error.empty()) {
    EXPECT_EQ(join.exit_status, 0) << join.err;
    EXPECT_EQ(join.err, "");
    ASSERT_EQ(ListFolder(dir / "joined"), std::vector<std::string>{"data.bin"});
    EXPECT_TRUE(ReadFile(dir / "joined" / "data.bin") == bytes) << "the rebuilt file differs";
  } else {
    EXPECT_EQ(join.exit_status, 1) << join.err;
    for (const std::string& part : row.join_error) {
      EXPECT_NE(join.err.find(part), std::string::npos) << "no \"" << part << "\" in " << join.err;
    }
    // No rebuilt file, and no temporary one.
    EXPECT_EQ(ListFolder(dir / "joined"), std::vector<std::string>{});
  }
  // Neither command touches the pieces or their checksums.
  EXPECT_EQ(Snapshot(dir / "pieces"), pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PieceCheckTest,
    ::testing::Values(
        CheckCase{"pieces as the split left them", [](const fs::path&) {}, kAllGood, {}, {}},
        CheckCase{
            "a bit turned in the first byte of the first piece",
            [](const fs::path& pieces) { FlipBit(pieces / "data.bin[01].bun", 0); },
            "data.bin[01].bun" + kDoesNotMatch + "data.bin[02].bun: good\ndata.bin[03].bun: good\n",
            {"1/3 pieces are damaged or missing; a join would refuse them"},
            {"the piece '", "data.bin[01].bun' does not match its checksum",
             "; nothing was written"}},
        CheckCase{
            "a bit turned in the middle piece",
            [](const fs::path& pieces) { FlipBit(pieces / "data.bin[02].bun", 1666); },
            "data.bin[01].bun: good\ndata.bin[02].bun" + kDoesNotMatch + "data.bin[03].bun: good\n",
            {"1/3 pieces are damaged or missing"},
            {"data.bin[02].bun' does not match its checksum", "; nothing was written"}},
        // The whole file's checksum is checked only after this piece.
        CheckCase{
            "a bit turned in the last byte of the last piece",
            [](const fs::path& pieces) { FlipBit(pieces / "data.bin[03].bun", 3333); },
            "data.bin[01].bun: good\ndata.bin[02].bun: good\ndata.bin[03].bun" + kDoesNotMatch,
            {"1/3 pieces are damaged or missing"},
            {"data.bin[03].bun' does not match its checksum", "; nothing was written"}},
        // Each is a whole piece of the split and of the right size, in the other's place.
        CheckCase{"two pieces of one size swapped",
                  [](const fs::path& pieces) {
                    fs::rename(pieces / "data.bin[01].bun", pieces / "first");
                    fs::rename(pieces / "data.bin[02].bun", pieces / "data.bin[01].bun");
                    fs::rename(pieces / "first", pieces / "data.bin[02].bun");
                  },
                  "data.bin[01].bun" + kDoesNotMatch + "data.bin[02].bun" + kDoesNotMatch +
                      "data.bin[03].bun: good\n",
                  {"2/3 pieces are damaged or missing"},
                  {"data.bin[01].bun' does not match its checksum"}},
        CheckCase{"a piece missing",
                  [](const fs::path& pieces) { fs::remove(pieces / "data.bin[02].bun"); },
                  "data.bin[01].bun: good\ndata.bin[02].bun: missing\ndata.bin[03].bun: good\n",
                  {"1/3 pieces are damaged or missing"},
                  {"data.bin[02].bun'", kNoSuchFile}},
        // As a transfer in text mode leaves the file.
        CheckCase{"checksums with CRLF line ends",
                  [](const fs::path& pieces) {
                    std::string crlf;
                    for (const char c : ReadFile(pieces / "data.bin.sha256")) {
                      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
                    }
                    WriteFile(pieces / "data.bin.sha256", crlf);
                  },
                  kAllGood,
                  {},
                  {}},
        // Every piece matches, and their whole does not match what the file says of it.
        CheckCase{"the whole file's checksum edited",
                  [](const fs::path& pieces) {
                    std::string checksums = ReadFile(pieces / "data.bin.sha256");
                    checksums.at(2) = checksums.at(2) == '0' ? '1' : '0';  // "# DIGEST  data.bin"
                    WriteFile(pieces / "data.bin.sha256", checksums);
                  },
                  kAllGood,
                  {"every piece matches its checksum, but together they do not match the whole "
                   "file's checksum in '",
                   "data.bin.sha256': the checksums were changed since the split"},
                  {"the rebuilt file '", "data.bin' does not match the whole file's checksum",
                   "; nothing was written"}},
        // Edits that sha256sum -c takes in its stride, each refused for what it is.
        // Cut short on its way: the lines it has left are the split's, so it is no other file.
        CheckCase{"checksums cut short",
                  [](const fs::path& pieces) {
                    const fs::path checksums = pieces / "data.bin.sha256";
                    WriteFile(checksums, ReadFile(checksums).substr(0, 200));
                  },
                  "",
                  {"data.bin.sha256' is not the pieces' checksums as a split wrote them: it is cut "
                   "short (line 3)"},
                  {"data.bin.sha256' is not the pieces' checksums as a split wrote them: it is cut "
                   "short (line 3)",
                   "; nothing was written"}},
        CheckCase{"a piece's line dropped",
                  EditingChecksums([](std::vector<std::string>& lines) {
                    lines.erase(lines.begin() + 2);
                  }),
                  "",
                  {"data.bin.sha256' is not the pieces' checksums as a split wrote them: the line "
                   "of a piece that the script lists is missing"},
                  {"data.bin.sha256' is not the pieces' checksums as a split wrote them: the line "
                   "of a piece that the script lists is missing",
                   "; nothing was written"}},
        CheckCase{
            "the final line end dropped",
            EditingChecksums([](std::vector<std::string>& lines) { lines.back().pop_back(); }),
            "",
            {"data.bin.sha256' is not the pieces' checksums as a split wrote them: its last line "
             "has no line end (line 4)"},
            {"data.bin.sha256' is not the pieces' checksums as a split wrote them: its last line "
             "has no line end (line 4)",
             "; nothing was written"}},
        CheckCase{"an empty line at the end",
                  EditingChecksums([](std::vector<std::string>& lines) { lines.push_back("\n"); }),
                  "",
                  {"data.bin.sha256' is not the pieces' checksums as a split wrote them: a line is "
                   "empty (line 5)"},
                  {"data.bin.sha256' is not the pieces' checksums as a split wrote them: a line is "
                   "empty (line 5)",
                   "; nothing was written"}},
        CheckCase{
            "a UTF-8 byte order mark",
            EditingChecksums(
                [](std::vector<std::string>& lines) { lines.front().insert(0, "\xEF\xBB\xBF"); }),
            "",
            {"data.bin.sha256' is not the pieces' checksums as a split wrote them: it begins with "
             "a byte order mark, which a split does not write (line 1)"},
            {"data.bin.sha256' is not the pieces' checksums as a split wrote them: it begins with "
             "a byte order mark, which a split does not write (line 1)",
             "; nothing was written"}},
        CheckCase{"two pieces' lines swapped",
                  EditingChecksums([](std::vector<std::string>& lines) {
                    std::swap(lines[2], lines[3]);
                  }),
                  "",
                  {"data.bin.sha256' is not the pieces' checksums as a split wrote them: a line is "
                   "out of the pieces' order (line 4)"},
                  {"data.bin.sha256' is not the pieces' checksums as a split wrote them: a line is "
                   "out of the pieces' order (line 4)",
                   "; nothing was written"}},
        CheckCase{
            "a piece's line twice",
            EditingChecksums(
                [](std::vector<std::string>& lines) { lines.insert(lines.begin() + 1, lines[1]); }),
            "",
            {"data.bin.sha256' is not the pieces' checksums as a split wrote them: a file is named "
             "on two lines (line 3)"},
            {"data.bin.sha256' is not the pieces' checksums as a split wrote them: a file is named "
             "on two lines (line 3)",
             "; nothing was written"}},
        CheckCase{
            "the whole file's line dropped",
            EditingChecksums([](std::vector<std::string>& lines) { lines.erase(lines.begin()); }),
            "",
            {"data.bin.sha256' is not the pieces' checksums as a split wrote them: the whole "
             "file's line (# DIGEST  NAME) is missing"},
            {"data.bin.sha256' is not the pieces' checksums as a split wrote them: the whole "
             "file's line (# DIGEST  NAME) is missing",
             "; nothing was written"}},
        CheckCase{"a comment line added",
                  EditingChecksums(
                      [](std::vector<std::string>& lines) {
                        lines.insert(lines.begin() + 1, "# sent on Monday\n");
                      }),
                  "",
                  {"data.bin.sha256' is not the pieces' checksums as a split wrote them: a line is "
                   "no checksum (a comment or other text) (line 2)"},
                  {"data.bin.sha256' is not the pieces' checksums as a split wrote them: a line is "
                   "no checksum (a comment or other text) (line 2)",
                   "; nothing was written"}},
        // A download's checksum of the file itself where the split's would be, with a comment of
        // the site's before it or without: not the pieces', so the join goes by the sizes alone,
        // and verify has nothing to check them by.
        CheckCase{"checksum of the whole file after a comment, as a download gives it",
                  [](const fs::path& pieces) {
                    WriteFile(pieces / "data.bin.sha256", "# SHA256 of the download\n" +
                                                              DigestOf(PatternBytes(10000, 9)) +
                                                              "  data.bin\n");
                  },
                  "",
                  {"data.bin.sha256' holds no checksums of the pieces that the script lists"},
                  {}},
        // A download's checksum of the file itself where the split's would be: not the pieces',
        // so the join goes by the sizes alone, and verify has nothing to check them by.
        CheckCase{"checksum of the whole file alone, as a download gives it",
                  [](const fs::path& pieces) {
                    WriteFile(pieces / "data.bin.sha256",
                              DigestOf(PatternBytes(10000, 9)) + "  data.bin\n");
                  },
                  "",
                  {"data.bin.sha256' holds no checksums of the pieces that the script lists"},
                  {}},
        // Without them the join checks only the sizes, as before; verify has nothing to go by.
        CheckCase{"no checksums",
                  [](const fs::path& pieces) { fs::remove(pieces / "data.bin.sha256"); },
                  "",
                  {"there are no checksums '",
                   "data.bin.sha256' beside the script, so the pieces cannot be checked (split "
                   "with --checksums to write them)"},
                  {}}),
    [](const auto& test) { return TestName(test.param.label); });

// What is wrong with checksums is said in the user's language, by verify and by a re-split alike.
TEST(PieceCheckLanguageTest, WhatIsWrongWithTheChecksumsIsSaidInTheUsersLanguage) {
  struct Row {
    const char* language;
    std::string verify;
    std::string split;
  };
  for (const Row& row :
       {Row{"C",
            "data.bin.sha256' is not the pieces' checksums as a split wrote them: a line is no "
            "checksum (a comment or other text) (line 2)\n",
            "data.bin.sha256' names pieces of this name but is no earlier split's checksums: a "
            "line is the checksum of a file that is neither the split's nor one of its pieces "
            "(line 6); it stays, and nothing was touched, since a join of the new pieces would "
            "refuse it\n"},
        Row{"ja_JP.UTF-8",
            "data.bin.sha256' は、分割で書かれたままの分割ファイルのチェックサムではありません: "
            "チェックサムではない行 (コメントなど) があります (2 行目)\n",
            "data.bin.sha256' はこの名前の分割ファイルを挙げていますが、前回の分割のチェックサム"
            "ではありません: 分割したファイルでも分割ファイルでもないファイルのチェックサムの行が"
            "あります (6 行目)。新しい分割ファイルの結合でこのファイルが拒まれるため、このファイル"
            "はそのままで、何も変更していません\n"}}) {
    SCOPED_TRACE(row.language);
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(10000, 9));
    ProcessOptions options = In(dir.path());
    options.variables = {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", row.language}};
    ASSERT_EQ(
        RunSplitter({"split", "data.bin", "--parts", "3", "--checksums"}, options).exit_status, 0);
    EditLines(dir / "data.bin.sha256", [](std::vector<std::string>& lines) {
      lines.insert(lines.begin() + 1, "# sent on Monday\n");
    });
    const ProcessResult verify = RunSplitter({"verify", "data.bin.bat"}, options);
    EXPECT_EQ(verify.exit_status, 1) << verify.err;
    EXPECT_TRUE(verify.err.ends_with(row.verify)) << verify.err;

    EditLines(dir / "data.bin.sha256", [](std::vector<std::string>& lines) {
      lines.push_back(DigestOf("notes") + "  notes.txt\n");
    });
    const ProcessResult split = RunSplitter({"split", "data.bin", "--parts", "2"}, options);
    EXPECT_EQ(split.exit_status, 1) << split.err;
    EXPECT_TRUE(split.err.ends_with(row.split)) << split.err;
  }
}

// verify's lines and its summary speak the user's language, as every message does.
TEST(PieceCheckLanguageTest, VerifySpeaksTheUsersLanguage) {
  struct Row {
    const char* language;
    std::string out;
    std::string summary;
    std::string no_checksums;
  };
  for (const Row& row :
       {Row{"C",
            "data.bin[01].bun: damaged (does not match its checksum)\ndata.bin[02].bun: good\n"
            "data.bin[03].bun: missing\n",
            "orindel-split: 2/3 pieces are damaged or missing; a join would refuse them\n",
            "data.bin.sha256' beside the script, so the pieces cannot be checked"},
        Row{"ja_JP.UTF-8",
            "data.bin[01].bun: 破損 (チェックサムと一致しません)\ndata.bin[02].bun: 正常\n"
            "data.bin[03].bun: 見つかりません\n",
            "orindel-split: 3 個の分割ファイルのうち 2 個が壊れているか、見つかりません。結合はでき"
            "ません\n",
            "data.bin.sha256' がないため、分割ファイルを確かめられません (--checksums を付けて分割"
            "すると書かれます)"}}) {
    SCOPED_TRACE(row.language);
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(10000, 9));
    ProcessOptions options = In(dir.path());
    options.variables = {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", row.language}};
    ASSERT_EQ(
        RunSplitter({"split", "data.bin", "--parts", "3", "--checksums"}, options).exit_status, 0);
    FlipBit(dir / "data.bin[01].bun", 100);
    fs::remove(dir / "data.bin[03].bun");

    const ProcessResult verify = RunSplitter({"verify", "data.bin.bat"}, options);

    EXPECT_EQ(verify.exit_status, 1) << verify.err;
    EXPECT_EQ(verify.out, row.out);
    EXPECT_EQ(verify.err, row.summary);

    fs::remove(dir / "data.bin.sha256");
    const ProcessResult unchecked = RunSplitter({"verify", "data.bin.bat"}, options);
    EXPECT_EQ(unchecked.exit_status, 1) << unchecked.err;
    EXPECT_EQ(unchecked.out, "");
    EXPECT_NE(unchecked.err.find(row.no_checksums), std::string::npos) << unchecked.err;
  }
}

}  // namespace
}  // namespace orindel::testing
