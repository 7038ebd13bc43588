#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "base/path_text.h"
#include "settings/app_settings.h"
#include "test_support/child_process.h"
#include "test_support/test_support.h"
#include "toolkit/headless/headless.h"
#include "ui/split_job.h"
#include "ui/tests/headless_window.h"
#include "words/split_words.h"
#include "words/window_words.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace orindel::ui {
namespace {

namespace fs = std::filesystem;
using orindel::testing::ListFolder;
using orindel::testing::PatternBytes;
using orindel::testing::ReadFile;
using orindel::testing::RunsHere;
using orindel::testing::ScopedCurrentFolder;
using orindel::testing::Systems;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

using Window = testing::HeadlessWindow;
using testing::WindowState;

std::string Settings(const std::string& last_source, const std::string& save, int count) {
  return "[Section]\r\n分割ファィルパス=" + last_source + "\r\n分割保存フォルダ=" + save +
         "\r\n分割数= " + std::to_string(count) + "\r\n";
}

// Text of a settings file as this system's programs write it, for text code page 932 holds:
// UTF-8 on Linux, code page 932 on Windows, which reads a file without a byte-order mark so.
std::string SystemText(const std::string& utf8) {
  return RunsHere(Systems::kWindows) ? EncodeCp932(utf8).value() : utf8;
}

std::string SavedSettings(const std::string& last_source, const std::string& save, int count) {
  return SystemText(Settings(last_source, save, count));
}

TEST(WindowPlacementTest, CentresAcrossAndPutsAThirdAbove) {
  struct Case {
    double screen, window;
    int left, top;
  };
  const std::vector<Case> cases = {
      {15360, 8000, 3680, 2453},  {11520, 5000, 3260, 2173},
      {8000, 8007, -3, -2},       {8007.5, 8000, 4, 2},  // 7.5 rounds to 8
      {8006.5, 8000, 3, 2},                              // 6.5 rounds to 6
      {1000, 9000, -4000, -2666},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CentredLeft(c.screen, c.window), c.left) << c.screen << " " << c.window;
    EXPECT_EQ(ThirdTop(c.screen, c.window), c.top) << c.screen << " " << c.window;
  }
}

