// The window as a screen reader reads it over AT-SPI while a split runs: a desktop of the test's
// own (an X server, a session bus and the accessibility bus), the window in a process of its own
// on it, and a pyatspi client (read_progress.py) that the window's split waits for, so that what
// the client reads is the split at a known piece.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_support/process_runner.h"
#include "test_support/skip_policy.h"
#include "test_support/test_support.h"
#include "toolkit/headless/headless.h"
#include "ui/main_window.h"
#include "ui/qt/main_window_widget.h"
#include "ui/tests/recording_application.h"

namespace orindel::ui {
namespace {

namespace fs = std::filesystem;
using orindel::testing::OutputTo;
using orindel::testing::PatternBytes;
using orindel::testing::Process;
using orindel::testing::ProcessOptions;
using orindel::testing::ReadFile;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

constexpr char kApplication[] = "orindel-screen-reader-test";

// Runs the client in `mode` and lets the window's events run until it has said `until` (or, when
// empty, until it ends): the window answers it meanwhile.
void RunClient(QProcess& client, const QString& folder, const QString& mode,
               const QByteArray& until = {}) {
  QEventLoop loop;
  QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
  if (!until.isEmpty()) {
    QObject::connect(&client, &QProcess::readyReadStandardOutput, &loop, [&] {
      if (client.canReadLine() && client.readLine().startsWith(until)) {
        loop.quit();
      }
    });
  }
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a client that hangs fails the test
  if (client.state() == QProcess::NotRunning) {
    client.start("/usr/bin/python3", {QString::fromUtf8(ORINDEL_READ_PROGRESS), kApplication, mode,
                                      folder + "/" + mode + ".txt"});
  }
  loop.exec();
}

// The window's side: args are the program's folder and the data folder. Splits data/a.bin into
// data/out in 4 pieces, with the client listening from the first piece on and reading at the last.
int HostWindow(const fs::path& program, const fs::path& data) {
  testing::RecordingApplication<qt::QtApplication> app(program.string(), kApplication);
  QCoreApplication::setApplicationName(kApplication);
  headless::FileDialogs dialogs;
  MainWindowWidget window(app, &dialogs);
  if (!window.behaviour().OnLoad()) {
    return 2;
  }
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    return 3;
  }
  auto* bar = static_cast<QScrollBar*>(window.Control("V_Bunsu"));
  for (int up = 0; up < 2; ++up) {
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);  // 4 pieces
  }
  dialogs.file_answers = {(data / "a.bin").string()};
  dialogs.folder_answers = {(data / "out").string()};
  window.behaviour().OnChooseFileClicked();
  window.behaviour().OnChooseFolderClicked();

  const QString folder = QString::fromStdString(data.string());
  QProcess during;
  app.during_events = [&] {
    const QString piece = static_cast<QLabel*>(window.Control("lbl_Cnt"))->text();
    if (piece == "1/4" && during.state() == QProcess::NotRunning) {
      RunClient(during, folder, "during", "ready");
    } else if (piece == "4/4" && during.state() != QProcess::NotRunning) {
      RunClient(during, folder, "during");
    }
  };
  window.behaviour().OnSplitClicked();
  app.during_events = nullptr;
  QProcess after;
  RunClient(after, folder, "after");
  return app.messages == std::vector<std::string>{"正常終了しました。分割数 = 4 "} ? 0 : 4;
}

