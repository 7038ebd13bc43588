// The window as a screen reader reads it: Qt's accessibility tree over the real window, the tree
// that the AT-SPI bridge hands on.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>
#include <QAccessibleValueInterface>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "test_support/test_support.h"
#include "toolkit/headless/headless.h"
#include "ui/qt/main_window_widget.h"
#include "ui/qt/tests/active_window.h"
#include "ui/tests/commands_at_start.h"
#include "ui/tests/recording_application.h"
#include "words/window_words.h"

namespace orindel::ui {
namespace {

namespace fs = std::filesystem;
using orindel::testing::ListFolder;
using orindel::testing::PatternBytes;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

using TestApplication = testing::RecordingApplication<qt::QtApplication>;
using words::BusyText;
using words::kSavingText;

class MainWindowAccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing::StartedAndActive(window_)); }

  QAccessibleInterface* Read(const std::string& control) const {
    QWidget* widget = window_.Control(control);
    return widget == nullptr ? nullptr : QAccessible::queryAccessibleInterface(widget);
  }

  static std::string NameOf(QAccessibleInterface* accessible) {
    return accessible->text(QAccessible::Name).toStdString();
  }

  // The press a screen reader asks for, and the events that carry it out.
  void Press(const std::string& command) {
    QAccessibleActionInterface* actions = Read(command)->actionInterface();
    ASSERT_NE(actions, nullptr) << command;
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::sendPostedEvents();
  }

  // A file of 100000 bytes to split, and a folder to put the pieces in, as the choosers answer.
  void ChooseThroughTheScreenReader() {
    WriteFile(data_ / "report.pdf", PatternBytes(100000));
    fs::create_directory(data_ / "out");
    dialogs_.file_answers = {(data_ / "report.pdf").string()};
    dialogs_.folder_answers = {(data_ / "out").string()};
    Press("ccXPButton1");
    Press("ccXPButton2");
  }

  std::string CountLabel() const {
    return static_cast<QLabel*>(window_.Control("lbl_Bunsu"))->text().toStdString();
  }

  TempDir program_;
  TempDir data_;
  TestApplication app_{program_.path().string(), "orindel-test"};
  headless::FileDialogs dialogs_;
  MainWindowWidget window_{app_, &dialogs_};
};

TEST_F(MainWindowAccessibilityTest, TheCommandsArePushButtonsNamedByTheirCaptions) {
  for (const auto& row : testing::kCommandsAtStart) {
    SCOPED_TRACE(row.control);
    QAccessibleInterface* command = Read(row.control);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->role(), QAccessible::Button);
    EXPECT_EQ(NameOf(command), row.name);
    EXPECT_EQ(command->state().disabled, !row.available);
    EXPECT_FALSE(command->state().pressed);
    if (row.available) {
      window_.Control(row.control)->setFocus(Qt::TabFocusReason);
      EXPECT_TRUE(command->state().focused);
    }
    // Within the frame, a pane with no name of its own in the window.
    QAccessibleInterface* frame = command->parent();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Pane);
    EXPECT_EQ(NameOf(frame), "");
    EXPECT_EQ(frame->parent()->object(), &window_);
  }
}

// The bar reads as the count the label beside it shows, from 2 to 99, whichever way it moves.
TEST_F(MainWindowAccessibilityTest, TheCountBarGivesTheCountAsItsValue) {
  QAccessibleInterface* bar = Read("V_Bunsu");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->role(), QAccessible::ScrollBar);
  EXPECT_EQ(NameOf(bar), "分割数");
  QAccessibleValueInterface* value = bar->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->minimumValue().toInt(), 2);
  EXPECT_EQ(value->maximumValue().toInt(), 99);
  EXPECT_EQ(value->currentValue().toString().toStdString(), CountLabel());

  auto* scroll_bar = static_cast<QScrollBar*>(window_.Control("V_Bunsu"));
  for (int up = 0; up < 3; ++up) {
    scroll_bar->triggerAction(QAbstractSlider::SliderSingleStepSub);  // the up arrow
  }
  EXPECT_EQ(CountLabel(), "5");
  EXPECT_EQ(value->currentValue().toInt(), 5);
  EXPECT_EQ(bar->text(QAccessible::Value).toStdString(), "5");

  // Set by the screen reader: the bar moves and the count follows, as after the arrows.
  value->setCurrentValue(40);
  EXPECT_EQ(CountLabel(), "40");
  EXPECT_EQ(value->currentValue().toInt(), 40);
  value->setCurrentValue(1);  // below the count's range: refused
  EXPECT_EQ(CountLabel(), "40");
}

TEST_F(MainWindowAccessibilityTest, TheListIsNamedAndGivesItsRows) {
  QAccessibleInterface* list = Read("ListV");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(NameOf(list), "分割ファイル");
  QAccessibleTableInterface* table = list->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 0);

  static_cast<QScrollBar*>(window_.Control("V_Bunsu"))
      ->triggerAction(QAbstractSlider::SliderSingleStepSub);  // 3 pieces
  ChooseThroughTheScreenReader();
  ASSERT_EQ(table->rowCount(), 3);
  ASSERT_EQ(table->columnCount(), 2);
  EXPECT_EQ(table->columnDescription(0).toStdString(), "分割されるﾌｧｲﾙ名");
  EXPECT_EQ(table->columnDescription(1).toStdString(), "ｻｲｽﾞ(KB)");
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"report.pdf[01].bun", "33"}, {"report.pdf[02].bun", "33"}, {"report.pdf[03].bun", "33"}};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(NameOf(table->cellAt(row, 0)), rows[static_cast<std::size_t>(row)].first) << row;
    EXPECT_EQ(NameOf(table->cellAt(row, 1)), rows[static_cast<std::size_t>(row)].second) << row;
  }
}

