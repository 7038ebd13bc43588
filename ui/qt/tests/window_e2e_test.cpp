// The real program on a real X server with a window manager, as users have one: started, looked
// at, used with the pointer and the keys, and closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "controls/xp_button/xp_button_painter.h"
#include "test_support/process_runner.h"
#include "test_support/test_support.h"
#include "toolkit/surface/surface.h"

namespace orindel {
namespace {

namespace fs = std::filesystem;
using testing::ListFolder;
using testing::OutputTo;
using testing::PatternBytes;
using testing::Process;
using testing::ProcessOptions;
using testing::ReadFile;
using testing::TempDir;
using Variables = std::map<std::string, std::string>;

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// What a command prints, or nothing when it fails.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return std::nullopt;
  }
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    text += buffer;
  }
  return ::pclose(pipe) == 0 ? std::optional<std::string>(text) : std::nullopt;
}

// A program of the desktop beside the test, with `variables` added, writing where the test writes.
void Start(std::optional<Process>& program, const std::vector<std::string>& argv,
           const Variables& variables) {
  ProcessOptions options;
  options.variables = variables;
  options.output = OutputTo::kInherited;
  options.error = OutputTo::kInherited;
  program.emplace(argv, options);
}

// How the program ended, when it has within `seconds`: its exit code, or 128 and the signal that
// ended it; nothing while it runs.
std::optional<int> EndedWith(std::optional<Process>& program, int seconds) {
  const std::optional<testing::ProcessResult> result =
      program->WaitFor(std::chrono::seconds(seconds));
  if (!result) {
    return std::nullopt;
  }
  return result->end_signal != 0 ? 128 + result->end_signal : result->exit_status;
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

// Waits until `done` holds, up to `seconds`.
bool Eventually(const std::function<bool()>& done, int seconds = 20) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

QColor Grey(int value) {
  return QColor(value, value, value);
}

QColor ToQColor(surface::Colour c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// A desktop of its own for each test: an X server, openbox on it, and the program copied into
// a folder of the test's, since it keeps its settings beside itself.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("openbox") || !OnPath("xwininfo")) {
      GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xwininfo";
    }
    fs::copy_file(ORINDEL_PATH, program_);
    fs::create_directory(dir_ / "runtime");
    fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);

    // The X server picks a free display and tells its number.
    int display_pipe[2];
    ASSERT_EQ(::pipe(display_pipe), 0);
    Start(server_,
          {"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0", "1024x768x24",
           "-nolisten", "tcp"},
          {});
    ::close(display_pipe[1]);
    std::string number;
    char c = 0;
    while (::read(display_pipe[0], &c, 1) == 1 && c != '\n') {
      number += c;
    }
    ::close(display_pipe[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
    x_ = "DISPLAY=" + display_ + " ";

    // The window manager keeps whatever it writes in the test's folder, and says when it is up.
    const fs::path ready = dir_ / "window-manager-ready";
    Start(manager_, {"openbox", "--sm-disable", "--startup", "touch " + ready.string()},
          {{"DISPLAY", display_},
           {"HOME", dir_.path().string()},
           {"XDG_CONFIG_HOME", (dir_ / "config").string()},
           {"XDG_CACHE_HOME", (dir_ / "cache").string()}});
    ASSERT_TRUE(Eventually([&] { return fs::exists(ready); })) << "openbox did not start";
  }

  void TearDown() override {
    for (std::optional<Process>* program : {&window_, &manager_, &server_}) {
      End(*program);
    }
  }

  // What the program runs with: the test's display and a runtime folder of the test's own, where
  // the lock of the one running instance lives.
  Variables Environment() const {
    return {{"DISPLAY", display_},
            {"QT_QPA_PLATFORM", "xcb"},
            {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()},
            {"HOME", dir_.path().string()},
            {"XDG_CONFIG_HOME", (dir_ / "config").string()}};
  }

  // Starts the program, with `arguments` after its name, and waits for its window.
  void StartWindow(const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> argv = {program_.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Start(window_, argv, Environment());
    id_ = WindowNamed("Orindel");
    ASSERT_FALSE(id_.empty()) << "no window";
  }

  // The visible windows of that title, as they are now.
  std::vector<std::string> WindowsNamed(const std::string& title) {
    std::vector<std::string> ids;
    std::istringstream lines(
        Output(x_ + "xdotool search --onlyvisible --name '^" + title + "$'").value_or(""));
    for (std::string line; std::getline(lines, line);) {
      ids.push_back(line);
    }
    return ids;
  }

  // Whether the window `id` is the active one, as the window manager says.
  bool IsActiveWindow(const std::string& id) {
    const auto active = Output(x_ + "xdotool getactivewindow 2>/dev/null");
    return active && active->substr(0, active->find('\n')) == id;
  }

  // The first visible window of that title, waited for; empty when none comes within a minute
  // (xdotool's own wait has no end).
  std::string WindowNamed(const std::string& title) {
    auto id = Output(x_ + "timeout 60 xdotool search --sync --onlyvisible --name '^" + title +
                     "$' | head -n 1");
    if (!id) {
      return {};
    }
    id->erase(id->find_last_not_of("\n") + 1);
    return *id;
  }

  // Whether the pointer is over the program's window, no other's frame in between: a dialog's own
  // window goes some milliseconds before the frame the window manager drew around it.
  bool PointerOverWindow() {
    const auto location = Output(x_ + "xdotool getmouselocation --shell");
    const auto tree = Output(x_ + "xwininfo -tree -id " + id_);
    if (!location || !tree) {
      return false;
    }
    const auto at = tree->find("Parent window id: ");
    const std::string frame = tree->substr(at + 18, tree->find(' ', at + 18) - at - 18);
    const auto window = location->find("WINDOW=");
    return window != std::string::npos &&
           std::stoul(location->substr(window + 7)) == std::stoul(frame, nullptr, 16);
  }

  // Whether the program's window is the active one.
  bool IsActive() { return IsActiveWindow(id_); }

  bool WindowShown(const std::string& title) {
    const auto ids = Output(x_ + "xdotool search --onlyvisible --name '^" + title + "$'");
    return ids && !ids->empty();
  }

  // Where a window is on the screen; `frame` takes the window manager's frame around it.
  Rect Geometry(const std::string& id, bool frame = false) {
    std::string target = id;
    if (frame) {
      const auto tree = Output(x_ + "xwininfo -tree -id " + id);
      if (tree) {
        const auto at = tree->find("Parent window id: ");
        target = tree->substr(at + 18, tree->find(' ', at + 18) - at - 18);
      }
    }
    Rect r;
    const auto info = Output(x_ + "xwininfo -id " + target);
    if (info) {
      auto field = [&](const std::string& name) {
        const auto at = info->find(name);
        return at == std::string::npos ? 0 : std::stoi(info->substr(at + name.size()));
      };
      r = {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
           field("Height:")};
    }
    return r;
  }

  void Run(const std::string& xdotool_arguments) { Output(x_ + "xdotool " + xdotool_arguments); }

  // A click on the window's client pixel (x, y), as a user makes it: the pointer comes over the
  // place first, then presses and lets go.
  void ClickAt(int x, int y) {
    const Rect client = Geometry(id_);
    Run("mousemove " + std::to_string(client.left + x - 8) + " " + std::to_string(client.top + y) +
        " sleep 0.2 mousemove " + std::to_string(client.left + x) + " " +
        std::to_string(client.top + y) + " sleep 0.2 click 1");
  }

  // The file chooser opened with its command, `name` typed into it, and the window back.
  void ChooseByName(const std::string& name);

  TempDir dir_;
  const fs::path program_ = dir_ / "orindel";
  std::string display_;
  std::string x_;  // "DISPLAY=:N " for commands run on the test's display
  std::optional<Process> server_;
  std::optional<Process> manager_;
  std::optional<Process> window_;
  std::string id_;
};

// A session bus with the accessibility bus on it, as a desktop with a screen reader has them, and
// what the program needs to reach it; empty when the tools are not there. Both are the test's
// own: the accessibility bus's socket goes into the runtime folder given, where the launcher
// would otherwise put it into one folder of the user's that every test running at the same time,
// in this build or another, shares, and take another's bus for its own.
class AccessibilityBus {
 public:
  AccessibilityBus(const fs::path& home, const fs::path& runtime) {
    const char* launcher = "/usr/libexec/at-spi-bus-launcher";
    if (!OnPath("dbus-launch") || !fs::exists(launcher) ||
        std::system("/usr/bin/python3 -c 'import pyatspi' 2>/dev/null") != 0) {
      return;
    }
    const auto launched = Output("HOME=" + home.string() + " dbus-launch --sh-syntax");
    if (!launched) {
      return;
    }
    const auto value = [&](const std::string& name) {
      const auto at = launched->find(name + "=");
      if (at == std::string::npos) {
        return std::string();
      }
      std::string text = launched->substr(at + name.size() + 1);
      text = text.substr(0, text.find(';'));
      if (!text.empty() && text.front() == '\'') {
        text = text.substr(1, text.size() - 2);
      }
      return text;
    };
    address_ = value("DBUS_SESSION_BUS_ADDRESS");
    const std::string pid = value("DBUS_SESSION_BUS_PID");
    bus_ = pid.empty() ? -1 : std::stoi(pid);
    Start(launcher_, {launcher, "--launch-immediately"},
          {{"DBUS_SESSION_BUS_ADDRESS", address_},
           {"HOME", home.string()},
           {"XDG_RUNTIME_DIR", runtime.string()}});
  }
  ~AccessibilityBus() {
    End(launcher_);
    // The bus daemon is dbus-launch's child, not the test's: it is asked to go, and goes.
    if (bus_ > 0) {
      ::kill(bus_, SIGTERM);
    }
  }
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;

  bool up() const { return !address_.empty() && launcher_.has_value(); }
  Variables Environment() const {
    return {{"DBUS_SESSION_BUS_ADDRESS", address_}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
  }
  // The names of the program's objects as a screen reader reads them, and the seconds the
  // reading took; nothing when it got no answer within `seconds`.
  std::optional<std::pair<std::vector<std::string>, double>> Names(int seconds = 30) const {
    const auto read = Output("DBUS_SESSION_BUS_ADDRESS='" + address_ + "' timeout " +
                             std::to_string(seconds) + " /usr/bin/python3 " ACCESSIBLE_NAMES_PATH);
    if (!read) {
      return std::nullopt;
    }
    std::vector<std::string> names;
    double took = 0;
    std::istringstream lines(*read);
    for (std::string line; std::getline(lines, line);) {
      const auto tab = line.find('\t');
      if (tab == std::string::npos) {
        continue;
      }
      if (line.substr(0, tab) == "took") {
        took = std::stod(line.substr(tab + 1));
      } else {
        names.push_back(line.substr(tab + 1));
      }
    }
    return std::make_pair(names, took);
  }

 private:
  std::string address_;
  pid_t bus_ = -1;
  std::optional<Process> launcher_;
};

// A FUSE mount whose file system never answers, as a network share that went away or a stick that
// hangs: the kernel's first request (to start the file system) is never read, so that every call
// made on a path beneath it waits, killably, until the mount goes.
class NeverAnsweringMount {
 public:
  explicit NeverAnsweringMount(fs::path where) : where_(std::move(where)) {
    fs::create_directories(where_);
    device_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device_ < 0) {
      return;
    }
    const std::string options =
        "fd=" + std::to_string(device_) + ",rootmode=40000,user_id=0,group_id=0";
    mounted_ =
        ::mount("orindel-test", where_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~NeverAnsweringMount() {
    // Closing the device ends every call that waits on the mount.
    if (device_ >= 0) {
      ::close(device_);
    }
    if (mounted_) {
      ::umount2(where_.c_str(), MNT_DETACH);
    }
  }
  NeverAnsweringMount(const NeverAnsweringMount&) = delete;
  NeverAnsweringMount& operator=(const NeverAnsweringMount&) = delete;

  bool mounted() const { return mounted_; }

 private:
  fs::path where_;
  int device_ = -1;
  bool mounted_ = false;
};

// The fsyncs the process's threads are held in, each as "thread syscall-line": a thread stopped
// by strace as it enters the call shows it in /proc.
std::vector<std::string> HeldSyncs(pid_t process) {
  std::vector<std::string> held;
  std::error_code error;
  for (const auto& task :
       fs::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
    std::ifstream in(task.path() / "syscall");
    std::string line;
    std::getline(in, line);
    if (line.starts_with("74 ")) {  // fsync on x86-64
      held.push_back(task.path().filename().string() + " " + line);
    }
  }
  return held;
}

// What each thread of the process is doing, one line each: its name, its state, the call it is in
// and where the kernel holds it; for a test that finds the process elsewhere than it expected.
std::string ThreadsOf(pid_t process) {
  std::string threads;
  std::error_code error;
  for (const auto& task :
       fs::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
    const auto line = [&](const char* file) {
      std::ifstream in(task.path() / file);
      std::string text;
      std::getline(in, text);
      return text;
    };
    threads += task.path().filename().string() + " " + line("stat") + " | " + line("syscall") +
               " | " + line("wchan") + "\n";
  }
  return threads;
}

// The process that runs `program`, once it has started: each test runs a copy of its own, so
// there is one. A tracer starts it as its child, but its first child is not always the one:
// strace starts and ends some children of its own first, to learn what the kernel lets it do.
pid_t RunningProgram(const fs::path& program) {
  pid_t found = -1;
  Eventually(
      [&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
          const std::string name = entry.path().filename().string();
          if (name.find_first_not_of("0123456789") == std::string::npos &&
              fs::equivalent(entry.path() / "exe", program, error)) {
            found = std::stoi(name);
            return true;
          }
        }
        return false;
      },
      60);
  return found;
}

// The client places of the commands: the frame at (12, 12) and the buttons inside it.
constexpr int kFrame = 12;
constexpr int kChooseFileX = kFrame + 12 + 56, kChooseFileY = kFrame + 12 + 12;
constexpr int kSplitX = kFrame + 12 + 56, kSplitY = kFrame + 136 + 32;
constexpr int kQuitX = kFrame + 428, kQuitY = kFrame + 240;

void DesktopTest::ChooseByName(const std::string& name) {
  ClickAt(kChooseFileX, kChooseFileY);
  ASSERT_FALSE(WindowNamed("ﾌｧｲﾙを開く").empty()) << "the chooser did not open";
  Run("type --delay 20 " + name);
  Run("key Return");
  // Keys go to the window with the focus, which the window manager gives back some time after
  // the chooser has gone.
  ASSERT_TRUE(Eventually([&] { return !WindowShown("ﾌｧｲﾙを開く") && IsActive(); }));
}

std::string Settings(const fs::path& last_source, const fs::path& save, int count) {
  return "[Section]\r\n分割ファィルパス=" + last_source.string() +
         "\r\n分割保存フォルダ=" + save.string() + "\r\n分割数= " + std::to_string(count) + "\r\n";
}

TEST_F(DesktopTest, OpensAsLaidOutAndQuitsSavingTheSettings) {
  StartWindow();
  // A half across and a third down by its outer size, the window manager's frame included.
  const Rect frame = Geometry(id_, true);
  ASSERT_GT(frame.height, 312) << "no frame around the window";
  EXPECT_EQ(frame.left, (15360 - frame.width * 15) / 2 / 15);
  EXPECT_EQ(frame.top, (11520 - frame.height * 15) / 3 / 15);
  const Rect client = Geometry(id_);
  EXPECT_EQ(client.width, 545);
  EXPECT_EQ(client.height, 312);

  // What the screen shows: the frame's shadow band and the quit button's edge.
  qputenv("DISPLAY", display_.c_str());
  qputenv("QT_QPA_PLATFORM", "xcb");
  int argc = 1;
  char name[] = "window_e2e_tests";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  const int frame_x = client.left + kFrame, frame_y = client.top + kFrame;
  // The window is mapped before it has painted: look until the frame's body outline is there.
  QImage screen;
  Eventually([&] {
    screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return screen.pixelColor(frame_x, frame_y + 150) == QColor(0, 0, 0) &&
           screen.pixelColor(frame_x + 428 + 38, frame_y + 240 + 24).value() < 200;
  });
  for (int ring = 1; ring <= 8; ++ring) {
    EXPECT_EQ(screen.pixelColor(frame_x + 516 + ring, frame_y + 150), Grey(100 + 15 * ring));
    EXPECT_EQ(screen.pixelColor(frame_x + 300, frame_y + 280 + ring), Grey(100 + 15 * ring));
  }
  surface::Surface quit(77, 25);
  controls::PaintBody(quit, controls::ButtonState::kNormal);
  const int quit_x = client.left + kQuitX, quit_y = client.top + kQuitY;
  // The corner pixel lies outside the button's shape: the frame's body shows through.
  EXPECT_EQ(screen.pixelColor(quit_x, quit_y), Grey(224));
  for (const auto& [px, py] : std::vector<std::pair<int, int>>{
           {1, 0}, {0, 1}, {1, 1}, {2, 5}, {76, 12}, {38, 24}, {38, 23}}) {
    EXPECT_EQ(screen.pixelColor(quit_x + px, quit_y + py), ToQColor(quit.GetPixel(px, py)))
        << px << "," << py;
  }

  // The quit button, pressed as a user presses it.
  ClickAt(kQuitX + 38, kQuitY + 12);
  ASSERT_EQ(EndedWith(window_, 10), 0) << "the window did not close";
  const std::string saved = Settings(dir_.path(), dir_.path(), 2);
  EXPECT_EQ(ReadFile(dir_ / "Orindel.ini"), saved);

  // The end of a desktop session, as a SIGTERM, closes the window as its close box does: the
  // settings are saved, and the program ends of its own accord.
  fs::remove(dir_ / "Orindel.ini");
  StartWindow();
  window_->RequestStop(SIGTERM);
  EXPECT_EQ(EndedWith(window_, 10), 0) << "SIGTERM did not close the window";
  EXPECT_EQ(ReadFile(dir_ / "Orindel.ini"), saved);

  // With the file chooser open as well: the chooser goes with the window.
  StartWindow();
  ClickAt(kChooseFileX, kChooseFileY);
  ASSERT_FALSE(WindowNamed("ﾌｧｲﾙを開く").empty()) << "the chooser did not open";
  window_->RequestStop(SIGTERM);
  EXPECT_EQ(EndedWith(window_, 10), 0) << "SIGTERM left the program running with its chooser open";
}

// A chooser cancelled over a still pointer: the very next click on the same button opens it
// again, as on Windows, where the window beneath a dialog that goes gets a mouse move.
TEST_F(DesktopTest, AClickRightAfterAChooserClosesCounts) {
  StartWindow();
  ClickAt(kChooseFileX, kChooseFileY);
  ASSERT_FALSE(WindowNamed("ﾌｧｲﾙを開く").empty()) << "the chooser did not open";
  // A person looks at the chooser before cancelling it: two clicks within the double-click
  // time would be one double-click.
  Run("sleep 0.5 key Escape");
  ASSERT_TRUE(Eventually([&] { return !WindowShown("ﾌｧｲﾙを開く") && PointerOverWindow(); }));
  Run("click 1");
  EXPECT_TRUE(Eventually([&] { return WindowShown("ﾌｧｲﾙを開く"); }, 5))
      << "the click after the chooser closed did nothing";
}

// A click starts the split; an Enter, the most natural key to press next, comes while it runs and
// must not end the program: the split command keeps the focus and ignores it.
TEST_F(DesktopTest, ASecondEnterDuringASplitDoesNotQuit) {
  const fs::path source = dir_ / "data" / "big.bin";
  const fs::path out = dir_ / "out";
  fs::create_directories(source.parent_path());
  fs::create_directories(out);
  {
    // Real bytes, so that the split takes a while: holes would copy at once.
    const std::string block = PatternBytes(std::size_t{1} << 20, 3);
    std::ofstream file(source, std::ios::binary);
    for (int i = 0; i < 768; ++i) {
      file.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  std::ofstream(dir_ / "Orindel.ini", std::ios::binary) << Settings(source.parent_path(), out, 4);
  StartWindow();

  ASSERT_NO_FATAL_FAILURE(ChooseByName("big.bin"));
  // A click on the split command starts the run and gives the command the focus. (Tab from the
  // file chooser would too, but the focus comes back to the chooser some time after the window
  // is active again, and a Tab before that goes elsewhere.)
  ClickAt(kSplitX, kSplitY);
  ASSERT_TRUE(Eventually([&] { return fs::exists(out / "big.bin[01].bun"); }));
  const bool during = !fs::exists(out / "big.bin.bat");
  Run("key Return");

  // The run ends with its message, and the window is still there.
  ASSERT_TRUE(Eventually([&] { return fs::exists(out / "big.bin.bat"); }, 60));
  EXPECT_TRUE(during) << "the split ended before the second Enter";
  EXPECT_FALSE(EndedWith(window_, 1).has_value()) << "the second Enter ended the program";
  EXPECT_EQ(ListFolder(out),
            (std::vector<std::string>{"big.bin.bat", "big.bin[01].bun", "big.bin[02].bun",
                                      "big.bin[03].bun", "big.bin[04].bun"}));
  // Where the chooser opened came from the window's settings, and it kept no history of its own.
  EXPECT_FALSE(fs::exists(dir_ / "config" / "QtProject.conf"));
}

// A double click on the program's icon while it runs, as a window manager sees it: the window,
// minimised meanwhile, comes back and is the active one, and the second start ends by itself
// without touching the settings.
TEST_F(DesktopTest, ASecondStartMakesTheRunningWindowTheActiveOne) {
  StartWindow();
  ASSERT_TRUE(Eventually([&] { return IsActive(); }, 10)) << "the new window was not made active";
  Run("windowminimize --sync " + id_);
  ASSERT_TRUE(Eventually([&] { return !IsActive(); }, 10)) << "the window stayed active";

  std::optional<Process> second;
  Start(second, {program_.string()}, Environment());
  EXPECT_EQ(EndedWith(second, 10), 0) << "the second start did not end";
  EXPECT_TRUE(Eventually([&] { return IsActive(); }, 10)) << "the running window did not come back";
  EXPECT_FALSE(fs::exists(dir_ / "Orindel.ini")) << "the second start wrote the settings";
}

// A file to split, of real bytes, in the test's data folder, and the save folder beside it, kept
// in the settings with the test's own folder as the last file's.
struct SplitFolders {
  fs::path data;
  fs::path out;
};

SplitFolders MakeSplitFolders(const fs::path& dir, const std::vector<std::string>& files) {
  const SplitFolders folders{dir / "data", dir / "out"};
  fs::create_directories(folders.data);
  fs::create_directories(folders.out);
  for (const std::string& file : files) {
    testing::WriteFile(folders.data / file, PatternBytes(3000, static_cast<int>(file.size())));
  }
  std::ofstream(dir / "Orindel.ini", std::ios::binary) << Settings(dir, folders.out, 2);
  return folders;
}

// The program started on a file, as a file manager's "Open With" starts it: the file is chosen,
// a click on the split command splits it into the save folder, and its folder is the one kept.
TEST_F(DesktopTest, StartedWithAFileSplitsItAtTheFirstClick) {
  const SplitFolders folders = MakeSplitFolders(dir_.path(), {"movie.avi"});
  ASSERT_NO_FATAL_FAILURE(StartWindow({(folders.data / "movie.avi").string()}));
  ASSERT_TRUE(Eventually([&] { return IsActive(); }, 10)) << "the new window was not made active";
  ClickAt(kSplitX, kSplitY);
  ASSERT_TRUE(Eventually([&] { return fs::exists(folders.out / "movie.avi.bat"); }, 60))
      << "the click split nothing";
  EXPECT_EQ(ListFolder(folders.out),
            (std::vector<std::string>{"movie.avi.bat", "movie.avi[01].bun", "movie.avi[02].bun"}));
  EXPECT_EQ(
      ReadFile(folders.out / "movie.avi[01].bun") + ReadFile(folders.out / "movie.avi[02].bun"),
      ReadFile(folders.data / "movie.avi"));
  window_->RequestStop(SIGTERM);
  ASSERT_EQ(EndedWith(window_, 10), 0) << "the window did not close";
  EXPECT_EQ(ReadFile(dir_ / "Orindel.ini"), Settings(folders.data, folders.out, 2));
}

// A second start on another file while the window runs with one, by a name from its own current
// folder: it ends at once, and the running window, minimised meanwhile, comes back with the other
// file chosen, which the next click splits.
TEST_F(DesktopTest, ASecondStartWithAFileHandsItToTheRunningWindow) {
  const SplitFolders folders = MakeSplitFolders(dir_.path(), {"first.bin", "second.bin"});
  ASSERT_NO_FATAL_FAILURE(StartWindow({(folders.data / "first.bin").string()}));
  ASSERT_TRUE(Eventually([&] { return IsActive(); }, 10)) << "the new window was not made active";
  const Rect placed = Geometry(id_);
  Run("windowminimize --sync " + id_);
  ASSERT_TRUE(Eventually([&] { return !IsActive(); }, 10)) << "the window stayed active";

  ProcessOptions options;
  options.variables = Environment();
  options.output = OutputTo::kInherited;
  options.error = OutputTo::kInherited;
  options.working_folder = folders.data;
  std::optional<Process> second;
  second.emplace(std::vector<std::string>{program_.string(), "second.bin"}, options);
  EXPECT_EQ(EndedWith(second, 10), 0) << "the second start did not end";
  // The window comes forward once it has taken the file, before its next event: the click. The
  // window manager shows it coming back from below the screen to where it was.
  ASSERT_TRUE(Eventually(
      [&] {
        const Rect now = Geometry(id_);
        return IsActive() && now.left == placed.left && now.top == placed.top;
      },
      10))
      << "the running window did not come back";
  EXPECT_EQ(WindowsNamed("Orindel"), std::vector<std::string>{id_}) << "a second window opened";
  ClickAt(kSplitX, kSplitY);
  ASSERT_TRUE(Eventually([&] { return fs::exists(folders.out / "second.bin.bat"); }, 60))
      << "the click did not split the handed file";
  EXPECT_EQ(
      ListFolder(folders.out),
      (std::vector<std::string>{"second.bin.bat", "second.bin[01].bun", "second.bin[02].bun"}));
}

// A folder given on the command line: the window starts as without it, with a message over it
// that says why, and once the message is dismissed a file chosen by hand splits.
TEST_F(DesktopTest, AFolderGivenIsRefusedOverAWindowThatWorks) {
  const SplitFolders folders = MakeSplitFolders(dir_.path(), {"a.bin"});
  std::ofstream(dir_ / "Orindel.ini", std::ios::binary) << Settings(folders.data, folders.out, 2);
  ASSERT_NO_FATAL_FAILURE(StartWindow({folders.data.string()}));
  // The message box has the window's title; the window is the one of the window's width.
  std::vector<std::string> shown;
  ASSERT_TRUE(Eventually([&] {
    shown = WindowsNamed("Orindel");
    return shown.size() == 2;
  })) << "no message over the window";
  const auto window = std::find_if(
      shown.begin(), shown.end(), [&](const std::string& id) { return Geometry(id).width == 545; });
  ASSERT_NE(window, shown.end());
  id_ = *window;
  const std::string box = shown[window == shown.begin() ? 1 : 0];
  EXPECT_GT(Geometry(box).width, 0);
  ASSERT_TRUE(Eventually([&] { return IsActiveWindow(box); }, 10)) << "the message is not active";
  Run("key Return");
  ASSERT_TRUE(Eventually([&] { return WindowsNamed("Orindel").size() == 1 && IsActive(); }))
      << "the message did not go";
  EXPECT_TRUE(ListFolder(folders.out).empty());

  ASSERT_NO_FATAL_FAILURE(ChooseByName("a.bin"));
  ClickAt(kSplitX, kSplitY);
  ASSERT_TRUE(Eventually([&] { return fs::exists(folders.out / "a.bin.bat"); }, 60))
      << "the window did not split a file chosen after the message";
}

// While the pieces go to the disk the window answers: with each fsync of the split held for ten
// seconds, as a slow stick holds it, the busy label says so, a screen reader's question is
// answered, the window repaints what another window covered, and the quit command hides it at
// once. The process ends when the sync it waits for returns, leaving the whole pieces and no
// script. Each step is made within one held sync, from its start.
TEST_F(DesktopTest, TheWindowAnswersWhileThePiecesGoToTheDisk) {
  AccessibilityBus bus(dir_.path(), dir_ / "runtime");
  if (!OnPath("strace") || !bus.up()) {
    GTEST_SKIP() << "needs strace, dbus-launch, at-spi2-core and python3-pyatspi";
  }
  const fs::path source = dir_ / "data" / "a.bin";
  const fs::path out = dir_ / "out";
  fs::create_directories(source.parent_path());
  fs::create_directories(out);
  const std::string bytes = PatternBytes(4 << 20, 5);
  testing::WriteFile(source, bytes);
  std::ofstream(dir_ / "Orindel.ini", std::ios::binary) << Settings(source.parent_path(), out, 4);
  Variables environment = Environment();
  environment.merge(bus.Environment());
  Start(window_,
        {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
         "inject=fsync:delay_enter=10000000", program_.string()},
        environment);
  const pid_t program = RunningProgram(program_);
  ASSERT_GT(program, 0);
  id_ = WindowNamed("Orindel");
  ASSERT_FALSE(id_.empty()) << "no window";

  // The file typed into the chooser, and the split started.
  ASSERT_NO_FATAL_FAILURE(ChooseByName("a.bin"));
  ClickAt(kSplitX, kSplitY);

  // The start of a sync that is held, and that it is the same one still.
  std::string held;
  const auto next_sync = [&] {
    const std::string before = held;
    const bool started = Eventually(
        [&] {
          for (const std::string& sync : HeldSyncs(program)) {
            if (sync != before) {
              held = sync;
              return true;
            }
          }
          return false;
        },
        60);
    if (!started) {
      std::printf("no new sync; the program's threads:\n%s", ThreadsOf(program).c_str());
    }
    return started;
  };
  const auto still_held = [&] {
    const std::vector<std::string> now = HeldSyncs(program);
    return std::find(now.begin(), now.end(), held) != now.end();
  };

  // Once every piece is written, a screen reader asks, and hears what the window waits for.
  ASSERT_TRUE(Eventually(
      [&] {
        for (int i = 1; i <= 4; ++i) {
          std::error_code error;
          if (fs::file_size(out / ("a.bin[0" + std::to_string(i) + "].bun"), error) != 1 << 20) {
            return false;
          }
        }
        return true;
      },
      120))
      << "the pieces were not written";
  ASSERT_TRUE(next_sync()) << "no sync was held";
  const auto names = bus.Names();
  ASSERT_TRUE(names.has_value()) << "the window did not answer the screen reader";
  EXPECT_TRUE(still_held()) << "the answer came only once the sync had returned";
  EXPECT_NE(std::find(names->first.begin(), names->first.end(), "ディスク保存中…"),
            names->first.end());
  std::printf("the screen reader's reading took %.3f s\n", names->second);

  // Another window covers the window's commands, and goes once the next sync is held; the
  // window paints them again. Only what is to happen during the sync waits for it, so that a
  // loaded machine leaves it all the sync's time.
  qputenv("DISPLAY", display_.c_str());
  qputenv("QT_QPA_PLATFORM", "xcb");
  int argc = 1;
  char name[] = "window_e2e_tests";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  const Rect client = Geometry(id_);
  const int quit_x = client.left + kQuitX, quit_y = client.top + kQuitY;
  const auto quit_shown = [&] {
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return screen.pixelColor(quit_x + 38, quit_y + 24).value() < 200 &&
           screen.pixelColor(quit_x + 38, quit_y + 12) != QColor(255, 0, 255);
  };
  ASSERT_TRUE(quit_shown());
  {
    class Cover : public QRasterWindow {
      void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::magenta);
      }
    } cover;
    cover.setFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    cover.setGeometry(client.left, client.top, client.width, client.height);
    cover.show();
    ASSERT_TRUE(Eventually(
        [&] {
          QCoreApplication::processEvents();
          const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
          return screen.pixelColor(quit_x + 38, quit_y + 12) == QColor(255, 0, 255);
        },
        60));
    ASSERT_TRUE(next_sync());
  }
  QCoreApplication::processEvents();
  const auto uncovered = std::chrono::steady_clock::now();
  EXPECT_TRUE(Eventually(quit_shown, 30)) << "the window did not paint what was covered";
  std::printf("painted again %.3f s after the cover went\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - uncovered).count());
  EXPECT_TRUE(still_held()) << "the window painted only once the sync had returned";

  // The quit command hides the window at once; the process waits for the sync to return. The
  // pointer is over the command before the sync starts, and the click alone waits for it.
  Run("mousemove " + std::to_string(quit_x + 38 - 8) + " " + std::to_string(quit_y + 12) +
      " sleep 0.2 mousemove " + std::to_string(quit_x + 38) + " " + std::to_string(quit_y + 12) +
      " sleep 0.2");
  ASSERT_TRUE(next_sync());
  const auto clicked = std::chrono::steady_clock::now();
  Run("click 1");
  EXPECT_TRUE(Eventually([&] { return !WindowShown("Orindel"); }, 30)) << "the window stayed";
  std::printf("hidden %.3f s after the click\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count());
  EXPECT_TRUE(still_held()) << "the window went only once the sync had returned";
  ASSERT_EQ(EndedWith(window_, 90), 0) << "the program did not end";
  EXPECT_EQ(ListFolder(out), (std::vector<std::string>{"a.bin[01].bun", "a.bin[02].bun",
                                                       "a.bin[03].bun", "a.bin[04].bun"}));
  std::string joined;
  for (int i = 1; i <= 4; ++i) {
    joined += ReadFile(out / ("a.bin[0" + std::to_string(i) + "].bun"));
  }
  EXPECT_EQ(joined, bytes);
  EXPECT_EQ(ReadFile(dir_ / "Orindel.ini"), Settings(source.parent_path(), out, 4));
}

// A save folder kept in the settings on a mount that never answers: the window starts all the
// same, with the folder it falls back to, and quits.
TEST_F(DesktopTest, ASaveFolderOnAMountThatNeverAnswersStopsNeitherStartNorQuit) {
  NeverAnsweringMount mount(dir_ / "hung");
  if (!mount.mounted()) {
    GTEST_SKIP() << "cannot mount a FUSE file system here";
  }
  std::ofstream(dir_ / "Orindel.ini", std::ios::binary)
      << Settings(dir_.path(), dir_ / "hung" / "pieces", 3);
  Start(window_, {program_.string()}, Environment());
  ASSERT_TRUE(Eventually([&] { return WindowShown("Orindel"); }, 30)) << "the window did not start";
  id_ = WindowNamed("Orindel");
  ClickAt(kQuitX + 38, kQuitY + 12);
  EXPECT_EQ(EndedWith(window_, 30), 0) << "the window did not quit";
  EXPECT_EQ(ReadFile(dir_ / "Orindel.ini"), Settings(dir_.path(), dir_.path(), 3));
}

}  // namespace
}  // namespace orindel
