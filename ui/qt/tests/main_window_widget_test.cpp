#include "ui/qt/main_window_widget.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/xp_button/qt/xp_button_widget.h"
#include "test_support/process_runner.h"
#include "test_support/test_support.h"
#include "toolkit/headless/headless.h"
#include "ui/main_window.h"
#include "ui/qt/tests/active_window.h"
#include "ui/tests/recording_application.h"

namespace orindel::ui {
namespace {

namespace fs = std::filesystem;
using orindel::testing::ListFolder;
using orindel::testing::PatternBytes;
using orindel::testing::ReadFile;
using orindel::testing::ScopedEnvironment;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

using TestApplication = testing::RecordingApplication<qt::QtApplication>;

class MainWindowWidgetTest : public ::testing::Test {
 protected:
  TempDir program_;
  TempDir data_;
  TestApplication app_{program_.path().string(), "orindel-test"};
  headless::FileDialogs dialogs_;
};

QRect PixelsIn(QWidget* widget) {
  return widget->geometry();
}

// A click as a user makes it: the pointer comes over the button first, then presses and lets go.
void Click(QWidget* button) {
  const QPoint centre = button->rect().center();
  QMouseEvent move(QEvent::MouseMove, QPointF(centre), QPointF(button->mapToGlobal(centre)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(button, &move);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, centre);
}

TEST_F(MainWindowWidgetTest, IsBuiltAsTheLayoutPlacesIt) {
  MainWindowWidget window(app_, &dialogs_);
  ASSERT_TRUE(window.behaviour().OnLoad());
  EXPECT_EQ(window.size(), QSize(545, 312));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(window.windowTitle(), "Orindel");

  const std::vector<std::pair<std::string, QRect>> places = {
      {"GFXFrameX", {12, 12, 525, 289}},   {"V_Bunsu", {60, 84, 21, 29}},
      {"ccXPButton1", {12, 12, 113, 25}},  {"ccXPButton2", {12, 48, 113, 25}},
      {"Cmd_Bunkatu", {12, 136, 113, 65}}, {"Cmd_End", {428, 240, 77, 25}},
      {"ListV", {132, 84, 373, 145}},      {"lbl_Bun_File", {132, 12, 373, 29}},
  };
  for (const auto& [name, place] : places) {
    ASSERT_NE(window.Control(name), nullptr) << name;
    EXPECT_EQ(PixelsIn(window.Control(name)), place) << name;
  }
  EXPECT_EQ(window.Control("V_Bunsu")->parentWidget(), window.Control("GFXFrameX"));

  // The keyboard goes through the commands, the bar and the list in the layout's order; labels
  // and the frame never take the focus.
  std::vector<QWidget*> chain;
  QWidget* at = window.Control("ccXPButton2");
  for (int i = 0; i < 6; ++i) {
    chain.push_back(at);
    do {
      at = at->nextInFocusChain();
    } while (at->focusPolicy() == Qt::NoFocus);
  }
  const std::vector<std::string> order = {"ccXPButton2", "ccXPButton1", "Cmd_Bunkatu",
                                          "V_Bunsu",     "Cmd_End",     "ListV"};
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(chain[i], window.Control(order[i]))
        << order[i] << " is " << chain[i]->metaObject()->className() << " "
        << chain[i]->objectName().toStdString();
  }
  EXPECT_EQ(window.Control("lbl_Bun_File")->focusPolicy(), Qt::NoFocus);
}

// The frame's shadow band and the body's outline as the screen shows them.
TEST_F(MainWindowWidgetTest, ShowsTheFramesShadowBesideItsBody) {
  MainWindowWidget window(app_, &dialogs_);
  window.behaviour().OnLoad();
  const QImage picture = window.grab().toImage();
  const int frame_left = 12, frame_top = 12;
  for (int ring = 1; ring <= 8; ++ring) {
    const int grey = 100 + 15 * ring;
    EXPECT_EQ(picture.pixelColor(frame_left + 516 + ring, frame_top + 150),
              QColor(grey, grey, grey))
        << ring;
    EXPECT_EQ(picture.pixelColor(frame_left + 300, frame_top + 280 + ring),
              QColor(grey, grey, grey))
        << ring;
  }
  EXPECT_EQ(picture.pixelColor(frame_left, frame_top + 150), QColor(0, 0, 0));
  EXPECT_EQ(picture.pixelColor(frame_left + 200, frame_top + 250), QColor(224, 224, 224));
}

TEST_F(MainWindowWidgetTest, SplitsAChosenFileThroughTheButtons) {
  MainWindowWidget window(app_, &dialogs_);
  ASSERT_TRUE(window.behaviour().OnLoad());
  window.show();
  window.activateWindow();
  QCoreApplication::processEvents();
  const std::string bytes = PatternBytes(100000);
  WriteFile(data_ / "report.pdf", bytes);
  fs::create_directory(data_ / "out");
  dialogs_.file_answers = {(data_ / "report.pdf").string()};
  dialogs_.folder_answers = {(data_ / "out").string()};

  auto* bar = static_cast<QScrollBar*>(window.Control("V_Bunsu"));
  // The up arrow raises the count: the top of Qt's bar is the larger count.
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(static_cast<QLabel*>(window.Control("lbl_Bunsu"))->text(), "3");

  Click(window.Control("ccXPButton1"));
  Click(window.Control("ccXPButton2"));
  auto* list = static_cast<QTreeWidget*>(window.Control("ListV"));
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(2)->text(0), "report.pdf[03].bun");
  EXPECT_EQ(list->topLevelItem(2)->text(1), "33");
  EXPECT_EQ(list->headerItem()->text(1), "ｻｲｽﾞ(KB)");

