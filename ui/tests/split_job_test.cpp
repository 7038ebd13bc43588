#include "ui/split_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "engine/join_script.h"
#include "engine/split_run.h"
#include "test_support/test_support.h"
#include "ui/tests/headless_window.h"
#include "words/window_words.h"

namespace orindel::ui {
namespace {

namespace fs = std::filesystem;
using orindel::testing::ListFolder;
using orindel::testing::PatternBytes;
using orindel::testing::ReadFile;
using orindel::testing::RowsHere;
using orindel::testing::ScratchMount;
using orindel::testing::Systems;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;
using testing::HeadlessWindow;
using testing::Piece;
using testing::WindowState;
using toolkit::MessageStyle;
using toolkit::PointerShape;
using Message = headless::Application::Message;
using words::BusyText;
using words::kSavingText;

// Events run once per piece only, so that what each pump sees does not depend on the clock.
SplitJobOptions OncePerPiece() {
  SplitJobOptions options;
  options.event_interval = std::chrono::hours(24);
  return options;
}

// Events run after every chunk, and pieces span several chunks.
SplitJobOptions EveryChunk(std::size_t chunk_size = 4096) {
  SplitJobOptions options;
  options.copy.chunk_size = chunk_size;
  options.event_interval = std::chrono::milliseconds(0);
  return options;
}

std::string Completion(int count) {
  return "正常終了しました。分割数 = " + std::to_string(count) + " ";
}

// What the user saw each time the split let events run.
struct Pump {
  std::string progress;
  std::string busy;
  PointerShape pointer;
  bool operator==(const Pump&) const = default;
  friend void PrintTo(const Pump& p, std::ostream* out) {
    *out << "{\"" << p.progress << "\", \"" << p.busy << "\", "
         << (p.pointer == PointerShape::kBusy ? "busy" : "default") << "}";
  }
};

// One pump as each piece starts: the piece, and the share of the source written before it.
std::vector<Pump> PumpsOfWholeRun(int count, std::size_t length) {
  std::vector<Pump> pumps;
  for (int i = 1; i <= count; ++i) {
    const std::size_t before = (length / count) * (i - 1);
    const std::size_t percent = length == 0 ? 0 : before * 100 / length;
    pumps.push_back({std::to_string(i) + "/" + std::to_string(count),
                     "処理中 " + std::to_string(percent) + "%", PointerShape::kBusy});
  }
  return pumps;
}

std::vector<std::string> FilesOfSplit(const std::string& bare_name, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    names.push_back(Piece(bare_name, i));
  }
  names.push_back(bare_name + ".bat");
  std::sort(names.begin(), names.end());
  return names;
}

std::string Joined(const fs::path& folder, const std::string& bare_name, int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    bytes += ReadFile(folder / PathFromUtf8(Piece(bare_name, i)));
  }
  return bytes;
}

// Writes to `path` until the file system is full.
void FillUp(const fs::path& path) {
  std::ofstream out;
  out.rdbuf()->pubsetbuf(nullptr, 0);  // every write reaches the file system as it is made
  out.open(path, std::ios::binary);
  ASSERT_TRUE(out.is_open());
  const std::string block(4096, 'f');
  while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
  }
  out.clear();
  while (out.write(block.data(), 1)) {
  }
}

class SplitJobTest : public ::testing::Test {
 public:
  SplitJobTest() {
    w_.Start();
    fs::create_directory(src_);
    fs::create_directory(out_);
    w_.save_folder_label.SetCaption(Utf8FromPath(out_));
    w_.app.on_pending_events = [this] {
      pumps_.push_back({w_.progress_label.Caption(), w_.busy_label.Caption(), w_.app.pointer()});
      if (during_) {
        during_();
      }
    };
  }

  // Writes a source of `length` bytes that differ from their neighbours, sets the count and
  // chooses the file as the user would.
  fs::path Choose(const std::string& bare_name, std::size_t length, int count) {
    const fs::path source = src_ / PathFromUtf8(bare_name);
    WriteFile(source, PatternBytes(length));
    EXPECT_TRUE(w_.count_bar.SetValue(count));
    w_.ChooseFile(Utf8FromPath(source));
    return source;
  }

