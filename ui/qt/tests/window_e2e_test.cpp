// The real program in a real X server: started, looked at, and closed with its quit button.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "surface.h"
#include "test_support.h"
#include "xp_button_painter.h"

extern char** environ;

namespace orindel {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program with extra environment variables.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    env.emplace_back(*e);
  }
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> args, envp;
  for (const auto& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : env)
    envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int result = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data());
  return result == 0 ? pid : -1;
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

// Waits for a process to end, up to `seconds`; its exit status, or nothing when it did not end.
std::optional<int> WaitFor(pid_t pid, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

QColor Grey(int value) {
  return QColor(value, value, value);
}

QColor ToQColor(surface::Colour c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

TEST(WindowEndToEndTest, OpensAsLaidOutAndQuitsSavingTheSettings) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) {
    GTEST_SKIP() << "needs Xvfb and xdotool";
  }
  TempDir dir;
  // Settings live beside the program file, so the program runs from a folder of the test's own.
  const fs::path program = dir / "orindel";
  fs::copy_file(ORINDEL_PATH, program);
  fs::create_directory(dir / "runtime");
  fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);

  // The X server picks a free display and tells its number.
  int display_pipe[2];
  ASSERT_EQ(::pipe(display_pipe), 0);
  const pid_t server = Start({"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0",
                              "1024x768x24", "-nolisten", "tcp"},
                             {});
  ASSERT_GT(server, 0);
  ::close(display_pipe[1]);
  std::string number;
  char c = 0;
  while (::read(display_pipe[0], &c, 1) == 1 && c != '\n') {
    number += c;
  }
  ::close(display_pipe[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = ":" + number;
  struct Stop {
    pid_t pid;
    ~Stop() {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  } stop_server{server};

  const std::vector<std::string> env = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                        "XDG_RUNTIME_DIR=" + (dir / "runtime").string()};
  const pid_t window = Start({program.string()}, env);
  ASSERT_GT(window, 0);
  const std::string x = "DISPLAY=" + display + " xdotool ";
  auto id = Output(x + "search --sync --onlyvisible --name '^Orindel$' | head -n 1");
  ASSERT_TRUE(id && !id->empty()) << "no window";
  id->erase(id->find_last_not_of("\n") + 1);
  const auto geometry = Output(x + "getwindowgeometry " + *id);
  ASSERT_TRUE(geometry);
  int left = 0, top = 0;
  ASSERT_EQ(
      std::sscanf(geometry->c_str() + geometry->find("Position:"), "Position: %d,%d", &left, &top),
      2);
  // A half across and a third down: (1024 - 545) / 2 and (768 - 312) / 3, in whole twips.
  EXPECT_EQ(left, 239);
  EXPECT_EQ(top, 152);

  // What the screen shows: the frame's shadow band and the quit button's edge.
  qputenv("DISPLAY", display.c_str());
  qputenv("QT_QPA_PLATFORM", "xcb");
  int argc = 1;
  char name[] = "window_e2e_tests";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  const int frame_x = left + 12, frame_y = top + 12;
  // The window is mapped before it has painted: look until the frame's body outline is there.
  QImage screen;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (screen.pixelColor(frame_x, frame_y + 150) == QColor(0, 0, 0) &&
        screen.pixelColor(frame_x + 428 + 38, frame_y + 240 + 24).value() < 200) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < until);
  for (int ring = 1; ring <= 8; ++ring) {
    EXPECT_EQ(screen.pixelColor(frame_x + 516 + ring, frame_y + 150), Grey(100 + 15 * ring));
    EXPECT_EQ(screen.pixelColor(frame_x + 300, frame_y + 280 + ring), Grey(100 + 15 * ring));
  }
  surface::Surface quit(77, 25);
  controls::PaintBody(quit, controls::ButtonState::kNormal);
  const int quit_x = frame_x + 428, quit_y = frame_y + 240;
  // The corner pixel lies outside the button's shape: the frame's body shows through.
  EXPECT_EQ(screen.pixelColor(quit_x, quit_y), Grey(224));
  for (const auto& [px, py] : std::vector<std::pair<int, int>>{
           {1, 0}, {0, 1}, {1, 1}, {2, 5}, {76, 12}, {38, 24}, {38, 23}}) {
    EXPECT_EQ(screen.pixelColor(quit_x + px, quit_y + py), ToQColor(quit.GetPixel(px, py)))
        << px << "," << py;
  }

  // The quit button, pressed as a user presses it, in the window that has the input focus (with
  // no window manager nothing gives it the focus by itself).
  // A machine under load may take the focus after the press, so the press is made again until
  // the window goes (a second press on a closing window does nothing).
  std::optional<int> status;
  for (int attempt = 0; attempt < 4 && !status; ++attempt) {
    Output(x + "windowfocus " + *id + " sleep 0.2 mousemove " + std::to_string(quit_x + 30) + " " +
           std::to_string(quit_y + 10) + " sleep 0.2 mousemove " + std::to_string(quit_x + 38) +
           " " + std::to_string(quit_y + 12) + " sleep 0.2 click 1");
    status = WaitFor(window, 5);
  }

  if (!status) {
    ::kill(window, SIGKILL);
    ::waitpid(window, nullptr, 0);
  }
  ASSERT_EQ(status, 0) << "the window did not close";
  const std::string saved = "[Section]\r\n分割ファィルパス=" + dir.path().string() +
                            "\r\n分割保存フォルダ=" + dir.path().string() + "\r\n分割数= 2\r\n";
  EXPECT_EQ(ReadFile(dir / "Orindel.ini"), saved);

  // The end of a desktop session, as a SIGTERM, closes the window as its close box does: the
  // settings are saved, and the program ends of its own accord.
  fs::remove(dir / "Orindel.ini");
  const pid_t again = Start({program.string()}, env);
  ASSERT_GT(again, 0);
  ASSERT_TRUE(Output(x + "search --sync --onlyvisible --name '^Orindel$'")) << "no window";
  ::kill(again, SIGTERM);
  const std::optional<int> ended = WaitFor(again, 10);
  if (!ended) {
    ::kill(again, SIGKILL);
    ::waitpid(again, nullptr, 0);
  }
  EXPECT_EQ(ended, 0) << "SIGTERM did not close the window";
  EXPECT_EQ(ReadFile(dir / "Orindel.ini"), saved);
}