  Click(window.Control("Cmd_Bunkatu"));
  ASSERT_EQ(app_.messages, std::vector<std::string>{"正常終了しました。分割数 = 3 "});
  EXPECT_EQ(ListFolder(data_ / "out"),
            (std::vector<std::string>{"report.pdf.bat", "report.pdf[01].bun", "report.pdf[02].bun",
                                      "report.pdf[03].bun"}));
  EXPECT_EQ(static_cast<QLabel*>(window.Control("lbl_Bun_File"))->text(), "");
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_FALSE(
      static_cast<controls::XpButtonWidget*>(window.Control("Cmd_Bunkatu"))->Button().Enabled());

  // The quit button saves the settings and ends the process.
  Click(window.Control("Cmd_End"));
  EXPECT_TRUE(app_.ended);
  EXPECT_EQ(ReadFile(program_ / "Orindel.ini"),
            "[Section]\r\n分割ファィルパス=" + data_.path().string() +
                "\r\n分割保存フォルダ=" + (data_ / "out").string() + "\r\n分割数= 3\r\n");
}

// The keyboard focus stays on the split command while it runs, so that a second Enter goes to a
// command that ignores it, and comes back to the file chooser after: never to the quit command.
TEST_F(MainWindowWidgetTest, TheFocusNeverFallsToTheQuitCommand) {
  SplitJobOptions options;
  options.copy.chunk_size = 4096;
  options.event_interval = std::chrono::milliseconds(0);
  MainWindowWidget window(app_, &dialogs_);
  window.behaviour().SetSplitOptions(options);
  ASSERT_TRUE(window.behaviour().OnLoad());
  window.show();
  window.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.isActiveWindow());
  fs::create_directory(data_ / "out");
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a run that fails" : "a run that succeeds");
    WriteFile(data_ / "a.bin", PatternBytes(40000));
    if (fails) {
      WriteFile(data_ / "out" / "a.bin.bat", "@ECHO OFF\r\n");  // the user's: the split refuses
    }
    dialogs_.file_answers = {(data_ / "a.bin").string()};
    dialogs_.folder_answers = {(data_ / "out").string()};
    Click(window.Control("ccXPButton1"));
    Click(window.Control("ccXPButton2"));
    QWidget* split = window.Control("Cmd_Bunkatu");
    split->setFocus();
    std::vector<QWidget*> focused_during;
    app_.during_events = [&] {
      focused_during.push_back(QApplication::focusWidget());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // ignored
    };
    QTest::keyClick(split, Qt::Key_Return);
    app_.during_events = nullptr;

    EXPECT_EQ(app_.messages.size(), 1u);
    EXPECT_FALSE(app_.ended);
    EXPECT_EQ(std::count(focused_during.begin(), focused_during.end(), split),
              static_cast<std::ptrdiff_t>(focused_during.size()));
    EXPECT_EQ(QApplication::focusWidget(), window.Control("ccXPButton1"));
    app_.messages.clear();
    fs::remove_all(data_ / "out");
    fs::create_directory(data_ / "out");
  }
}

// What a message box or a chooser does to the window beneath it: it takes the activation while it
// is open and gives it back only after it has closed, when the window system gets to it; the
// code that opened it goes on first, with the window still inactive. `meanwhile` is what reaches
// the window before it is active again (the click that brings it back).
void OpenAndCloseAWindowOver(QWidget* window, const std::function<void()>& meanwhile = {}) {
  {
    QWidget box(nullptr, Qt::Dialog);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    ASSERT_FALSE(window->isActiveWindow());
  }
  if (meanwhile) {
    meanwhile();
  }
  QMetaObject::invokeMethod(
      window, [window] { window->activateWindow(); }, Qt::QueuedConnection);
}