TEST(MainWindowTest, StartsUpFromTheStoredSettings) {
  struct Case {
    std::string label;
    std::optional<std::string> file;  // the settings file, if any; "@" stands for another folder
    bool other_folder_shown;
    int count;
    int changes;
    bool bytes = false;  // the file's bytes as they stand, not text in the system's encoding
  };
  const std::vector<Case> cases = {
      {"no settings file", std::nullopt, false, 2, 1},
      {"stored count 3", Settings("@", "@", 3), true, 3, 0},
      {"stored count 10", Settings("@", "@", 10), true, 10, 1},
      {"count out of range", Settings("@", "@", 100), true, 3, 0},
      {"count not a number", std::string("[Section]\r\n分割数=seven\r\n"), false, 3, 0},
      {"junk", std::string("\x01\xff junk =\x81", 10), false, 2, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir program;
    TempDir other;
    if (c.file) {
      std::string text = *c.file;
      for (auto at = text.find('@'); at != std::string::npos; at = text.find('@')) {
        text.replace(at, 1, Utf8FromPath(other.path()));
      }
      WriteFile(program / "Orindel.ini", c.bytes ? text : SystemText(text));
    }
    Window w(program.path());
    ASSERT_TRUE(w.behaviour.OnLoad());
    EXPECT_EQ(w.save_folder_label.Caption(),
              c.other_folder_shown ? Utf8FromPath(other.path()) : Utf8FromPath(program.path()));
    EXPECT_EQ(w.count_bar.Value(), c.count);
    EXPECT_EQ(w.count_label.Caption(), std::to_string(c.count));
    EXPECT_EQ(w.count_changes, c.changes);
    EXPECT_EQ(w.progress_label.Caption(), "");
    EXPECT_EQ(w.busy_label.Caption(), "");
    EXPECT_TRUE(w.preview.Rows().empty());
    EXPECT_FALSE(w.split_command.Enabled());
    EXPECT_EQ(w.preview.columns(),
              (std::vector<headless::ListView::Column>{
                  {"File_Name", "分割されるﾌｧｲﾙ名", 267, toolkit::ColumnAlignment::kLeft},
                  {"File_Size", "ｻｲｽﾞ(KB)", 83, toolkit::ColumnAlignment::kRight}}));
    EXPECT_TRUE(w.form.moved());
    // (15360 - 8100) / 2 twips across and (11520 - 4950) / 3 down, in pixels.
    EXPECT_EQ(w.form.left(), 242);
    EXPECT_EQ(w.form.top(), 146);
  }
}

TEST(MainWindowTest, ASecondInstanceBringsTheFirstForwardAndEndsWithoutTouchingTheSettings) {
  TempDir program;
  const std::string stored =
      SavedSettings(Utf8FromPath(program.path()), Utf8FromPath(program.path()), 10);
  WriteFile(program / "Orindel.ini", stored);
  Window w(program.path());
  w.app.previous_instance = true;
  int requests_before_end = -1;
  w.app.on_end_process = [&] { requests_before_end = w.app.forward_requests(); };
  EXPECT_FALSE(w.behaviour.OnLoad());
  EXPECT_TRUE(w.app.process_ended());
  EXPECT_EQ(requests_before_end, 1);
  EXPECT_FALSE(w.form.moved());
  EXPECT_EQ(w.count_bar.Value(), 3);
  EXPECT_EQ(w.preview.ColumnCount(), 0);
  EXPECT_EQ(ReadFile(program / "Orindel.ini"), stored);
}

TEST(MainWindowTest, ChoosingAFileFillsThePreviewAtOnceAndACancelChangesNothing) {
  TempDir program;
  TempDir data;
  WriteFile(data / "movie.avi", PatternBytes(11));
  Window w(program.path());
  w.behaviour.OnLoad();
  w.count_bar.SetValue(3);

  w.dialogs.file_answers = {Utf8FromPath(data / "movie.avi"), std::nullopt};
  w.behaviour.OnChooseFileClicked();
  EXPECT_EQ(
      w.dialogs.file_requests().back(),
      (toolkit::OpenFileRequest{"ﾌｧｲﾙを開く", "分割するﾌｧｲﾙ", "*", Utf8FromPath(program.path())}));
  EXPECT_EQ(w.source_label.Caption(), Utf8FromPath(data / "movie.avi"));
  EXPECT_TRUE(w.split_command.Enabled());
  EXPECT_EQ(w.preview.Rows(), (headless::ListView::Table{{"movie.avi[01].bun", "0"},
                                                         {"movie.avi[02].bun", "0"},
                                                         {"movie.avi[03].bun", "0"}}));
  EXPECT_EQ(w.behaviour.app_settings().last_source_folder, Utf8FromPath(data.path()));

  // The next chooser opens in the chosen file's folder; cancelling it keeps the choice.
  const auto rows = w.preview.Rows();
  w.behaviour.OnChooseFileClicked();
  EXPECT_EQ(w.dialogs.file_requests().back().initial_folder, Utf8FromPath(data.path()));
  EXPECT_EQ(w.source_label.Caption(), Utf8FromPath(data / "movie.avi"));
  EXPECT_EQ(w.preview.Rows(), rows);
  EXPECT_TRUE(w.split_command.Enabled());

  // A dropped file is chosen the same way.
  WriteFile(data / "other.bin", PatternBytes(5000));
  w.Drop(Utf8FromPath(data / "other.bin"));
  EXPECT_EQ(w.source_label.Caption(), Utf8FromPath(data / "other.bin"));
  EXPECT_EQ(w.preview.Rows().front().front(), "other.bin[01].bun");
}

// What a drop is made of: two files a.bin and b.bin, a folder, and the save folder out.
void MakeDropFolder(const TempDir& data) {
  WriteFile(data / "a.bin", PatternBytes(3000));
  WriteFile(data / "b.bin", PatternBytes(3000));
  fs::create_directory(data / "folder");
  fs::create_directory(data / "out");
}

// A drop takes one local file that is not a folder, while no split runs, and chooses it as the
// file chooser would, telling at once what the split would refuse about it; anything else leaves
// the window as it was, saying why (several files, a folder, a remote address), or without a word
// for a drop of nothing or one during a split.
TEST(MainWindowTest, ADropChoosesOneLocalFileAsTheChooserWouldAndRefusesAnythingElse) {
  TempDir data;
  MakeDropFolder(data);
  const std::string a = Utf8FromPath(data / "a.bin");
  const std::string b = Utf8FromPath(data / "b.bin");
  const std::string missing = Utf8FromPath(data / "missing.bin");
  enum class When { kIdle, kDuringASplit };
  struct Case {
    const char* label;
    std::vector<DraggedPath> dropped;
    bool taken;
    std::size_t messages = 0;  // what the choice tells
    When when = When::kIdle;
    std::string refusal = {};  // what a refused drop says
  };
  const std::vector<Case> cases = {
      {"one local file", {{a, true}}, true},
      {"two files",
       {{a, true}, {b, true}},
       false,
       0,
       When::kIdle,
       "分割できるのは 1 つのファイルです。ファイルを 1 つだけドロップしてください。"},
      {"a folder",
       {{Utf8FromPath(data / "folder"), true}},
       false,
       0,
       When::kIdle,
       "フォルダは分割できません。分割するファイルをドロップしてください。\n\n" +
           Utf8FromPath(data / "folder")},
      {"a file named by an address that is not local",
       {{"sftp://host/a.bin", false}},
       false,
       0,
       When::kIdle,
       "このコンピュータのファイルではないため、分割できません。\n\nsftp://host/a.bin"},
      {"nothing", {}, false},
      {"one local file during a split", {{b, true}}, false, 0, When::kDuringASplit},
      {"a file that is not there", {{missing, true}}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Window w;
    w.Start();
    w.save_folder_label.SetCaption(Utf8FromPath(data / "out"));
    // The same file chosen through the file chooser, for the window a taken drop must leave.
    Window chosen;
    chosen.Start();
    chosen.save_folder_label.SetCaption(Utf8FromPath(data / "out"));
    if (c.taken) {
      chosen.ChooseFile(c.dropped.front().path);
    }
    const auto drop = [&] {
      const WindowState before = WindowState::Of(w);
      const auto messages = w.app.messages();
      EXPECT_EQ(w.behaviour.DroppableFile(c.dropped).has_value(), c.taken);
      EXPECT_EQ(w.behaviour.OnDropped(c.dropped), c.taken);
      if (!c.taken) {
        EXPECT_EQ(WindowState::Of(w), before);
        auto said = messages;
        if (!c.refusal.empty()) {
          said.push_back({c.refusal, toolkit::MessageStyle::kInformation, "Orindel"});
        }
        EXPECT_EQ(w.app.messages(), said);
      }
    };
    if (c.when == When::kIdle) {
      drop();
      EXPECT_EQ(WindowState::Of(w), WindowState::Of(chosen));
      if (c.refusal.empty()) {
        EXPECT_EQ(w.app.messages(), chosen.app.messages());
        EXPECT_EQ(w.app.messages().size(), c.messages);
      }
    } else {
      w.Drop(a);
      bool dropped = false;
      w.app.on_pending_events = [&] {
        if (!dropped) {
          dropped = true;
          drop();
        }
      };
      w.behaviour.OnSplitClicked();
      EXPECT_TRUE(dropped);
      EXPECT_EQ(ListFolder(data / "out").size(), 3u);
      fs::remove_all(data / "out");
      fs::create_directory(data / "out");
    }
  }
}

// A name the join script cannot hold is told as soon as the file is chosen, with the warning the
// split would give, and the split command stays disabled until a file it can take is chosen.
TEST(MainWindowTest, ANameTheScriptCannotHoldIsToldWhenTheFileIsChosen) {
  TempDir program;
  TempDir data;
  Window w(program.path());
  w.behaviour.OnLoad();
  // Names Windows cannot hold can only be chosen on Linux.
  const std::vector<std::pair<std::string, Systems>> names = {
      {"a|b.txt", Systems::kLinux},
      {"aux.txt", Systems::kLinux},
      {"notes.", Systems::kLinux},
      {"smile\U0001F600.txt", Systems::kBoth},
  };
  for (const auto& [name, systems] : names) {
    if (!RunsHere(systems)) {
      continue;
    }
    SCOPED_TRACE(name);
    WriteFile(data / "ok.bin", PatternBytes(10));
    w.Drop(Utf8FromPath(data / "ok.bin"));
    ASSERT_TRUE(w.split_command.Enabled());
    const std::size_t messages = w.app.messages().size();
    WriteFile(data / name, PatternBytes(10));
    w.dialogs.file_answers = {Utf8FromPath(data / name)};
    w.behaviour.OnChooseFileClicked();

    ASSERT_EQ(w.app.messages().size(), messages + 1);
    const auto& shown = w.app.messages().back();
    EXPECT_EQ(shown.style, toolkit::MessageStyle::kWarning);
    SplitError refused{SplitFailure::kUnsafeName, data / name, {}};
    const auto checked = CheckScriptName(name);
    ASSERT_FALSE(checked.ok());
    refused.name_problem = checked.error().problem;
    EXPECT_EQ(shown.text, words::SplitFailureBox(refused, w.app.GroupSeparator()));
    EXPECT_FALSE(w.split_command.Enabled());
    EXPECT_EQ(w.source_label.Caption(), Utf8FromPath(data / name));
  }
}

#ifdef _WIN32
// The file held open by another program that shares it with no one, for the life of the object.
class HeldWithoutSharing {
 public:
  explicit HeldWithoutSharing(const fs::path& path)
      : handle_(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~HeldWithoutSharing() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle_);
    }
  }
  HeldWithoutSharing(const HeldWithoutSharing&) = delete;
  HeldWithoutSharing& operator=(const HeldWithoutSharing&) = delete;

 private:
  HANDLE handle_;
};
#else
// Root reads any file whatever its permissions; this gives up that right (the thread's own, as
// capabilities go) for the life of the object, so that another user's file is as closed to this
// process as it is to a user's.
class WithoutRootsReadOverride {
 public:
  WithoutRootsReadOverride() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) {
      return;
    }
    __user_cap_data_struct fewer[2] = {saved_[0], saved_[1]};
    fewer[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = ::syscall(SYS_capset, &header_, fewer) == 0;
  }
  ~WithoutRootsReadOverride() {
    if (dropped_) {
      ::syscall(SYS_capset, &header_, saved_);
    }
  }
  WithoutRootsReadOverride(const WithoutRootsReadOverride&) = delete;
  WithoutRootsReadOverride& operator=(const WithoutRootsReadOverride&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool dropped_ = false;
};
#endif