  TempDir dir_;
  const fs::path src_ = dir_ / "src";
  const fs::path out_ = dir_ / "out";
  HeadlessWindow w_;
  std::vector<Pump> pumps_;
  std::function<void()> during_;  // what the user does while events run
  std::optional<ScratchMount> mount_;
  std::unique_ptr<SplitRun> rival_;  // another run holding a name, as a second process would
};

struct RefusalCase {
  const char* test_name;
  bool file_chosen;
  bool folder_chosen;
  std::string message;
  friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.test_name; }
};

class SplitRefusalTest : public SplitJobTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SplitRefusalTest, OnlyAsksForTheChoice) {
  const RefusalCase& c = GetParam();
  Choose("a.bin", 100, 3);
  if (!c.file_chosen) {
    w_.source_label.SetCaption("");
  }
  if (!c.folder_chosen) {
    w_.save_folder_label.SetCaption("");
  }
  WriteFile(out_ / "a.bin[01].bun", "stale");
  const WindowState before = WindowState::Of(w_);
  const std::size_t pointers_before = w_.app.pointer_history().size();

  SplitJob job(w_.controls, OncePerPiece());
  job.Run();

  EXPECT_EQ(w_.app.messages(),
            (std::vector<Message>{{c.message, MessageStyle::kInformation, "Orindel"}}));
  EXPECT_EQ(w_.app.pointer_history().size(), pointers_before);
  EXPECT_EQ(WindowState::Of(w_), before);
  EXPECT_EQ(pumps_, std::vector<Pump>{});
  EXPECT_EQ(ListFolder(out_), std::vector<std::string>{"a.bin[01].bun"});
  EXPECT_EQ(ReadFile(out_ / "a.bin[01].bun"), "stale");
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SplitRefusalTest,
    ::testing::Values(RefusalCase{"NoFile", false, true, "分割するファイルを選択してください。"},
                      RefusalCase{"NoFileNorFolder", false, false,
                                  "分割するファイルを選択してください。"},
                      RefusalCase{"NoFolder", true, false, "保存フォルダを選択してください。"}),
    [](const auto& row) { return std::string(row.param.test_name); });

struct RunCase {
  const char* test_name;
  std::string bare_name;
  std::size_t length;
  int count;
  bool trailing_separator;
  friend void PrintTo(const RunCase& c, std::ostream* out) { *out << c.test_name; }
};

class SplitRunTest : public SplitJobTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(SplitRunTest, WritesThePiecesAndResetsTheWindow) {
  const RunCase& c = GetParam();
  const fs::path source = Choose(c.bare_name, c.length, c.count);
  if (c.trailing_separator) {
    w_.save_folder_label.SetCaption(Utf8FromPath(out_) + kPathSeparator);
  }
  const WindowState chosen = WindowState::Of(w_);
  const std::size_t pointers_before = w_.app.pointer_history().size();
  std::optional<WindowState> at_message;
  w_.app.on_message = [&](const Message&) { at_message = WindowState::Of(w_); };

  SplitJob job(w_.controls, OncePerPiece());
  job.Run();

  EXPECT_EQ(pumps_, PumpsOfWholeRun(c.count, c.length));
  EXPECT_EQ(w_.app.messages(),
            (std::vector<Message>{{Completion(c.count), MessageStyle::kInformation, "Orindel"}}));
  // While the message is up the progress is cleared but the file and its list still show.
  ASSERT_TRUE(at_message.has_value());
  EXPECT_EQ(*at_message, chosen);
  // The busy pointer from the start to the end, and nowhere else.
  const std::vector<PointerShape> pointers(w_.app.pointer_history().begin() + pointers_before,
                                           w_.app.pointer_history().end());
  ASSERT_FALSE(pointers.empty());
  EXPECT_EQ(pointers.front(), PointerShape::kBusy);
  EXPECT_EQ(std::find(pointers.begin(), pointers.end(), PointerShape::kDefault),
            pointers.end() - 1);

  WindowState after = chosen;
  after.file = "";
  after.rows = {};
  after.split_enabled = false;
  EXPECT_EQ(WindowState::Of(w_), after);
  EXPECT_FALSE(job.running());