// Choosers that are windows of their own over the main window, as the real ones are.
class WindowedDialogs : public headless::FileDialogs {
 public:
  std::optional<std::string> OpenFile(const toolkit::OpenFileRequest& request) override {
    OpenAndCloseAWindowOver(over);
    return FileDialogs::OpenFile(request);
  }
  std::optional<std::string> ChooseFolder(std::string_view title,
                                          std::string_view initial_folder) override {
    OpenAndCloseAWindowOver(over);
    return FileDialogs::ChooseFolder(title, initial_folder);
  }
  QWidget* over = nullptr;
};

// The commands that show the focused look: the blue inner top line of the Focused state.
std::vector<std::string> LookingFocused(const MainWindowWidget& window) {
  std::vector<std::string> names;
  for (const char* name : {"ccXPButton1", "ccXPButton2", "Cmd_Bunkatu", "Cmd_End"}) {
    QWidget* button = window.Control(name);
    if (button->grab().toImage().pixelColor(button->width() / 2, 1) == QColor(206, 231, 255)) {
      names.emplace_back(name);
    }
  }
  return names;
}

// A command looks focused exactly while it has the keyboard focus, however the focus moved: by
// Tab, by the window after a split, or by a click that brought the window back from a message
// box. Enter then does what the command that looks focused does.
TEST_F(MainWindowWidgetTest, OnlyTheCommandWithTheFocusLooksFocused) {
  WindowedDialogs dialogs;
  MainWindowWidget window(app_, &dialogs);
  dialogs.over = &window;
  ASSERT_TRUE(testing::StartedAndActive(window));
  fs::create_directory(data_ / "out");
  WriteFile(data_ / "a.bin", PatternBytes(4000));
  auto* bar = static_cast<QScrollBar*>(window.Control("V_Bunsu"));
  const auto press_enter_on = [&](const char* name) {
    window.Control(name)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.Control(name), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  };
  const auto expect_one_look = [&](const std::string& focused) {
    ASSERT_EQ(QApplication::focusWidget(), window.Control(focused));
    EXPECT_EQ(LookingFocused(window), std::vector<std::string>{focused});
  };
  app_.box_over = [&] { OpenAndCloseAWindowOver(&window); };

  // After a run: the focus goes to the file chooser while the completion message still holds the
  // window, and the next chooser hands the activation back to it.
  dialogs.file_answers = {(data_ / "a.bin").string(), (data_ / "a.bin").string()};
  dialogs.folder_answers = {(data_ / "out").string()};
  press_enter_on("ccXPButton1");
  press_enter_on("ccXPButton2");
  press_enter_on("Cmd_Bunkatu");
  ASSERT_EQ(app_.messages.size(), 1u);
  expect_one_look("ccXPButton1");
  QTest::keyClick(window.Control("ccXPButton1"), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(dialogs.file_requests().size(), 2u);
  EXPECT_EQ(app_.messages.size(), 1u);  // Enter chose a file again and split nothing
  expect_one_look("ccXPButton1");

  // After a warning: the click that brings the window back gives the count bar the focus.
  dialogs.folder_answers = {std::nullopt};
  press_enter_on("ccXPButton2");
  window.Control("Cmd_Bunkatu")->setFocus(Qt::TabFocusReason);
  app_.box_over = [&] {
    OpenAndCloseAWindowOver(&window, [&] { bar->setFocus(Qt::MouseFocusReason); });
  };
  QTest::keyClick(window.Control("Cmd_Bunkatu"), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_EQ(app_.messages.size(), 2u);
  ASSERT_EQ(QApplication::focusWidget(), bar);
  EXPECT_EQ(LookingFocused(window), std::vector<std::string>{});

  // Tab and Shift+Tab through the commands and the bar.
  window.Control("Cmd_Bunkatu")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(window.Control("Cmd_Bunkatu"), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), bar);
  EXPECT_EQ(LookingFocused(window), std::vector<std::string>{});
  QTest::keyClick(bar, Qt::Key_Backtab, Qt::ShiftModifier);
  expect_one_look("Cmd_Bunkatu");
  QTest::keyClick(window.Control("Cmd_Bunkatu"), Qt::Key_Backtab, Qt::ShiftModifier);
  expect_one_look("ccXPButton1");
}

// Tab reaches the count bar and the list too, and each then shows a dotted rectangle inside its
// edge: every other pixel of it inverted, nothing else changed.
TEST_F(MainWindowWidgetTest, TheCountBarAndTheListShowTheKeyboardFocus) {
  MainWindowWidget window(app_, &dialogs_);
  ASSERT_TRUE(window.behaviour().OnLoad());
  window.show();
  window.activateWindow();
  QCoreApplication::processEvents();
  for (const char* name : {"V_Bunsu", "ListV"}) {
    SCOPED_TRACE(name);
    QWidget* control = window.Control(name);
    auto* list = qobject_cast<QTreeWidget*>(control);
    QWidget* painted = list != nullptr ? list->viewport() : control;
    window.Control("Cmd_End")->setFocus();
    QCoreApplication::processEvents();
    const QImage before = painted->grab().toImage();
    control->setFocus();
    QCoreApplication::processEvents();
    const QImage after = painted->grab().toImage();

    const QRect edge = painted->rect().adjusted(1, 1, -1, -1);
    int inverted = 0;
    for (int y = 0; y < before.height(); ++y) {
      for (int x = 0; x < before.width(); ++x) {
        const bool on_edge =
            (x == edge.left() || x == edge.right() || y == edge.top() || y == edge.bottom()) &&
            edge.contains(x, y);
        const QRgb was = before.pixel(x, y);
        const QRgb now = after.pixel(x, y);
        if (on_edge && ((x + y) & 1) == 0) {
          EXPECT_EQ(qRed(now), 255 - qRed(was)) << x << "," << y;
          inverted += now != was;
        } else {
          EXPECT_EQ(now, was) << x << "," << y;
        }
      }
    }
    EXPECT_GT(inverted, edge.width());
  }
}

// What the screen shows of a widget: its pixels in the window's backing store, as the last paints
// and scrolls left them; grab() paints the widget afresh instead.
QImage OnScreen(QWidget* window, QWidget* widget) {
  QCoreApplication::processEvents();
  const QPoint at = widget->mapTo(window, QPoint(0, 0));
  return window->screen()
      ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Scrolling the list with the focus on it, by the wheel or the keys, leaves what a fresh paint at
// the same place shows: no piece of the dotted rectangle moved across the rows, none missing.
TEST_F(MainWindowWidgetTest, TheListLeavesNoTraceWhenScrolled) {
  MainWindowWidget window(app_, &dialogs_);
  ASSERT_TRUE(testing::StartedAndActive(window));
  WriteFile(data_ / "a.bin", PatternBytes(99000));
  dialogs_.file_answers = {(data_ / "a.bin").string()};
  Click(window.Control("ccXPButton1"));
  static_cast<QScrollBar*>(window.Control("V_Bunsu"))
      ->triggerAction(QAbstractSlider::SliderToMinimum);
  auto* list = static_cast<QTreeWidget*>(window.Control("ListV"));
  ASSERT_EQ(list->topLevelItemCount(), 99);
  list->setFocus(Qt::TabFocusReason);
  const auto wheel = [&](int steps) {
    const QPointF at = list->viewport()->rect().center();
    QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list->viewport(), &event);
  };
  const struct {
    const char* what;
    std::function<void()> scroll;
  } steps[] = {
      {"the wheel down", [&] { wheel(2); }},
      {"Down past the last row shown",
       [&] {
         for (int i = 0; i < 12; ++i)
           QTest::keyClick(list, Qt::Key_Down);
       }},
      {"PageUp", [&] { QTest::keyClick(list, Qt::Key_PageUp); }},
      {"the wheel up", [&] { wheel(-1); }},
      {"End", [&] { QTest::keyClick(list, Qt::Key_End); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const int before = list->verticalScrollBar()->value();
    step.scroll();
    const QImage shown = OnScreen(&window, list->viewport());
    EXPECT_NE(list->verticalScrollBar()->value(), before) << "the list did not scroll";
    const QImage fresh = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), fresh.size());
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y) {
      for (int x = 0; x < fresh.width(); ++x) {
        differing += shown.pixel(x, y) != fresh.pixel(x, y);
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

// The two columns keep their laid-out widths, 4000 and 1250 twips, with rows in the list or not:
// the size column is not stretched over the room beside it.
TEST_F(MainWindowWidgetTest, TheListsColumnsKeepTheirWidths) {
  MainWindowWidget window(app_, &dialogs_);
  ASSERT_TRUE(window.behaviour().OnLoad());
  window.show();
  QCoreApplication::processEvents();
  auto* list = static_cast<QTreeWidget*>(window.Control("ListV"));
  EXPECT_EQ(list->header()->sectionSize(0), 267);
  EXPECT_EQ(list->header()->sectionSize(1), 83);
  WriteFile(data_ / "a.bin", PatternBytes(5000));
  dialogs_.file_answers = {(data_ / "a.bin").string()};
  Click(window.Control("ccXPButton1"));
  QCoreApplication::processEvents();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->header()->sectionSize(0), 267);
  EXPECT_EQ(list->header()->sectionSize(1), 83);
  EXPECT_EQ(list->columnWidth(1), 83);
}

// The count bar takes the keys as the system's vertical bar does: Left as Up, raising the count,
// and Right as Down.
TEST_F(MainWindowWidgetTest, TheCountBarTakesTheArrowKeysAsTheSystemsBarDoes) {
  MainWindowWidget window(app_, &dialogs_);
  ASSERT_TRUE(testing::StartedAndActive(window));
  auto* bar = static_cast<QScrollBar*>(window.Control("V_Bunsu"));
  auto* number = static_cast<QLabel*>(window.Control("lbl_Bunsu"));
  bar->setFocus(Qt::TabFocusReason);
  const struct {
    const char* name;
    Qt::Key key;
    int from;
    std::string shown;
  } rows[] = {
      {"Up", Qt::Key_Up, 3, "4"},       {"Left", Qt::Key_Left, 3, "4"},
      {"Left", Qt::Key_Left, 99, "99"}, {"Down", Qt::Key_Down, 3, "2"},
      {"Right", Qt::Key_Right, 3, "2"}, {"Right", Qt::Key_Right, 2, "2"},
      {"Home", Qt::Key_Home, 3, "99"},  {"End", Qt::Key_End, 99, "2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " from " + std::to_string(row.from));
    bar->setValue(99 + 2 - row.from);  // Qt's bar has the larger count at its top
    ASSERT_EQ(number->text().toStdString(), std::to_string(row.from));
    QTest::keyClick(bar, row.key);
    EXPECT_EQ(number->text().toStdString(), row.shown);
    EXPECT_EQ(QApplication::focusWidget(), bar);
  }
}

// A path label's text starts right inside its one-pixel border, as in the system's label with a
// border: the border runs along the label's edge, and the label's ink lies one pixel right of and
// below the same text drawn at its corner.
TEST_F(MainWindowWidgetTest, ThePathLabelsTextStartsRightInsideItsBorder) {
  MainWindowWidget window(app_, &dialogs_);
  ASSERT_TRUE(testing::StartedAndActive(window));
  WriteFile(data_ / "W.bin", PatternBytes(100));
  dialogs_.file_answers = {(data_ / "W.bin").string()};
  Click(window.Control("ccXPButton1"));
  // The first column and row, from the edge inwards, with a pixel unlike `background`, past
  // `skip` pixels of border.
  const auto first_ink = [](const QImage& picture, QRgb background, int skip) {
    QPoint ink(picture.width(), picture.height());
    for (int y = skip; y < picture.height() - skip; ++y) {
      for (int x = skip; x < picture.width() - skip; ++x) {
        if (picture.pixel(x, y) != background) {
          ink.setX(std::min(ink.x(), x));
          ink.setY(std::min(ink.y(), y));
        }
      }
    }
    return ink;
  };
  for (const char* name : {"lbl_Bun_File", "lbl_Bun_Folder"}) {
    SCOPED_TRACE(name);
    auto* label = static_cast<QLabel*>(window.Control(name));
    ASSERT_FALSE(label->text().isEmpty());
    const QImage shown = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = shown.pixel(label->width() - 2, label->height() - 2);
    QImage alone(label->size(), QImage::Format_RGB32);
    alone.fill(background);
    {
      QPainter painter(&alone);
      painter.setFont(label->font());
      painter.setPen(label->palette().color(QPalette::WindowText));
      painter.drawText(alone.rect(), Qt::AlignLeft | Qt::AlignTop, label->text());
    }
    const QRgb border = label->palette().color(QPalette::WindowText).rgb();
    for (const QPoint& edge : {QPoint(0, label->height() / 2), QPoint(label->width() / 2, 0),
                               QPoint(label->width() - 1, label->height() / 2),
                               QPoint(label->width() / 2, label->height() - 1)}) {
      EXPECT_EQ(shown.pixel(edge), border) << edge.x() << "," << edge.y();
    }
    EXPECT_EQ(first_ink(shown, background, 1), first_ink(alone, background, 0) + QPoint(1, 1));
  }
}

// A long path keeps its beginning and its file name in sight, and shows whole as a tooltip; the
// window still works with the whole path. The preview's rows keep their "[NN].bun".
TEST_F(MainWindowWidgetTest, LongNamesLoseTheirMiddleAndShowWholeAsATooltip) {
  MainWindowWidget window(app_, &dialogs_);
  ASSERT_TRUE(window.behaviour().OnLoad());
  window.show();
  window.activateWindow();
  QCoreApplication::processEvents();
  const std::string name = std::string(60, 'n') + ".bin";
  const fs::path folder = data_ / std::string(80, 'f') / std::string(80, 'g');
  fs::create_directories(folder);
  WriteFile(folder / name, PatternBytes(1000));
  dialogs_.file_answers = {(folder / name).string()};
  Click(window.Control("ccXPButton1"));

  auto* label = static_cast<QLabel*>(window.Control("lbl_Bun_File"));
  const std::string shown = label->text().toStdString();
  EXPECT_NE(shown.find("…"), std::string::npos) << shown;
  EXPECT_EQ(shown.rfind(data_.path().string().substr(0, 10), 0), 0u) << shown;
  EXPECT_TRUE(shown.ends_with(".bin")) << shown;
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
  EXPECT_EQ(label->toolTip().toStdString(), (folder / name).string());
  EXPECT_EQ(window.behaviour().app_settings().last_source_folder, folder.string());

  auto* list = static_cast<QTreeWidget*>(window.Control("ListV"));
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
  EXPECT_EQ(list->topLevelItem(1)->toolTip(0).toStdString(), name + "[02].bun");
}

// Only one local file can be dropped, and the pointer says so while it is being dragged; a drop
// is always a copy, so that a file manager never deletes the file it offered as a move.
TEST_F(MainWindowWidgetTest, TakesOneDroppedFileAsACopyAndRefusesAnythingElse) {
  WriteFile(data_ / "a.bin", PatternBytes(100));
  WriteFile(data_ / "b.bin", PatternBytes(100));
  const QUrl file = QUrl::fromLocalFile(QString::fromStdString((data_ / "a.bin").string()));
  const QUrl other = QUrl::fromLocalFile(QString::fromStdString((data_ / "b.bin").string()));
  const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(data_.path().string()));
  struct Case {
    const char* label;
    QList<QUrl> urls;
    bool taken;
  };
  for (const Case& c : {Case{"one file", {file}, true}, Case{"a folder", {folder}, false},
                        Case{"two files", {file, other}, false}}) {
    SCOPED_TRACE(c.label);
    MainWindowWidget window(app_, &dialogs_);
    ASSERT_TRUE(window.behaviour().OnLoad());
    QMimeData mime;
    mime.setUrls(c.urls);
    const Qt::DropActions offered = Qt::MoveAction | Qt::CopyAction;
    QDragEnterEvent enter(QPoint(200, 150), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_EQ(enter.isAccepted(), c.taken);
    QDropEvent drop(QPointF(200, 150), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_EQ(drop.isAccepted(), c.taken);
    if (c.taken) {
      EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }
    EXPECT_EQ(static_cast<QLabel*>(window.Control("lbl_Bun_File"))->text().toStdString(),
              c.taken ? (data_ / "a.bin").string() : "");
  }
}

// A notch of the wheel over the count bar moves the count by one, the wheel turned away from the
// user raising it as the up arrow does. The Windows window does the same.
TEST_F(MainWindowWidgetTest, TheWheelOverTheCountBarMovesTheCountANotchAtATime) {
  MainWindowWidget window(app_, &dialogs_);
  window.behaviour().OnLoad();
  auto* bar = static_cast<QScrollBar*>(window.Control("V_Bunsu"));
  auto* number = static_cast<QLabel*>(window.Control("lbl_Bunsu"));
  const auto wheel = [&](int delta) {
    const QPointF at = bar->rect().center();
    QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(bar, &event);
  };
  const struct {
    std::vector<int> deltas;
    std::string shown;
  } turns[] = {{{120}, "3"}, {{120, 120}, "5"}, {{-120}, "4"}};
  EXPECT_EQ(number->text().toStdString(), "2");
  for (const auto& turn : turns) {
    for (const int delta : turn.deltas) {
      wheel(delta);
    }
    EXPECT_EQ(number->text().toStdString(), turn.shown);
  }
}

// A message box speaks in the window's own face at its size, not in the desktop's default: its
// text and its button as the labels of the window.
TEST_F(MainWindowWidgetTest, MessageBoxesUseTheWindowsFont) {
  qt::QtApplication services("orindel-message-font-test");
  MainWindowWidget window(services, &dialogs_);
  const QFontInfo label(window.Control("lbl(2)")->font());
  std::vector<QFontInfo> in_box;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    for (QWidget* part : box->findChildren<QWidget*>()) {
      if (qobject_cast<QLabel*>(part) != nullptr && !static_cast<QLabel*>(part)->text().isEmpty()) {
        in_box.emplace_back(part->font());
      }
      if (qobject_cast<QAbstractButton*>(part) != nullptr) {
        in_box.emplace_back(part->font());
      }
    }
    box->close();
  });
  services.ShowMessage("正常終了しました。分割数 = 2 ", toolkit::MessageStyle::kInformation,
                       "Orindel");
  ASSERT_GE(in_box.size(), 2u);
  for (const QFontInfo& font : in_box) {
    EXPECT_EQ(font.family().toStdString(), label.family().toStdString());
    EXPECT_EQ(font.pixelSize(), label.pixelSize());
    EXPECT_FALSE(font.fixedPitch());
  }
}

// The arrows move the count one at a time within 2 to 99, the up arrow raising it.
TEST_F(MainWindowWidgetTest, CountArrowsStopAtTwoAndNinetyNine) {
  MainWindowWidget window(app_, &dialogs_);
  window.behaviour().OnLoad();
  auto* bar = static_cast<QScrollBar*>(window.Control("V_Bunsu"));
  auto* number = static_cast<QLabel*>(window.Control("lbl_Bunsu"));
  const struct {
    QAbstractSlider::SliderAction arrow;
    int presses;
    std::string shown;
  } steps[] = {{QAbstractSlider::SliderSingleStepAdd, 5, "2"},
               {QAbstractSlider::SliderSingleStepSub, 1, "3"},
               {QAbstractSlider::SliderSingleStepSub, 200, "99"},
               {QAbstractSlider::SliderSingleStepAdd, 1, "98"}};
  for (const auto& step : steps) {
    for (int i = 0; i < step.presses; ++i) {
      bar->triggerAction(step.arrow);
    }
    EXPECT_EQ(number->text().toStdString(), step.shown);
  }
}

TEST_F(MainWindowWidgetTest, TheCloseBoxSavesTheSettingsOnce) {
  {
    MainWindowWidget window(app_, &dialogs_);
    window.behaviour().OnLoad();
    window.show();
    static_cast<QScrollBar*>(window.Control("V_Bunsu"))
        ->triggerAction(QAbstractSlider::SliderSingleStepSub);
    window.close();
    EXPECT_FALSE(app_.ended);  // the window's closing ends the program as usual
  }
  EXPECT_EQ(ReadFile(program_ / "Orindel.ini"),
            "[Section]\r\n分割ファィルパス=" + program_.path().string() +
                "\r\n分割保存フォルダ=" + program_.path().string() + "\r\n分割数= 3\r\n");
}

// The lock a second instance finds goes with the process that held it, however it ended.
TEST(InstanceLockTest, IsHeldByOneProcessAtATimeAndNeverGoesStale) {
  TempDir dir;
  const std::string path = (dir / "test.lock").string();
  int first = -1;
  ASSERT_TRUE(qt::TakeInstanceLock(path, first));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int second = -1;
    ::_exit(qt::TakeInstanceLock(path, second) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a second process took the lock";

  // A holder that is killed releases it.
  ::close(first);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    int fd = -1;
    const bool held = qt::TakeInstanceLock(path, fd);
    (void)!::write(ready[1], held ? "y" : "n", 1);
    ::pause();
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  int again = -1;
  EXPECT_FALSE(qt::TakeInstanceLock(path, again));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, &status, 0);
  EXPECT_TRUE(qt::TakeInstanceLock(path, again));
  ::close(again);
  ::close(ready[0]);
  ::close(ready[1]);
}

// The program itself, started again with `variables` added: its exit status (128 and the signal
// for one that a signal ended), or nothing when it has not ended within ten seconds (it is then
// killed).
std::optional<int> RunProgram(const fs::path& program,
                              const std::map<std::string, std::string>& variables) {
  orindel::testing::ProcessOptions options;
  options.variables = variables;
  options.output = orindel::testing::OutputTo::kInherited;
  options.error = orindel::testing::OutputTo::kInherited;
  orindel::testing::Process run({program.string()}, options);
  const auto result = run.WaitFor(std::chrono::seconds(10));
  if (!result) {
    return std::nullopt;
  }
  return result->end_signal != 0 ? 128 + result->end_signal : result->exit_status;
}

// The first instance as the program runs it, under its real name and lock, with its settings in
// the test's own folder.
class FirstInstance : public qt::QtApplication {
 public:
  explicit FirstInstance(std::string folder)
      : QtApplication("orindel"), folder_(std::move(folder)) {}
  std::string ProgramFolder() const override { return folder_; }
  void ShowMessage(std::string_view, toolkit::MessageStyle, std::string_view) override {
    if (on_message) {
      on_message();
    }
  }
  void RunPendingEvents() override {
    if (auto once = std::exchange(on_first_pending_events, nullptr)) {
      once();
    }
    QtApplication::RunPendingEvents();
  }
  void EndProcess() override {}

  std::function<void()> on_message;
  std::function<void()> on_first_pending_events;

 private:
  std::string folder_;
};

// A second start of the real program, in a runtime folder of the test's own, beside a first
// instance in this process or whatever the test leaves in the first one's place.
class SecondStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(runtime_.path(), fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(ORINDEL_PATH, program_ / "orindel");
    WriteFile(program_ / "Orindel.ini", kStored);
  }

  std::optional<int> StartAgain() {
    return RunProgram(program_ / "orindel", {{"QT_QPA_PLATFORM", "offscreen"},
                                             {"XDG_RUNTIME_DIR", runtime_.path().string()}});
  }

  // A second start neither reads nor writes the settings beside it; at least it changes nothing.
  void ExpectSettingsUntouched() {
    EXPECT_EQ(ListFolder(program_.path()), (std::vector<std::string>{"Orindel.ini", "orindel"}));
    EXPECT_EQ(ReadFile(program_ / "Orindel.ini"), kStored);
  }

  static constexpr char kStored[] = "[Section]\r\n分割数= 7\r\n";
  TempDir runtime_;
  TempDir program_;
  TempDir data_;
  ScopedEnvironment runtime_variable_{"XDG_RUNTIME_DIR", runtime_.path().c_str()};
  headless::FileDialogs dialogs_;
};

TEST_F(SecondStartTest, BringsTheMinimisedWindowBackAndActivatesIt) {
  FirstInstance app(data_.path().string());
  MainWindowWidget window(app, &dialogs_);
  ASSERT_TRUE(window.behaviour().OnLoad());
  window.showMinimized();
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }));

  EXPECT_EQ(StartAgain(), 0);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return window.isActiveWindow() && !window.isMinimized(); }, 10000));
  ExpectSettingsUntouched();
}