struct UnopenableCase {
  const char* label;
  // Makes `path` a file this process cannot open for reading, for as long as what it gives lives.
  std::function<std::shared_ptr<void>(const fs::path& path)> make;
  Systems systems = Systems::kBoth;
};

// A file the split would not open is told as soon as it is chosen or dropped, in the words the
// split itself gives, and the split command stays disabled; a file that opens enables it again.
TEST(MainWindowTest, AFileThatCannotBeOpenedIsToldWhenChosenInTheSplitsWords) {
  const std::vector<UnopenableCase> cases = {
      {"a name typed that does not exist", [](const fs::path&) { return nullptr; }},
#ifdef _WIN32
      {"a file another program holds open, sharing it with no one",
       [](const fs::path& path) -> std::shared_ptr<void> {
         WriteFile(path, PatternBytes(100));
         return std::make_shared<HeldWithoutSharing>(path);
       },
       Systems::kWindows},
#else
      {"another user's file that only its owner may read",
       [](const fs::path& path) -> std::shared_ptr<void> {
         WriteFile(path, PatternBytes(100));
         if (::geteuid() != 0) {
           fs::permissions(path, fs::perms::none, fs::perm_options::replace);
           return nullptr;
         }
         EXPECT_TRUE(orindel::testing::GiveToNobody(path));
         fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write,
                         fs::perm_options::replace);
         return std::make_shared<WithoutRootsReadOverride>();
       },
       Systems::kLinux},
#endif
  };
  // Chosen, dropped, or chosen while it could still be opened and split after it no longer can.
  enum class Way { kChooser, kDrop, kSplitAfterChoosing };
  for (const UnopenableCase& c : cases) {
    if (!RunsHere(c.systems)) {
      continue;
    }
    for (const Way way : {Way::kChooser, Way::kDrop, Way::kSplitAfterChoosing}) {
      SCOPED_TRACE(std::string(c.label) + (way == Way::kChooser ? ", chosen"
                                           : way == Way::kDrop  ? ", dropped"
                                                                : ", split after choosing"));
      TempDir program;
      TempDir data;
      Window w(program.path());
      w.behaviour.OnLoad();
      w.save_folder_label.SetCaption(Utf8FromPath(data.path()));
      WriteFile(data / "ok.bin", PatternBytes(10));
      w.Drop(Utf8FromPath(data / "ok.bin"));
      ASSERT_TRUE(w.split_command.Enabled());
      ASSERT_TRUE(w.app.messages().empty());

      const fs::path path = data / "closed.bin";
      if (way == Way::kSplitAfterChoosing) {
        // The run tells it as choosing it would, and leaves the window as choosing it would.
        fs::create_directory(data / "out");
        w.save_folder_label.SetCaption(Utf8FromPath(data / "out"));
        WriteFile(path, PatternBytes(100));
        w.Drop(Utf8FromPath(path));
        ASSERT_TRUE(w.split_command.Enabled());
        fs::remove(path);
        const std::shared_ptr<void> closed = c.make(path);
        w.behaviour.OnSplitClicked();
        ASSERT_EQ(w.app.messages().size(), 1u);
        EXPECT_EQ(w.app.messages()[0].style, toolkit::MessageStyle::kWarning);
        EXPECT_FALSE(w.split_command.Enabled());
        EXPECT_EQ(w.source_label.Caption(), Utf8FromPath(path));
        EXPECT_TRUE(w.preview.Rows().empty());
        EXPECT_TRUE(ListFolder(data / "out").empty());
        continue;
      }
      const std::shared_ptr<void> closed = c.make(path);
      if (way == Way::kChooser) {
        w.ChooseFile(Utf8FromPath(path));
      } else {
        w.Drop(Utf8FromPath(path));
      }
      ASSERT_EQ(w.app.messages().size(), 1u);
      EXPECT_EQ(w.app.messages()[0].style, toolkit::MessageStyle::kWarning);
      EXPECT_FALSE(w.split_command.Enabled());
      EXPECT_EQ(w.source_label.Caption(), Utf8FromPath(path));
      EXPECT_TRUE(w.preview.Rows().empty());

      // The split, run all the same, says the very same and writes nothing.
      const std::vector<std::string> files = ListFolder(data.path());
      SplitJob(w.controls).Run();
      ASSERT_EQ(w.app.messages().size(), 2u);
      EXPECT_EQ(w.app.messages()[0].text, w.app.messages()[1].text);
      EXPECT_EQ(ListFolder(data.path()), files);
    }
  }
}

