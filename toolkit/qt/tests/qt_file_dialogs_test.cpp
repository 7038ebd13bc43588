// The two choosers as a user under a Japanese locale sees them: their file list's columns wide
// enough for a date and a size as the locale writes them, and the types in Japanese. The tests of
// this program run under a Japanese locale.
#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

#include "test_support/test_support.h"
#include "toolkit/qt/qt_window_toolkit.h"

namespace orindel::qt {
namespace {

namespace fs = std::filesystem;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

// Runs `open`, which opens a chooser, and `look` on that chooser once it is up; then cancels it.
void WhileTheChooserIsUp(const std::function<void()>& open,
                         const std::function<void(QFileDialog&)>& look) {
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
        answer.stop();
        look(*dialog);
        dialog->reject();
        return;
      }
    }
  });
  answer.start(0);
  open();
}

bool HasJapanese(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x3000) {
      return true;
    }
  }
  return false;
}

class QtFileDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QLocale::system().language(), QLocale::Japanese)
        << "this program's tests run under a Japanese locale";
    fs::create_directory(dir_ / "sub");
    WriteFile(dir_ / "notes.txt", "");
  }

  // Runs each chooser on the test's folder with `look`.
  void InEachChooser(const std::function<void(QFileDialog&)>& look) {
    QWidget owner;
    QtFileDialogs dialogs(&owner);
    WhileTheChooserIsUp(
        [&] {
          dialogs.OpenFile({"ﾌｧｲﾙを開く", "分割するﾌｧｲﾙ", "*", dir_.path().string()});
        },
        look);
    WhileTheChooserIsUp(
        [&] { dialogs.ChooseFolder("フォルダを選択してください", (dir_ / "sub").string()); }, look);
  }

  TempDir dir_;
};

// The size, type and date columns hold what the list writes in them: a size and a date as the
// locale writes them and a folder's type, in the list's font, with the room a cell keeps beside
// its text.
TEST_F(QtFileDialogsTest, TheListsColumnsHoldASizeAFoldersTypeAndADate) {
  const QLocale locale = QLocale::system();
  const QString date = locale.toString(
      QFileInfo(QString::fromStdString((dir_ / "notes.txt").string())).lastModified(),
      QLocale::ShortFormat);
  int choosers = 0;
  InEachChooser([&](QFileDialog& dialog) {
    ++choosers;
    auto* view = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    const QFontMetrics metrics = view->fontMetrics();
    const int margins =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const QHeaderView* header = view->header();
    for (const QString& size : {locale.formattedDataSize(210'239'488),   // 200.50 MiB
                                locale.formattedDataSize(1'048'565)}) {  // 1,023.99 KiB
      EXPECT_GE(header->sectionSize(1), metrics.horizontalAdvance(size) + margins)
          << size.toStdString();
    }
    EXPECT_GE(header->sectionSize(3), metrics.horizontalAdvance(date) + margins)
        << date.toStdString();
    // Of the types, a folder's: the one most lists show most.
    const QString folder =
        dialog.iconProvider()->type(QFileInfo(QString::fromStdString((dir_ / "sub").string())));
    EXPECT_GE(header->sectionSize(2), metrics.horizontalAdvance(folder) + margins)
        << folder.toStdString();
  });
  EXPECT_EQ(choosers, 2);
}

// Once the list has read the folder, the type column holds the widest type it shows: a text
// file's 「平文テキストドキュメント」 is wider than a folder's.
TEST_F(QtFileDialogsTest, TheTypeColumnHoldsTheWidestTypeOfTheFolder) {
  WriteFile(dir_ / "archive.tar.gz", "");
  QWidget owner;
  QtFileDialogs dialogs(&owner);
  bool looked = false;
  WhileTheChooserIsUp(
      [&] {
        dialogs.OpenFile({"ﾌｧｲﾙを開く", "分割するﾌｧｲﾙ", "*", dir_.path().string()});
      },
      [&](QFileDialog& dialog) {
        looked = true;
        auto* view = dialog.findChild<QTreeView*>("treeView");
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(model, nullptr);
        const QFontMetrics metrics = view->fontMetrics();
        const int margins =
            2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        for (const char* name : {"notes.txt", "archive.tar.gz"}) {
          SCOPED_TRACE(name);
          const QModelIndex type = model->index(QString::fromStdString((dir_ / name).string()), 2);
          ASSERT_TRUE(QTest::qWaitFor(
              [&] {
                return !type.data().toString().isEmpty() &&
                       view->header()->sectionSize(2) >=
                           metrics.horizontalAdvance(type.data().toString()) + margins;
              },
              10000))
              << type.data().toString().toStdString() << " in " << view->header()->sectionSize(2);
        }
      });
  EXPECT_TRUE(looked);
}

// The list's type column names a folder and a file in Japanese, each its own.
TEST_F(QtFileDialogsTest, TheListNamesTheTypesInJapanese) {
  int choosers = 0;
  InEachChooser([&](QFileDialog& dialog) {
    ++choosers;
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const auto type_of = [&](const fs::path& path) {
      return model->index(QString::fromStdString(path.string()), 2).data().toString();
    };
    // The list learns the types as it reads the folder, beside the window's thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !type_of(dir_ / "sub").isEmpty(); }, 10000));
    const QString folder = type_of(dir_ / "sub");
    EXPECT_TRUE(HasJapanese(folder)) << folder.toStdString();
    if (dialog.fileMode() != QFileDialog::Directory) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !type_of(dir_ / "notes.txt").isEmpty(); }, 10000));
      const QString file = type_of(dir_ / "notes.txt");
      EXPECT_TRUE(HasJapanese(file)) << file.toStdString();
      EXPECT_NE(file, folder);
    }
  });
  EXPECT_EQ(choosers, 2);
}

}  // namespace
}  // namespace orindel::qt