bool Available(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A program of the desktop beside the test, with `variables` added, writing where the test does.
void Start(std::optional<Process>& program, const std::vector<std::string>& argv,
           const std::map<std::string, std::string>& variables = {}) {
  ProcessOptions options;
  options.variables = variables;
  options.output = OutputTo::kInherited;
  options.error = OutputTo::kInherited;
  program.emplace(argv, options);
}

// Ends a program as a session ends it, and for good (as the runner ends one it lets go) when it
// does not go within five seconds.
void End(std::optional<Process>& program) {
  if (program) {
    program->RequestStop(SIGTERM);
    (void)program->WaitFor(std::chrono::seconds(5));
    program.reset();
  }
}

// A program that prints one line on the descriptor it is given once it is ready (the X server's
// display, the bus's address); the line, or empty when it ends first.
std::string StartAndReadLine(std::vector<std::string> argv, const std::string& fd_option,
                             std::optional<Process>& program) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    return {};
  }
  // "--option=" takes the descriptor in the same word, "-option" in the next.
  if (fd_option.ends_with('=')) {
    argv.push_back(fd_option + std::to_string(pipe_ends[1]));
  } else {
    argv.push_back(fd_option);
    argv.push_back(std::to_string(pipe_ends[1]));
  }
  Start(program, argv);
  ::close(pipe_ends[1]);
  std::string line;
  char c = 0;
  while (::read(pipe_ends[0], &c, 1) == 1 && c != '\n') {
    line += c;
  }
  ::close(pipe_ends[0]);
  return line;
}

class ScreenReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Available("command -v Xvfb") || !Available("command -v dbus-daemon") ||
        !fs::exists("/usr/libexec/at-spi-bus-launcher") ||
        !Available("/usr/bin/python3 -c 'import pyatspi'")) {
      GTEST_SKIP()
          << "needs Xvfb, dbus-daemon, at-spi2-core and python3-pyatspi (for Debian's own python3)";
    }
    const std::string display = StartAndReadLine(
        {"Xvfb", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, "-displayfd", server_);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    display_ = ":" + display;
    bus_ = StartAndReadLine({"dbus-daemon", "--session", "--nofork", "--nopidfile"},
                            "--print-address=", bus_daemon_);
    ASSERT_FALSE(bus_.empty()) << "the session bus did not start";
    Start(launcher_, {"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
          {{"DISPLAY", display_}, {"DBUS_SESSION_BUS_ADDRESS", bus_}});
  }

  void TearDown() override {
    for (std::optional<Process>* program : {&window_, &launcher_, &bus_daemon_, &server_}) {
      End(*program);
    }
  }

  std::optional<Process> server_;
  std::optional<Process> bus_daemon_;
  std::optional<Process> launcher_;
  std::optional<Process> window_;
  std::string display_;
  std::string bus_;
};

std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::string text = fs::exists(path) ? ReadFile(path) : std::string();
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// While a split runs the window is a busy frame named by its title, and a progress bar named
// 「進行状況」 gives the share done, the last piece's start told as a change of its value. After
// the run the window is no longer busy and no bar shows.
TEST_F(ScreenReaderTest, ASplitIsFollowedAsAProgressBarOfABusyWindow) {
  TempDir program;
  TempDir data;
  TempDir home;
  WriteFile(data / "a.bin", PatternBytes(400000));
  fs::create_directory(data / "out");
  fs::create_directory(home / "runtime");
  fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  Start(window_, {self.string(), "--window", program.path().string(), data.path().string()},
        {{"DISPLAY", display_},
         {"DBUS_SESSION_BUS_ADDRESS", bus_},
         {"QT_QPA_PLATFORM", "xcb"},
         {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
         {"HOME", home.path().string()},
         {"XDG_RUNTIME_DIR", (home / "runtime").string()}});
  const std::optional<orindel::testing::ProcessResult> ended =
      window_->WaitFor(std::chrono::seconds(120));
  ASSERT_TRUE(ended) << "the window did not end";
  ASSERT_EQ(ended->exit_status, 0);

  const std::vector<std::string> during = Lines(data / "during.txt");
  EXPECT_EQ(during, (std::vector<std::string>{"told=75", "window=frame|Orindel|busy=True",
                                              "bar=進行状況|75|0..100"}));
  EXPECT_EQ(Lines(data / "after.txt"),
            (std::vector<std::string>{"window=frame|Orindel|busy=False"}));
}

}  // namespace
}  // namespace orindel::ui

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--window") {
    QApplication app(argc, argv);
    return orindel::ui::HostWindow(argv[2], argv[3]);
  }
  return orindel::testing::RunTests(argc, argv);
}