// A cancelled folder choice empties the label only: the split asks for a folder, the next
// chooser opens on the folder chosen before, and quitting stores the empty folder, so that the
// next start falls back to the program's folder.
TEST(MainWindowTest, ACancelledFolderChoiceEmptiesOnlyTheLabel) {
  TempDir program;
  TempDir save;
  TempDir data;
  WriteFile(data / "a.bin", "abc");
  {
    Window w(program.path());
    w.behaviour.OnLoad();
    w.dialogs.folder_answers = {Utf8FromPath(save.path()), std::nullopt};
    w.behaviour.OnChooseFolderClicked();
    EXPECT_EQ(w.dialogs.folder_requests().back(),
              (headless::FileDialogs::FolderRequest{"フォルダを選択してください",
                                                    Utf8FromPath(program.path())}));
    EXPECT_EQ(w.save_folder_label.Caption(), Utf8FromPath(save.path()));

    w.behaviour.OnChooseFolderClicked();
    EXPECT_EQ(w.dialogs.folder_requests().back().initial_folder, Utf8FromPath(save.path()));
    EXPECT_EQ(w.save_folder_label.Caption(), "");
    EXPECT_EQ(w.behaviour.app_settings().save_folder, Utf8FromPath(save.path()));

    w.Drop(Utf8FromPath(data / "a.bin"));
    w.behaviour.OnSplitClicked();
    ASSERT_EQ(w.app.messages().size(), 1u);
    EXPECT_EQ(w.app.messages()[0].text, "保存フォルダを選択してください。");
    EXPECT_TRUE(w.split_command.Enabled());

    w.behaviour.OnQuitClicked();
    EXPECT_TRUE(w.form.unloaded());
    EXPECT_TRUE(w.app.process_ended());
  }
  EXPECT_EQ(ReadFile(program / "Orindel.ini"), SavedSettings(Utf8FromPath(data.path()), "", 2));
  Window next(program.path());
  next.behaviour.OnLoad();
  EXPECT_EQ(next.save_folder_label.Caption(), Utf8FromPath(program.path()));
}

