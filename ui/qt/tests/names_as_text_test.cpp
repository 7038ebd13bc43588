// Names are shown as the text they are. A file or folder may be called anything a file system
// holds, markup included: the window shows such a name as it stands in its labels, its rows,
// their tooltips and its messages, and never loads an image the name seems to point at.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "test_support/test_support.h"
#include "toolkit/headless/headless.h"
#include "toolkit/qt/qt_window_toolkit.h"
#include "ui/main_window.h"
#include "ui/qt/main_window_widget.h"
#include "ui/qt/tests/window_program.h"
#include "ui/tests/recording_application.h"

namespace orindel::ui {
namespace {

namespace fs = std::filesystem;
using orindel::testing::PatternBytes;
using orindel::testing::ReadFile;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

// A file whose name, taken for markup, is a heading: the folder part vanished from the label.
constexpr char kHeadingName[] = "<h2><u>safe.txt";
// A folder whose name, taken for markup, is an image read from a device that never ends: it
// ended the program with std::bad_alloc at every start once it was the save folder.
constexpr char kImageName[] = "<img src=&#47;dev&#47;zero>";

// What Qt shows of `text` in a label or a tooltip of `format`: the text as it stands, or, when it
// takes the text for markup (as a label and a tooltip in their default format do whenever the
// text looks like some), what that markup says.
std::string Shown(const QString& text, Qt::TextFormat format) {
  const bool markup =
      format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  if (!markup) {
    return text.toStdString();
  }
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText().toStdString();
}

// A name taken for markup here makes Qt read a device without end into memory, until the system
// has none left. The process's memory is capped at a little more than it takes now, for the life
// of the object (and for the processes it starts meanwhile), so that such a fault ends the test
// at once with std::bad_alloc instead of starving the machine.
class MemoryCap {
 public:
  MemoryCap() {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    ::getrlimit(RLIMIT_AS, &before_);
    rlimit cap = before_;
    cap.rlim_cur =
        std::min<rlim_t>(before_.rlim_max,
                         static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                             (rlim_t{1} << 30));
    ::setrlimit(RLIMIT_AS, &cap);
  }
  ~MemoryCap() { ::setrlimit(RLIMIT_AS, &before_); }
  MemoryCap(const MemoryCap&) = delete;
  MemoryCap& operator=(const MemoryCap&) = delete;

 private:
  rlimit before_{};
};

std::string ShownIn(const QLabel* label) {
  return Shown(label->text(), label->textFormat());
}

using TestApplication = testing::RecordingApplication<qt::QtApplication>;

std::string SettingsWithSaveFolder(const fs::path& folder) {
  return "[Section]\r\n分割保存フォルダ=" + folder.string() + "\r\n分割数= 2\r\n";
}

TEST(NamesAsTextTest, TheWindowShowsNamesThatLookLikeMarkupAsTheyAre) {
  const MemoryCap cap;
  TempDir program;
  TempDir data;
  const fs::path folder = data / kImageName;
  const fs::path file = data / kHeadingName;
  fs::create_directory(folder);
  WriteFile(file, PatternBytes(100));
  WriteFile(program / "Orindel.ini", SettingsWithSaveFolder(folder));
  TestApplication app(program.path().string(), "orindel-test");
  headless::FileDialogs dialogs;
  {
    MainWindowWidget window(app, &dialogs);
    ASSERT_TRUE(window.behaviour().OnLoad());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    static_cast<void>(window.grab());  // every control painted, as on the screen
    dialogs.file_answers = {file.string()};
    window.behaviour().OnChooseFileClicked();
    static_cast<void>(window.grab());

    const auto* file_label = static_cast<QLabel*>(window.Control("lbl_Bun_File"));
    const auto* folder_label = static_cast<QLabel*>(window.Control("lbl_Bun_Folder"));
    EXPECT_EQ(ShownIn(file_label), file.string());
    EXPECT_EQ(ShownIn(folder_label), folder.string());
    EXPECT_EQ(Shown(file_label->toolTip(), Qt::AutoText), file.string());
    EXPECT_EQ(Shown(folder_label->toolTip(), Qt::AutoText), folder.string());

    // The rows' own text is never markup in Qt's lists; their tooltips would be.
    const auto* list = static_cast<QTreeWidget*>(window.Control("ListV"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const std::string first = std::string(kHeadingName) + "[01].bun";
    EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), first);
    EXPECT_EQ(Shown(list->topLevelItem(0)->toolTip(0), Qt::AutoText), first);

    // The name holds characters Windows forbids, which is told at once, naming the file.
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_NE(app.messages[0].find(file.string()), std::string::npos) << app.messages[0];
    window.close();
  }
  EXPECT_NE(ReadFile(program / "Orindel.ini").find(folder.string()), std::string::npos);
}

// Qt's message box takes its text for markup as a label does; a message names files and folders.
TEST(NamesAsTextTest, AMessageShowsTheNamesInItAsTheyAre) {
  const MemoryCap cap;
  qt::QtApplication app("orindel-test-messages");
  const std::string text = std::string(kHeadingName) + "\n\n/data/" + kImageName;
  std::optional<std::string> shown;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
        shown = Shown(box->text(), box->textFormat());
        box->accept();
      }
    }
  });
  answer.start(0);
  app.ShowMessage(text, toolkit::MessageStyle::kWarning, "Orindel");
  answer.stop();
  EXPECT_EQ(shown, text);
}

// The real program, started with such a folder saved as its save folder, shows its window and
// quits normally at the session's end, keeping the folder.
TEST(NamesAsTextTest, TheProgramStartsWithSuchASaveFolderAndQuitsNormally) {
  TempDir program;
  TempDir data;
  TempDir runtime;
  fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
  const fs::path folder = data / kImageName;
  fs::create_directory(folder);
  fs::copy_file(ORINDEL_PATH, program / "orindel");
  WriteFile(program / "Orindel.ini", SettingsWithSaveFolder(folder));
  std::optional<MemoryCap> cap(std::in_place);  // the program's, from its start
  const WindowRun run =
      RunWindowUntilPainted(program / "orindel", runtime.path(), [&] { cap.reset(); });
  EXPECT_TRUE(run.painted) << run.output;
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(ReadFile(program / "Orindel.ini").find(folder.string()), std::string::npos);
}

}  // namespace
}  // namespace orindel::ui