// A double click on the program's icon while it runs, as a window manager sees it: the window,
// minimised meanwhile, comes back and is the active one, and the second start ends by itself.
TEST(WindowEndToEndTest, ASecondStartMakesTheRunningWindowTheActiveOne) {
  if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("openbox")) {
    GTEST_SKIP() << "needs Xvfb, xdotool and openbox";
  }
  TempDir dir;
  const fs::path program = dir / "orindel";
  fs::copy_file(ORINDEL_PATH, program);
  fs::create_directory(dir / "runtime");
  fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  struct Ends {
    pid_t pid;
    ~Ends() {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  };

  int display_pipe[2];
  ASSERT_EQ(::pipe(display_pipe), 0);
  const Ends server{Start({"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0",
                           "1024x768x24", "-nolisten", "tcp"},
                          {})};
  ASSERT_GT(server.pid, 0);
  ::close(display_pipe[1]);
  std::string number;
  char c = 0;
  while (::read(display_pipe[0], &c, 1) == 1 && c != '\n') {
    number += c;
  }
  ::close(display_pipe[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = ":" + number;

  // The window manager keeps whatever it writes in the test's folder, and says when it is up.
  const fs::path ready = dir / "window-manager-ready";
  const Ends window_manager{
      Start({"openbox", "--sm-disable", "--startup", "touch " + ready.string()},
            {"DISPLAY=" + display, "HOME=" + dir.path().string(),
             "XDG_CONFIG_HOME=" + (dir / "config").string(),
             "XDG_CACHE_HOME=" + (dir / "cache").string()})};
  ASSERT_GT(window_manager.pid, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(ready) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(fs::exists(ready)) << "openbox did not start";

  const std::vector<std::string> env = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                        "XDG_RUNTIME_DIR=" + (dir / "runtime").string()};
  const Ends first{Start({program.string()}, env)};
  ASSERT_GT(first.pid, 0);
  const std::string x = "DISPLAY=" + display + " xdotool ";
  auto id = Output(x + "search --sync --onlyvisible --name '^Orindel$' | head -n 1");
  ASSERT_TRUE(id && !id->empty()) << "no window";
  id->erase(id->find_last_not_of("\n") + 1);
  // The active window as the window manager tells it, looked at until it is `wanted`.
  auto becomes_active = [&](bool wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      const auto active = Output(x + "getactivewindow 2>/dev/null");
      if ((active && active->substr(0, active->find('\n')) == *id) == wanted) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  };
  ASSERT_TRUE(becomes_active(true)) << "the new window was not made active";
  Output(x + "windowminimize --sync " + *id);
  ASSERT_TRUE(becomes_active(false)) << "the window stayed active when minimised";

  const pid_t second = Start({program.string()}, env);
  ASSERT_GT(second, 0);
  const std::optional<int> second_status = WaitFor(second, 10);
  if (!second_status) {
    ::kill(second, SIGKILL);
    ::waitpid(second, nullptr, 0);
  }
  EXPECT_EQ(second_status, 0) << "the second start did not end";
  EXPECT_TRUE(becomes_active(true)) << "the running window was not brought back";
  EXPECT_FALSE(fs::exists(dir / "Orindel.ini")) << "the second start wrote the settings";
}

}  // namespace
}  // namespace orindel