// The split command stays enabled, ignoring presses, so that it keeps the keyboard focus; after
// the run the focus goes to the file chooser.
TEST(MainWindowTest, GreysTheInputsDuringASplitAndLeavesTheWindowReadyAfter) {
  struct Case {
    std::string label;
    bool folder_exists;
    bool split_enabled_after;
  };
  for (const Case& c : {Case{"done", true, false}, Case{"failed", false, true}}) {
    SCOPED_TRACE(c.label);
    TempDir program;
    TempDir data;
    WriteFile(data / "a.bin", PatternBytes(3000));
    Window w(program.path());
    w.behaviour.OnLoad();
    w.Drop(Utf8FromPath(data / "a.bin"));
    w.save_folder_label.SetCaption(Utf8FromPath(c.folder_exists ? data / "out" : data / "missing"));
    if (c.folder_exists) {
      fs::create_directory(data / "out");
    }
    std::vector<bool> seen;
    w.app.on_pending_events = [&] {
      seen = {w.choose_file_command.Enabled(), w.choose_folder_command.Enabled(),
              w.count_bar.Enabled(), w.split_command.Enabled()};
    };
    w.behaviour.OnSplitClicked();
    if (c.folder_exists) {
      EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true}));
      EXPECT_EQ(ListFolder(data / "out").size(), 3u);
    }
    EXPECT_TRUE(w.choose_file_command.Enabled());
    EXPECT_TRUE(w.choose_folder_command.Enabled());
    EXPECT_TRUE(w.count_bar.Enabled());
    EXPECT_EQ(w.split_command.Enabled(), c.split_enabled_after);
    EXPECT_EQ(w.focused, &w.choose_file_command);
  }
}