  EXPECT_EQ(ListFolder(out_), FilesOfSplit(c.bare_name, c.count));
  EXPECT_EQ(Joined(out_, c.bare_name, c.count), ReadFile(source));
  for (int i = 1; i < c.count; ++i) {
    EXPECT_EQ(fs::file_size(out_ / PathFromUtf8(Piece(c.bare_name, i))), c.length / c.count) << i;
  }
  EXPECT_EQ(ReadFile(out_ / PathFromUtf8(c.bare_name + ".bat")),
            JoinScriptBytes(c.bare_name, c.count).value());
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SplitRunTest,
    ::testing::Values(RunCase{"ElevenBytesInThree", "report.pdf", 11, 3, false},
                      RunCase{"ElevenBytesInThreeFolderWithSeparator", "report.pdf", 11, 3, true},
                      RunCase{"TenBytesInTwo", "movie.avi", 10, 2, false},
                      RunCase{"NinetyNinePieces", "data.bin", 99 * 7 + 98, 99, false},
                      RunCase{"ShorterThanCount", "tiny.txt", 5, 7, false},
                      RunCase{"EmptySource", "empty.txt", 0, 2, true},
                      RunCase{"JapaneseNameWithBrackets", "報告[1] 書.pdf", 65'539, 4, false}),
    [](const auto& row) { return std::string(row.param.test_name); });

// Between chunks of a long piece the window gets its turn too: the labels show the piece, and the
// busy label the share of the whole source written so far. Once every byte is written, the window
// still gets its turns while the pieces go to the disk, with the busy label saying so and no
// script yet.
TEST_F(SplitJobTest, LetsEventsRunWithinALongPieceShowingThePercentage) {
  const std::size_t length = 2 * 3 * 4096;
  const fs::path source = Choose("long.bin", length, 2);
  int within_piece = 0;
  int all_written = 0;
  int saving = 0;
  during_ = [&] {
    std::uintmax_t written = 0;
    for (int i = 1; i <= 2; ++i) {
      std::error_code missing;
      const auto size = fs::file_size(out_ / Piece("long.bin", i), missing);
      written += missing ? 0 : size;
    }
    if (w_.busy_label.Caption() == "ディスク保存中…") {
      EXPECT_EQ(written, length);
      ++saving;
    } else {
      EXPECT_EQ(w_.busy_label.Caption(), "処理中 " + std::to_string(written * 100 / length) + "%");
    }
    within_piece += written % (3 * 4096) != 0;
    if (written == length) {
      EXPECT_FALSE(fs::exists(out_ / "long.bin.bat"));
      ++all_written;
    }
  };

  SplitJob job(w_.controls, EveryChunk());
  job.Run();

  EXPECT_GT(within_piece, 0);
  EXPECT_GE(all_written, 3);  // after the last chunk, and as each of the two pieces is saved
  EXPECT_EQ(saving, 2);
  EXPECT_EQ(pumps_.back().progress, "2/2");
  EXPECT_EQ(Joined(out_, "long.bin", 2), ReadFile(source));
  EXPECT_EQ(w_.app.messages().back().text, Completion(2));
  EXPECT_EQ(w_.busy_label.Caption(), "");
}

// A screen reader follows the same percentage as the busy label, from the run's start to its end,
// and finds nothing once it is over.
TEST_F(SplitJobTest, TheProgressAScreenReaderReadsIsTheBusyLabelsPercentage) {
  Choose("long.bin", 2 * 3 * 4096, 2);
  std::vector<std::optional<int>> read;
  during_ = [&] {
    read.push_back(w_.app.progress());
    // Once every byte is written the label says where the pieces are going, at 100 %.
    const int percent = read.back().value_or(-1);
    EXPECT_EQ(w_.busy_label.Caption(), percent == 100 && w_.busy_label.Caption() == kSavingText
                                           ? std::string(kSavingText)
                                           : BusyText(percent));
  };
  EXPECT_EQ(w_.app.progress(), std::nullopt);
  SplitJob job(w_.controls, EveryChunk());
  job.Run();
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(read.front(), 0);
  EXPECT_EQ(read.back(), 100);
  EXPECT_EQ(w_.app.progress(), std::nullopt);
}

struct ScriptPathCase {
  const char* test_name;
  std::size_t script_length;  // of the script's full path, in the system's own units
  bool told;
  Systems systems = Systems::kBoth;
  friend void PrintTo(const ScriptPathCase& c, std::ostream* out) { *out << c.test_name; }
};

class ScriptPathTest : public SplitJobTest, public ::testing::WithParamInterface<ScriptPathCase> {};

// Windows' command interpreter runs no script whose full path is 260 characters or longer: the
// user is told beside the completion, whose words stay. Elsewhere the folder says nothing of where
// the pieces will be joined.
TEST_P(ScriptPathTest, AScriptThatADoubleClickCannotRunIsToldBesideTheCompletion) {
  const ScriptPathCase& c = GetParam();
  const std::size_t folder_length = c.script_length - 1 - std::string("a.bin.bat").size();
  // In names of up to 200 characters, which every file system here takes.
  fs::path folder = out_;
  while (folder.native().size() < folder_length) {
    const std::size_t left = folder_length - folder.native().size() - 1;
    folder /= std::string(left > 200 && left - 200 > 1 ? 200 : left, 'd');
  }
  ASSERT_EQ(folder.native().size(), folder_length);
  ASSERT_TRUE(fs::create_directories(folder));
  Choose("a.bin", 100, 2);
  w_.save_folder_label.SetCaption(Utf8FromPath(folder));

  SplitJob job(w_.controls, OncePerPiece());
  job.Run();

  std::vector<Message> said = {{Completion(2), MessageStyle::kInformation, "Orindel"}};
  if (c.told) {
    said.push_back(
        {"結合用のバッチファイルのパスが 260 文字以上あるため、ダブルクリックでは実行"
         "できません。\n\n" +
             Utf8FromPath(folder / "a.bin.bat") +
             "\n\nパスの短いフォルダに移してから実行するか、orindel-split join "
             "で結合してください。",
         MessageStyle::kWarning, "Orindel"});
  }
  EXPECT_EQ(w_.app.messages(), said);
  EXPECT_EQ(ListFolder(folder), FilesOfSplit("a.bin", 2));
}

INSTANTIATE_TEST_SUITE_P(Folders, ScriptPathTest,
                         ::testing::ValuesIn(RowsHere(std::vector<ScriptPathCase>{
                             {"LongestThatRuns", 259, false},
                             {"ShortestThatDoesNot", 260, true, Systems::kWindows},
                             {"LongOnLinux", 300, false, Systems::kLinux},
                         })),
                         [](const auto& row) { return std::string(row.param.test_name); });

// What a user can reach while the split lets events run.
struct Scene {
  HeadlessWindow& w;
  SplitJob& job;
  fs::path source_folder;
  fs::path other_folder;  // empty, and must stay so
};

struct InterferenceCase {
  const char* test_name;
  std::function<void(Scene&)> act;  // done at the first chance, during the first piece
  friend void PrintTo(const InterferenceCase& c, std::ostream* out) { *out << c.test_name; }
};

class SplitInterferenceTest : public SplitJobTest,
                              public ::testing::WithParamInterface<InterferenceCase> {};

TEST_P(SplitInterferenceTest, RunKeepsWhatItTookAtItsStart) {
  const fs::path other_folder = dir_ / "other";
  fs::create_directory(other_folder);
  const fs::path source = Choose("a.bin", 3 * 5000 + 2, 3);
  SplitJob job(w_.controls, EveryChunk(1000));
  Scene scene{w_, job, src_, other_folder};
  bool acted = false;
  during_ = [&] {
    if (!acted) {
      acted = true;
      GetParam().act(scene);
    }
  };

  job.Run();

  ASSERT_TRUE(acted);
  EXPECT_EQ(w_.app.messages(),
            (std::vector<Message>{{Completion(3), MessageStyle::kInformation, "Orindel"}}));
  EXPECT_EQ(ListFolder(out_), FilesOfSplit("a.bin", 3));
  EXPECT_EQ(Joined(out_, "a.bin", 3), ReadFile(source));
  EXPECT_EQ(ListFolder(other_folder), std::vector<std::string>{});
  // Whatever ran in between, the split kept the busy pointer and counted to its own N only.
  for (const Pump& pump : pumps_) {
    EXPECT_EQ(pump.pointer, PointerShape::kBusy);
    EXPECT_TRUE(pump.progress == "1/3" || pump.progress == "2/3" || pump.progress == "3/3")
        << pump.progress;
  }
  EXPECT_EQ(pumps_.back().progress, "3/3");
  EXPECT_EQ(w_.app.pointer(), PointerShape::kDefault);
  EXPECT_FALSE(job.running());
}

void PressSplitAgain(Scene& s) {
  EXPECT_TRUE(s.job.running());
  s.job.Run();
}

void MoveCount(Scene& s) {
  ASSERT_TRUE(s.w.count_bar.SetValue(5));
  EXPECT_EQ(s.w.count_label.Caption(), "5");  // the preview ran in between
}

void ChooseAnotherFile(Scene& s) {
  const fs::path other = s.source_folder / "b.bin";
  WriteFile(other, PatternBytes(40, 9));
  s.w.ChooseFile(Utf8FromPath(other));
}

void ChooseAnotherFolderAndPress(Scene& s) {
  s.w.save_folder_label.SetCaption(Utf8FromPath(s.other_folder));
  s.job.Run();
}

// Not even a refusal message: the press is ignored.
void EmptyTheChoicesAndPress(Scene& s) {
  s.w.source_label.SetCaption("");
  s.w.save_folder_label.SetCaption("");
  s.job.Run();
}

INSTANTIATE_TEST_SUITE_P(
    UserInput, SplitInterferenceTest,
    ::testing::Values(InterferenceCase{"SecondPressOfSplit", PressSplitAgain},
                      InterferenceCase{"CountMoved", MoveCount},
                      InterferenceCase{"AnotherFileChosen", ChooseAnotherFile},
                      InterferenceCase{"AnotherFolderChosen", ChooseAnotherFolderAndPress},
                      InterferenceCase{"ChoicesEmptied", EmptyTheChoicesAndPress}),
    [](const auto& row) { return std::string(row.param.test_name); });

// What a failing case must show and leave.
struct FailureExpectation {
  std::vector<std::string> texts;  // each somewhere in the warning
  std::vector<std::string> left;   // the save folder's files afterwards
};

struct FailureCase {
  const char* test_name;
  // Sets up the window and the disk, and arranges what happens during the run; nothing when the
  // case cannot be set up here (no right to mount).
  std::function<std::optional<FailureExpectation>(SplitJobTest& t)> arrange;
  // Names Windows cannot hold can only be chosen on Linux.
  Systems systems = Systems::kBoth;
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.test_name; }
};

class SplitFailureTest : public SplitJobTest, public ::testing::WithParamInterface<FailureCase> {};

// The files in `folder`; none when it does not exist.
std::vector<std::string> FilesIn(const fs::path& folder) {
  return fs::is_directory(folder) ? ListFolder(folder) : std::vector<std::string>{};
}

TEST_P(SplitFailureTest, WarnsAndLeavesTheChoiceForARetry) {
  const std::optional<FailureExpectation> expected = GetParam().arrange(*this);
  if (!expected) {
    GTEST_SKIP() << "cannot mount a scratch file system here";
  }
  WindowState before = WindowState::Of(w_);
  // A name the script cannot hold was told once already, when the file was chosen.
  const std::size_t told_before = w_.app.messages().size();

  SplitJob job(w_.controls, EveryChunk());
  job.Run();

  ASSERT_EQ(w_.app.messages().size(), told_before + 1);
  const Message& shown = w_.app.messages().back();
  EXPECT_EQ(shown.style, MessageStyle::kWarning);
  EXPECT_EQ(shown.title, "Orindel");
  for (const std::string& text : expected->texts) {
    EXPECT_NE(shown.text.find(text), std::string::npos) << "no \"" << text << "\" in\n"
                                                        << shown.text;
  }
  EXPECT_EQ(WindowState::Of(w_), before);
  EXPECT_FALSE(job.running());
  EXPECT_EQ(FilesIn(PathFromUtf8(w_.save_folder_label.Caption())), expected->left);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SplitFailureTest,
    ::testing::ValuesIn(RowsHere(std::vector<FailureCase>{
        FailureCase{"SourceRemovedAfterChoosing",
                    [](SplitJobTest& f) -> std::optional<FailureExpectation> {
                      const fs::path source = f.Choose("gone.bin", 100, 3);
                      WriteFile(f.out_ / "gone.bin[01].bun", "stale");
                      fs::remove(source);
                      return FailureExpectation{{Utf8FromPath(source), "見つかりません"},
                                                {"gone.bin[01].bun"}};
                    }},
        FailureCase{
            "SourceIsAFolder",
            [](SplitJobTest& f) -> std::optional<FailureExpectation> {
              f.Choose("a.bin", 100, 3);
              const fs::path folder = f.dir_.path() / "src";
              f.w_.source_label.SetCaption(Utf8FromPath(folder));
              return FailureExpectation{{Utf8FromPath(folder), "ファイルではなくフォルダです"}, {}};
            }},
        FailureCase{
            "FolderMissing",
            [](SplitJobTest& f) -> std::
                                    optional<FailureExpectation> {
                                      f.Choose("a.bin", 100, 3);
                                      const fs::path nowhere = f.dir_.path() / "nowhere";
                                      f.w_.save_folder_label.SetCaption(Utf8FromPath(nowhere));
                                      return FailureExpectation{
                                          {"保存フォルダが見つかりません", Utf8FromPath(nowhere)},
                                          {}};
                                    }},
        FailureCase{"FolderReadOnly",
                    [](SplitJobTest& f) -> std::
                                            optional<FailureExpectation> {
                                              f.mount_.emplace(1 << 20, /*read_only=*/true);
                                              if (!f.mount_->mounted()) {
                                                return std::nullopt;
                                              }
                                              f.Choose("a.bin", 100, 3);
                                              f.w_.save_folder_label.SetCaption(
                                                  Utf8FromPath(f.mount_->path()));
                                              return FailureExpectation{
                                                  {"保存フォルダに書き込めません",
                                                   Utf8FromPath(f.mount_->path()), "読み取り専用"},
                                                  {}};
                                            }},
        FailureCase{
            "NotEnoughSpace",
            [](SplitJobTest& f) -> std::
                                    optional<FailureExpectation> {
                                      f.mount_.emplace(64 << 10);
                                      if (!f.mount_->mounted()) {
                                        return std::nullopt;
                                      }
                                      f.Choose("a.bin", 256 << 10, 3);
                                      f.w_.save_folder_label.SetCaption(
                                          Utf8FromPath(f.mount_->path()));
                                      return FailureExpectation{{"空き容量が足りません", "KB"}, {}};
                                    }},
        // Room enough at the start; then something else fills the disk after piece 1.
        FailureCase{"DiskFullDuringTheRun",
                    [](SplitJobTest& f) -> std::optional<FailureExpectation> {
                      f.mount_.emplace(512 << 10);
                      if (!f.mount_->mounted()) {
                        return std::nullopt;
                      }
                      f.Choose("a.bin", 3 * (64 << 10), 3);
                      const fs::path folder = f.mount_->path();
                      f.w_.save_folder_label.SetCaption(Utf8FromPath(folder));
                      f.during_ = [&f, folder, filled = false]() mutable {
                        if (!filled && f.w_.progress_label.Caption() == "2/3") {
                          filled = true;
                          FillUp(folder / "filler");
                        }
                      };
                      return FailureExpectation{
                          {"書き込めませんでした", "a.bin[02].bun", "空き容量が不足",
                           "書き込んだファイルは削除しました"},
                          {"filler"}};
                    }},
        FailureCase{"SourceShrinksDuringTheRun",
                    [](SplitJobTest& f) -> std::optional<FailureExpectation> {
                      const fs::path source = f.Choose("a.bin", 3 * 5000, 3);
                      f.during_ = [&f, source] {
                        if (f.w_.progress_label.Caption() == "2/3") {
                          fs::resize_file(source, 6000);
                        }
                      };
                      return FailureExpectation{{"短くなりました", Utf8FromPath(source),
                                                 "書き込んだファイルは削除しました"},
                                                {}};
                    }},
        FailureCase{"NameWithForbiddenCharacter",
                    [](SplitJobTest& f) -> std::optional<FailureExpectation> {
                      f.Choose("a|b.txt", 100, 3);
                      WriteFile(f.out_ / "a|b.txt.bat", "stale");
                      return FailureExpectation{{"a|b.txt", "使えない文字"}, {"a|b.txt.bat"}};
                    },
                    Systems::kLinux},
        FailureCase{"NameWindowsKeepsForADevice",
                    [](SplitJobTest& f) -> std::optional<FailureExpectation> {
                      f.Choose("aux.txt", 100, 3);
                      return FailureExpectation{{"aux.txt", "予約"}, {}};
                    },
                    Systems::kLinux},
        FailureCase{"TheUsersOwnScriptOfTheName",
                    [](SplitJobTest& f) -> std::optional<FailureExpectation> {
                      f.Choose("setup", 100, 3);
                      WriteFile(f.out_ / "setup.bat", "@ECHO OFF\r\n");
                      return FailureExpectation{{"このプログラムが作ったものではない",
                                                 Utf8FromPath(f.out_ / "setup.bat")},
                                                {"setup.bat"}};
                    }},
        FailureCase{"AnotherSplitOfTheNameUnderWay",
                    [](SplitJobTest& f) -> std::optional<FailureExpectation> {
                      const fs::path source = f.Choose("a.bin", 100, 3);
                      f.rival_ = std::make_unique<SplitRun>(SplitRequest{source, f.out_, 2});
                      EXPECT_TRUE(f.rival_->Prepare().ok());
                      return FailureExpectation{{"実行中"}, {"a.bin.bat.tmp"}};
                    }},
        FailureCase{"NameOutsideCodePage",
                    [](SplitJobTest& f) -> std::optional<FailureExpectation> {
                      f.Choose("smile\U0001F600.txt", 100, 3);
                      return FailureExpectation{{"smile\U0001F600.txt", "シフトJIS"}, {}};
                    }}})),
    [](const auto& row) { return std::string(row.param.test_name); });

// Removing what an earlier split left takes a while on a slow stick: the busy label shows, and
// events run between the files as between chunks.
TEST_F(SplitJobTest, RemovingAnEarlierSplitShowsTheBusyLabelAndLetsEventsRun) {
  const fs::path source = Choose("e.bin", 5000, 5);
  SplitJob(w_.controls, OncePerPiece()).Run();
  ASSERT_EQ(ListFolder(out_), FilesOfSplit("e.bin", 5));
  w_.ChooseFile(Utf8FromPath(source));
  ASSERT_TRUE(w_.count_bar.SetValue(2));
  pumps_.clear();

  SplitJob(w_.controls, EveryChunk()).Run();

  // One pump before the script and each of the five pieces goes, then those of the new pieces.
  ASSERT_GT(pumps_.size(), 6u);
  EXPECT_EQ(std::vector<Pump>(pumps_.begin(), pumps_.begin() + 6),
            std::vector<Pump>(6, Pump{"", "処理中", PointerShape::kBusy}));
  EXPECT_EQ(pumps_[6], (Pump{"1/2", "処理中 0%", PointerShape::kBusy}));
  EXPECT_EQ(ListFolder(out_), FilesOfSplit("e.bin", 2));
  EXPECT_EQ(w_.app.messages().back().text, Completion(2));
}

// A quit while the earlier split is removed (the session's end, which unloads the window and
// returns to the event loop) stops the run there, without a message: no script is left to list
// pieces that are gone, and nothing new is written.
TEST_F(SplitJobTest, AQuitWhileTheEarlierSplitIsRemovedStopsTheRun) {
  const fs::path source = Choose("q.bin", 5000, 5);
  SplitJob(w_.controls, OncePerPiece()).Run();
  w_.ChooseFile(Utf8FromPath(source));
  ASSERT_TRUE(w_.count_bar.SetValue(2));
  const std::size_t messages_before = w_.app.messages().size();
  SplitJob job(w_.controls, EveryChunk());
  int pumps = 0;
  during_ = [&] {
    if (++pumps == 2) {  // the script is gone, the pieces not yet
      job.AbandonForQuit();
    }
  };

  job.Run();

  EXPECT_EQ(w_.app.messages().size(), messages_before);
  EXPECT_FALSE(job.running());
  EXPECT_EQ(ListFolder(out_),
            (std::vector<std::string>{"q.bin[01].bun", "q.bin[02].bun", "q.bin[03].bun",
                                      "q.bin[04].bun", "q.bin[05].bun"}));
  EXPECT_EQ(w_.busy_label.Caption(), "");
}

}  // namespace
}  // namespace orindel::ui