// The labels give their captions as set: a path whole, though the label shows it without its
// middle, with every "&" in it, which marks no access key there.
TEST_F(MainWindowAccessibilityTest, TheLabelsGiveTheirCaptions) {
  const fs::path folder = data_ / std::string(120, 'x') / "Tom & Jerry";
  fs::create_directories(folder);
  WriteFile(folder / "a&b.bin", "ab");
  dialogs_.file_answers = {(folder / "a&b.bin").string()};
  Press("ccXPButton1");
  const std::vector<std::pair<std::string, std::string>> labels = {
      {"lbl(2)", "分割数"},
      {"lbl_Bunsu", CountLabel()},
      {"lbl_Bun_File", (folder / "a&b.bin").string()},
  };
  for (const auto& [control, text] : labels) {
    QAccessibleInterface* label = Read(control);
    ASSERT_NE(label, nullptr) << control;
    EXPECT_EQ(label->role(), QAccessible::StaticText) << control;
    EXPECT_EQ(NameOf(label), text) << control;
  }
}

// The commands pressed by a screen reader do what their clicks do: choose, split, quit; the split
// command does nothing while it is unavailable, before a file is chosen and after the split.
TEST_F(MainWindowAccessibilityTest, PressingTheCommandsSplitsAsClickingThemDoes) {
  Press("Cmd_Bunkatu");
  EXPECT_EQ(app_.messages, std::vector<std::string>{}) << "pressed before a file was chosen";

  ChooseThroughTheScreenReader();
  ASSERT_EQ(dialogs_.file_requests().size(), 1u);
  ASSERT_EQ(dialogs_.folder_requests().size(), 1u);
  EXPECT_FALSE(Read("Cmd_Bunkatu")->state().disabled);
  Press("Cmd_Bunkatu");
  ASSERT_EQ(app_.messages, std::vector<std::string>{"正常終了しました。分割数 = 2 "});
  EXPECT_EQ(
      ListFolder(data_ / "out"),
      (std::vector<std::string>{"report.pdf.bat", "report.pdf[01].bun", "report.pdf[02].bun"}));
  EXPECT_TRUE(Read("Cmd_Bunkatu")->state().disabled);

  Press("Cmd_Bunkatu");
  EXPECT_EQ(app_.messages.size(), 1u) << "pressed after the split";
  EXPECT_FALSE(app_.ended);
  Press("Cmd_End");
  EXPECT_TRUE(app_.ended);
}

// The progress bar of a run, found as a screen reader finds it: among the window's descendants by
// its role; null when there is none or it is hidden.
QAccessibleInterface* ShownProgressBar(QAccessibleInterface* parent) {
  for (int i = 0; i < parent->childCount(); ++i) {
    QAccessibleInterface* child = parent->child(i);
    if (child->role() == QAccessible::ProgressBar && !child->state().invisible) {
      return child;
    }
    if (QAccessibleInterface* found = ShownProgressBar(child)) {
      return found;
    }
  }
  return nullptr;
}

// What a screen reader reads of a split while it runs: the window, a frame named by its title,
// busy, and a progress bar whose value is the percentage the busy label shows; after the run,
// neither. (The changes told on the way are read over AT-SPI, which offscreen has not.)
TEST_F(MainWindowAccessibilityTest, ASplitReadsAsAProgressBarInABusyWindow) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&window_);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(NameOf(window), "Orindel");
  EXPECT_FALSE(window->state().busy);
  EXPECT_EQ(ShownProgressBar(window), nullptr) << "before a run";

  auto* scroll_bar = static_cast<QScrollBar*>(window_.Control("V_Bunsu"));
  for (int up = 0; up < 2; ++up) {
    scroll_bar->triggerAction(QAbstractSlider::SliderSingleStepSub);  // 4 pieces
  }
  ChooseThroughTheScreenReader();
  struct Seen {
    int value;
    std::string name;
    bool busy;
    std::string busy_label;
  };
  std::vector<Seen> seen;
  app_.during_events = [&] {
    QAccessibleInterface* bar = ShownProgressBar(window);
    ASSERT_NE(bar, nullptr);
    QAccessibleValueInterface* value = bar->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    seen.push_back({value->currentValue().toInt(), NameOf(bar), window->state().busy != 0,
                    static_cast<QLabel*>(window_.Control("lbl_Cnt2"))->text().toStdString()});
  };
  Press("Cmd_Bunkatu");
  app_.during_events = nullptr;

  ASSERT_EQ(app_.messages, std::vector<std::string>{"正常終了しました。分割数 = 4 "});
  // Each piece's start lets events run; runs between them come when due and may add values.
  std::vector<int> values;
  for (const Seen& s : seen) {
    EXPECT_EQ(s.name, "進行状況");
    EXPECT_TRUE(s.busy);
    // At 100 % the label may say instead that the pieces are going to the disk.
    if (s.value != 100 || s.busy_label != kSavingText) {
      EXPECT_EQ(s.busy_label, BusyText(s.value));
    }
    if (values.empty() || values.back() != s.value) {
      values.push_back(s.value);
    }
  }
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  for (const int start : {0, 25, 50, 75}) {
    EXPECT_NE(std::find(values.begin(), values.end(), start), values.end()) << start;
  }
  EXPECT_FALSE(window->state().busy) << "after the run";
  EXPECT_EQ(ShownProgressBar(window), nullptr) << "after the run";
}

}  // namespace
}  // namespace orindel::ui