// A split lets the window's events run once per piece, and the second start is one of them: the
// window comes forward while the split goes on, and the split ends as it would have.
TEST_F(SecondStartTest, BringsTheWindowForwardInTheMiddleOfASplit) {
  FirstInstance app(data_.path().string());
  MainWindowWidget window(app, &dialogs_);
  ASSERT_TRUE(window.behaviour().OnLoad());
  WriteFile(data_ / "movie.avi", PatternBytes(20000));
  dialogs_.file_answers = {(data_ / "movie.avi").string()};
  window.behaviour().OnChooseFileClicked();
  static_cast<QScrollBar*>(window.Control("V_Bunsu"))->setValue(2 + 99 - 20);  // 20 pieces
  window.show();
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }));

  std::optional<int> second;
  app.on_first_pending_events = [&] { second = StartAgain(); };
  bool active_at_the_end = false;
  app.on_message = [&] { active_at_the_end = window.isActiveWindow(); };
  window.behaviour().OnSplitClicked();
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(active_at_the_end);
  EXPECT_EQ(ListFolder(data_.path()).size(), 1 + 20 + 1);  // the file, its pieces and the script
  ExpectSettingsUntouched();
}

// The lock is taken, but nothing answers at the socket beside it: the second start still ends at
// once, and changes nothing.
TEST_F(SecondStartTest, EndsAtOnceWhenTheRunningInstanceDoesNotAnswer) {
  const std::string folder = runtime_.path().string();
  int lock = -1;
  ASSERT_TRUE(qt::TakeInstanceLock(qt::InstanceLockPath(folder, "orindel"), lock));
  const std::string socket_path = qt::InstanceSocketPath(folder, "orindel");
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
  auto* at = reinterpret_cast<const sockaddr*>(&address);

  enum class Found { kNothing, kLeftoverSocket, kHungInstance, kFile };
  const struct {
    const char* name;
    Found found;
  } cases[] = {
      {"nothing", Found::kNothing},
      {"a socket left by an instance that was killed", Found::kLeftoverSocket},
      {"an instance that hangs with its queue full", Found::kHungInstance},
      {"a file", Found::kFile},
  };
  for (const auto& c : cases) {
    fs::remove(socket_path);
    std::vector<int> fds;
    switch (c.found) {
      case Found::kLeftoverSocket:
        fds.push_back(::socket(AF_UNIX, SOCK_STREAM, 0));
        ::bind(fds.back(), at, sizeof address);
        ::close(fds.back());
        fds.clear();
        break;
      case Found::kHungInstance:
        // A queue of none takes one caller and then no more, and nobody ever takes a call.
        fds.push_back(::socket(AF_UNIX, SOCK_STREAM, 0));
        ::bind(fds.back(), at, sizeof address);
        ::listen(fds.back(), 0);
        fds.push_back(::socket(AF_UNIX, SOCK_STREAM, 0));
        ASSERT_EQ(::connect(fds.back(), at, sizeof address), 0);
        break;
      case Found::kFile:
        WriteFile(socket_path, "x");
        break;
      case Found::kNothing:
        break;
    }
    EXPECT_EQ(StartAgain(), 0) << c.name;
    ExpectSettingsUntouched();
    for (const int fd : fds) {
      ::close(fd);
    }
  }
  ::close(lock);
}

}  // namespace
}  // namespace orindel::ui
