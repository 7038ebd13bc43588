#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPushButton>
#include <QString>

#include "test_support/test_support.h"
#include "toolkit/qt/qt_window_toolkit.h"

namespace orindel::qt {
namespace {

bool IsAscii(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() > 0x7F) {
      return false;
    }
  }
  return true;
}

// The texts of Qt's own file chooser, as the user sees them.
QStringList ChooserTexts() {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  return {dialog.labelText(QFileDialog::LookIn), dialog.labelText(QFileDialog::FileName),
          dialog.labelText(QFileDialog::Accept), dialog.labelText(QFileDialog::Reject)};
}

// The window is Japanese, so Qt's own choosers and buttons are too, whatever the user's locale;
// without Qt's translation files the window still works, in Qt's English.
TEST(QtTextsTest, ChoosersSpeakJapaneseWhenQtsTranslationsAreThere) {
  orindel::testing::TempDir empty;
  EXPECT_FALSE(InstallJapaneseQtTexts(QString::fromStdString(empty.path().string())));
  for (const QString& text : ChooserTexts()) {
    EXPECT_TRUE(IsAscii(text)) << text.toStdString();
  }

  ASSERT_TRUE(InstallJapaneseQtTexts()) << "Qt's Japanese translations are not installed";
  for (const QString& text : ChooserTexts()) {
    EXPECT_FALSE(IsAscii(text)) << text.toStdString();
  }
}

}  // namespace
}  // namespace orindel::qt