// A run that finds its source changed leaves the file chosen for another try; its rows are then
// those of the file as it is now, not as it was when it was chosen.
TEST(MainWindowTest, AfterARunThatFoundTheSourceChangedThePreviewShowsItAsItIsNow) {
  struct Case {
    const char* label;
    std::uintmax_t length_during_the_run;
    headless::ListView::Table rows_after;
  };
  const std::vector<Case> cases = {
      {"shrunk", 6000, {{"a.bin[01].bun", "2"}, {"a.bin[02].bun", "2"}, {"a.bin[03].bun", "2"}}},
      {"grown", 30000, {{"a.bin[01].bun", "10"}, {"a.bin[02].bun", "10"}, {"a.bin[03].bun", "10"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir program;
    TempDir data;
    fs::create_directory(data / "out");
    WriteFile(data / "a.bin", PatternBytes(15000));
    Window w(program.path(), {{}, std::chrono::hours(24)});
    w.behaviour.OnLoad();
    w.count_bar.SetValue(3);
    w.Drop(Utf8FromPath(data / "a.bin"));
    w.save_folder_label.SetCaption(Utf8FromPath(data / "out"));
    ASSERT_EQ(w.preview.Rows(),
              (headless::ListView::Table{
                  {"a.bin[01].bun", "5"}, {"a.bin[02].bun", "5"}, {"a.bin[03].bun", "5"}}));
    w.app.on_pending_events = [&] {
      if (w.progress_label.Caption() == "2/3") {
        fs::resize_file(data / "a.bin", c.length_during_the_run);
      }
    };

    w.behaviour.OnSplitClicked();

    ASSERT_EQ(w.app.messages().size(), 1u);
    EXPECT_EQ(w.app.messages()[0].style, toolkit::MessageStyle::kWarning);
    EXPECT_EQ(w.source_label.Caption(), Utf8FromPath(data / "a.bin"));
    EXPECT_EQ(w.preview.Rows(), c.rows_after);
    EXPECT_TRUE(w.split_command.Enabled());
    EXPECT_TRUE(ListFolder(data / "out").empty());
  }
}

// A window in a process of its own that splits args[1]/a.bin into args[1]/out and quits while the
// second piece is being written, its program's folder args[0]. Ends with 0 when the quit ended the
// process.
ORINDEL_CHILD_MAIN(QuitDuringASplit) {
  const fs::path data = PathFromUtf8(args.at(1));
  Window w(PathFromUtf8(args.at(0)), {{1000}, std::chrono::milliseconds(0)});
  w.behaviour.OnLoad();
  w.count_bar.SetValue(3);
  w.Drop(Utf8FromPath(data / "a.bin"));
  w.save_folder_label.SetCaption(Utf8FromPath(data / "out"));
  w.app.on_end_process = [] { orindel::testing::ExitNow(0); };
  int pumps_in_second_piece = 0;
  w.app.on_pending_events = [&] {
    // Past the piece's start, so that a part of it is on disk.
    if (w.progress_label.Caption() == "2/3" && ++pumps_in_second_piece == 3) {
      w.behaviour.OnQuitClicked();
    }
  };
  w.behaviour.OnSplitClicked();
  return 3;
}

// The quit command during a split ends the process at once: the settings are saved, and of the
// pieces only whole ones are left.
TEST(MainWindowTest, QuittingDuringASplitSavesTheSettingsAndLeavesOnlyWholePieces) {
  TempDir program;
  TempDir data;
  const std::string bytes = PatternBytes(30000);
  WriteFile(data / "a.bin", bytes);
  fs::create_directory(data / "out");
  const auto outcome = orindel::testing::RunChild(
      "QuitDuringASplit", {Utf8FromPath(program.path()), Utf8FromPath(data.path())});
  ASSERT_TRUE(outcome.started);
  ASSERT_FALSE(outcome.killed);
  ASSERT_EQ(outcome.exit_status, 0);
  // The whole first piece, and neither the half-written second nor a script that lacks it.
  EXPECT_EQ(ListFolder(data / "out"), (std::vector<std::string>{"a.bin[01].bun"}));
  EXPECT_EQ(ReadFile(data / "out" / "a.bin[01].bun"), bytes.substr(0, 10000));
  EXPECT_EQ(ReadFile(program / "Orindel.ini"),
            SavedSettings(Utf8FromPath(data.path()), Utf8FromPath(data / "out"), 3));
}

// Runs what the window has posted to its thread so far, as the event loop does once it is up.
void RunPosted(Window& w) {
  bool reached = false;
  w.app.Post([&] { reached = true; });
  w.app.RunEventsUntil([&] { return reached; });
}

// A file named on the command line is chosen once the window is up, exactly as the chooser
// chooses it, and its folder is the one remembered at quit; anything else is refused in a message
// over the window, in the words a drop or choosing the file gives, and the window is left as it
// starts without an argument, ready for a file chosen by hand.
TEST(MainWindowTest, AFileOnTheCommandLineIsChosenOnceTheWindowIsUpAndAnythingElseRefused) {
  TempDir data;
  MakeDropFolder(data);
  const std::string a = Utf8FromPath(data / "a.bin");
  // What choosing a file that is not there says, in the split's words.
  Window chooser_of_missing;
  chooser_of_missing.Start();
  chooser_of_missing.ChooseFile(Utf8FromPath(data / "missing.bin"));
  ASSERT_EQ(chooser_of_missing.app.messages().size(), 1u);
  const headless::Application::Message missing_told = chooser_of_missing.app.messages().front();
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::optional<std::string> chosen;  // what the chooser would have chosen instead
    std::vector<headless::Application::Message> told = {};
  };
  const auto refusal = [](std::string text) {
    return std::vector<headless::Application::Message>{
        {std::move(text), toolkit::MessageStyle::kInformation, "Orindel"}};
  };
  const std::vector<Case> cases = {
      {"one file", {a}, a},
      {"one file named from the current folder", {"a.bin"}, a},
      {"two files",
       {a, Utf8FromPath(data / "b.bin")},
       std::nullopt,
       refusal(std::string(words::kDropSeveralMessage))},
      {"a folder",
       {Utf8FromPath(data / "folder")},
       std::nullopt,
       refusal(words::DropFolderMessage(Utf8FromPath(data / "folder")))},
      {"a name that is not there", {"missing.bin"}, std::nullopt, {missing_told}},
  };
  const ScopedCurrentFolder in_data(data.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Window w;
    Window by_hand;  // started without arguments, and the same file chosen through the chooser
    by_hand.Start();
    ASSERT_TRUE(w.behaviour.OnLoad(c.arguments));
    for (Window* window : {&w, &by_hand}) {
      window->save_folder_label.SetCaption(Utf8FromPath(data / "out"));
    }
    // Nothing is chosen or said until the window is up and its events run.
    EXPECT_EQ(WindowState::Of(w), WindowState::Of(by_hand));
    EXPECT_TRUE(w.app.messages().empty());
    RunPosted(w);
    if (c.chosen) {
      by_hand.ChooseFile(*c.chosen);
    }
    EXPECT_EQ(WindowState::Of(w), WindowState::Of(by_hand));
    EXPECT_EQ(w.app.messages(), c.told);
    if (!c.chosen) {
      // The window works as if started without an argument.
      w.ChooseFile(a);
      by_hand.ChooseFile(a);
      EXPECT_EQ(WindowState::Of(w), WindowState::Of(by_hand));
      EXPECT_TRUE(w.split_command.Enabled());
    }
    w.behaviour.OnSplitClicked();
    EXPECT_EQ(ListFolder(data / "out").size(), 3u);  // two pieces and the script
    fs::remove_all(data / "out");
    fs::create_directory(data / "out");
    // The chosen file's folder is the one remembered at quit, as after the chooser.
    w.form.Unload();
    by_hand.form.Unload();
    EXPECT_EQ(ReadFile(w.own_program_folder / "Orindel.ini"),
              ReadFile(by_hand.own_program_folder / "Orindel.ini"));
  }
}

// A second start hands its one file to the running instance, by a name that holds whatever the
// running one's current folder is, and ends; with no file, several, or when the handoff fails, it
// asks the running one to come forward, as it always has.
TEST(MainWindowTest, ASecondInstanceHandsItsOneFileByItsWholeNameToTheFirst) {
  TempDir data;
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    bool handed_over;  // what the running instance answers
    std::vector<std::string> handed;
    int forward_requests;
  };
  const std::string whole = Utf8FromPath(data / "動画.mp4");
  const std::vector<Case> cases = {
      {"a whole name", {whole}, true, {whole}, 0},
      {"a name from the current folder", {"動画.mp4"}, true, {whole}, 0},
      {"a name that is not there is the running one's to refuse",
       {"missing.bin"},
       true,
       {Utf8FromPath(data / "missing.bin")},
       0},
      {"nobody took it", {whole}, false, {whole}, 1},
      {"no file", {}, true, {}, 1},
      {"an empty name", {""}, true, {}, 1},
      {"two files", {whole, whole}, true, {}, 1},
  };
  const ScopedCurrentFolder in_data(data.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Window w;
    w.app.previous_instance = true;
    w.app.handed_over = c.handed_over;
    EXPECT_FALSE(w.behaviour.OnLoad(c.arguments));
    EXPECT_TRUE(w.app.process_ended());
    EXPECT_EQ(w.app.handed_paths(), c.handed);
    EXPECT_EQ(w.app.forward_requests(), c.forward_requests);
    EXPECT_FALSE(w.form.moved());
    EXPECT_FALSE(fs::exists(w.own_program_folder / "Orindel.ini"));
  }
}

// A file handed over by a later start is taken as a drop of it: chosen, or during a split refused
// without a word, as a drop is then.
TEST(MainWindowTest, AHandedFileIsTakenAsADropAndRefusedDuringASplit) {
  TempDir data;
  WriteFile(data / "a.bin", PatternBytes(3000));
  WriteFile(data / "b.bin", PatternBytes(3000));
  fs::create_directory(data / "out");
  const std::string b = Utf8FromPath(data / "b.bin");
  Window w;
  w.Start();
  w.save_folder_label.SetCaption(Utf8FromPath(data / "out"));
  w.Drop(Utf8FromPath(data / "a.bin"));
  std::optional<WindowState> during, after_handing;
  w.app.on_pending_events = [&] {
    if (!during) {
      during = WindowState::Of(w);
      w.behaviour.OnHandedFile(b);
      after_handing = WindowState::Of(w);
    }
  };
  w.behaviour.OnSplitClicked();
  ASSERT_TRUE(during);
  EXPECT_EQ(after_handing, during);
  EXPECT_EQ(ListFolder(data / "out").size(), 3u);
  EXPECT_EQ(w.source_label.Caption(), "");
  EXPECT_TRUE(w.app.messages().size() == 1u);  // the completion alone

  Window dropped;
  dropped.Start();
  dropped.save_folder_label.SetCaption(Utf8FromPath(data / "out"));
  dropped.Drop(b);
  w.behaviour.OnHandedFile(b);
  EXPECT_EQ(WindowState::Of(w), WindowState::Of(dropped));
  EXPECT_EQ(w.source_label.Caption(), b);
}

}  // namespace
}  // namespace orindel::ui
