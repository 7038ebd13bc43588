// Orindel.exe itself under Wine on a desktop with a window manager, as a user has it: started,
// looked at, used with the pointer and the keys through the system's own dialogs, and closed.
// The expected pixels and places are those the Linux window shows.
#include <gtest/gtest.h>
#include <windows.h>
//
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "controls/xp_button/xp_button_painter.h"
#include "test_support/process_runner.h"
#include "test_support/test_support.h"
#include "toolkit/surface/surface.h"
#include "toolkit/win32/com_scope.h"
#include "toolkit/win32/tests/screen_reader_client.h"
#include "toolkit/win32/tests/test_desktop.h"
#include "toolkit/win32/wide_text.h"

namespace orindel {
namespace {

namespace fs = std::filesystem;
using orindel::testing::ListFolder;
using orindel::testing::PatternBytes;
using orindel::testing::ReadFile;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;
using win32::testing::Click;
using win32::testing::Eventually;
using win32::testing::MovePointer;
using win32::testing::PressKey;
using win32::testing::ScreenPixel;
using win32::testing::TypeText;

constexpr std::uint32_t Grey(int value) {
  return static_cast<std::uint32_t>(value * 0x010101);
}

// The client places of the commands: the frame at (12, 12) and the buttons inside it.
constexpr int kFrame = 12;
constexpr int kChooseFileX = kFrame + 12 + 56, kChooseFileY = kFrame + 12 + 12;
constexpr int kChooseFolderX = kFrame + 12 + 56, kChooseFolderY = kFrame + 48 + 12;
constexpr int kCountUpX = kFrame + 60 + 10, kCountUpY = kFrame + 84 + 4;
constexpr int kSplitX = kFrame + 12 + 56, kSplitY = kFrame + 136 + 32;
constexpr int kQuitX = kFrame + 428, kQuitY = kFrame + 240;

// The top-level windows of a process of a class, visible ones only.
std::vector<HWND> WindowsOf(DWORD process, const wchar_t* window_class) {
  struct Search {
    DWORD process;
    const wchar_t* window_class;
    std::vector<HWND> found;
  } search{process, window_class, {}};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = {};
        ::GetClassNameW(window, name, 64);
        if (owner == s->process && ::IsWindowVisible(window) &&
            std::wstring_view(name) == s->window_class) {
          s->found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string TextOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return win32::Utf8FromWide(text);
}

// The texts of a window's STATIC children, in any depth.
std::vector<std::string> LabelTexts(HWND window) {
  std::vector<std::string> texts;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        wchar_t name[16] = {};
        ::GetClassNameW(child, name, 16);
        if (std::wstring_view(name) == L"Static") {
          reinterpret_cast<std::vector<std::string>*>(data)->push_back(TextOf(child));
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// How deep the item selected in a folder browser's tree lies: 0 while nothing is selected. The
// browser selects the initial folder some time after it shows; an Enter before that would take
// whatever the tree started on. Item handles are plain values, so this works from another process.
int SelectedFolderDepth(HWND browser) {
  HWND tree = nullptr;
  ::EnumChildWindows(
      browser,
      [](HWND child, LPARAM data) -> BOOL {
        wchar_t name[32] = {};
        ::GetClassNameW(child, name, 32);
        if (std::wstring_view(name) == L"SysTreeView32") {
          *reinterpret_cast<HWND*>(data) = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tree));
  if (tree == nullptr) {
    return 0;
  }
  LRESULT item = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
  int depth = 0;
  while (item != 0) {
    ++depth;
    item = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, item);
  }
  return depth;
}

bool HasLabel(HWND window, const std::string& text) {
  for (const std::string& t : LabelTexts(window)) {
    if (t == text) {
      return true;
    }
  }
  return false;
}

std::wstring Wide(const fs::path& path) {
  return path.wstring();
}

// A copy of the program in a folder of the test's, since it keeps its settings beside itself.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ORINDEL_REQUIRE_DESKTOP();
    fs::copy_file(PathFromUtf8(ORINDEL_PATH), program_);
  }

  // Starts the program in the test's folder with `arguments`, the test's environment with
  // `variables` added; its process, which ends with the test at the latest.
  testing::Process& Start(const std::vector<std::string>& arguments = {},
                          const std::map<std::string, std::string>& variables = {}) {
    std::vector<std::string> argv = {Utf8FromPath(program_)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testing::ProcessOptions options;
    options.working_folder = dir_.path();
    options.variables = variables;
    options.output = testing::OutputTo::kNullDevice;
    options.error = testing::OutputTo::kNullDevice;
    started_.push_back(std::make_unique<testing::Process>(argv, options));
    return *started_.back();
  }

  // The first visible main window of the process, waited for; null when none comes.
  static HWND MainWindowOf(const testing::Process& process) {
    HWND window = nullptr;
    Eventually(
        [&] {
          const auto found = WindowsOf(static_cast<DWORD>(process.Id()), L"Orindel.MainWindow");
          window = found.empty() ? nullptr : found.front();
          return window != nullptr;
        },
        20000);
    return window;
  }

  // Starts the program and waits for its window.
  void StartWindow(const std::vector<std::string>& arguments = {},
                   const std::map<std::string, std::string>& variables = {}) {
    window_process_ = &Start(arguments, variables);
    process_ = static_cast<DWORD>(window_process_->Id());
    window_ = MainWindowOf(*window_process_);
    ASSERT_NE(window_, nullptr) << "no window";
    ASSERT_EQ(TextOf(window_), "Orindel");
  }

  // The exit code of a process, once it has ended within `milliseconds`.
  static std::optional<DWORD> Ended(testing::Process& process, int milliseconds) {
    const auto result = process.WaitFor(std::chrono::milliseconds(milliseconds));
    if (!result) {
      return std::nullopt;
    }
    return static_cast<DWORD>(result->exit_status);
  }

  // The exit code of the window's process, once it has ended within `milliseconds`.
  std::optional<DWORD> Ended(int milliseconds) { return Ended(*window_process_, milliseconds); }

  // A dialog of the program's, waited for; null when none comes.
  HWND Dialog() {
    HWND dialog = nullptr;
    Eventually(
        [&] {
          const auto found = WindowsOf(process_, L"#32770");
          dialog = found.empty() ? nullptr : found.front();
          return dialog != nullptr;
        },
        20000);
    return dialog;
  }

  bool NoDialog() {
    return Eventually([&] { return WindowsOf(process_, L"#32770").empty(); }, 20000);
  }

  // A click on the window's client pixel, as a user makes it: the pointer comes over the place
  // first, then presses and lets go.
  void ClickAt(int x, int y) {
    POINT at{x, y};
    ::ClientToScreen(window_, &at);
    MovePointer(at.x - 8, at.y);
    MovePointer(at.x, at.y);
    Click(at.x, at.y);
  }

  // The settings as the system's own profile functions read them.
  std::string Setting(const wchar_t* key) const {
    wchar_t value[1024] = {};
    ::GetPrivateProfileStringW(L"Section", key, L"(none)", value, 1024,
                               Wide(dir_ / "Orindel.ini").c_str());
    return win32::Utf8FromWide(value);
  }

  void WriteSettings(const fs::path& last_source, const fs::path& save, int count) const {
    const std::wstring file = Wide(dir_ / "Orindel.ini");
    ::WritePrivateProfileStringW(L"Section", L"分割ファィルパス", Wide(last_source).c_str(),
                                 file.c_str());
    ::WritePrivateProfileStringW(L"Section", L"分割保存フォルダ", Wide(save).c_str(), file.c_str());
    ::WritePrivateProfileStringW(L"Section", L"分割数", std::to_wstring(count).c_str(),
                                 file.c_str());
  }

  TempDir dir_;
  const fs::path program_ = dir_ / "Orindel.exe";
  std::vector<std::unique_ptr<testing::Process>> started_;
  testing::Process* window_process_ = nullptr;  // the process of the window
  DWORD process_ = 0;                           // and its id
  HWND window_ = nullptr;
};

TEST_F(WindowTest, OpensAsLaidOutAndQuitsSavingTheSettings) {
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  // A half across and a third down by its outer size, in twips.
  RECT outer{}, client{};
  ::GetWindowRect(window_, &outer);
  ::GetClientRect(window_, &client);
  EXPECT_EQ(client.right, 545);
  EXPECT_EQ(client.bottom, 312);
  const int screen_width = ::GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = ::GetSystemMetrics(SM_CYSCREEN);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  ASSERT_GT(height, 312) << "no title bar";
  // The rule is one of twips: the difference in whole twips, divided, and back to the nearest
  // pixel.
  EXPECT_EQ(outer.left, std::lround((screen_width * 15 - width * 15) / 2 / 15.0));
  EXPECT_EQ(outer.top, std::lround((screen_height * 15 - height * 15) / 3 / 15.0));

  // What the screen shows: the frame's shadow band and the quit button's edge. The window is
  // shown before it has painted: look until the frame's body outline is there.
  POINT origin{0, 0};
  ::ClientToScreen(window_, &origin);
  const int frame_x = origin.x + kFrame, frame_y = origin.y + kFrame;
  EXPECT_TRUE(Eventually(
      [&] {
        return ScreenPixel(frame_x + 517, frame_y + 150) == Grey(115) &&
               ScreenPixel(origin.x + kQuitX + 38, origin.y + kQuitY + 24) != 0;
      },
      5000));
  for (int ring = 1; ring <= 8; ++ring) {
    EXPECT_EQ(ScreenPixel(frame_x + 516 + ring, frame_y + 150), Grey(100 + 15 * ring)) << ring;
    EXPECT_EQ(ScreenPixel(frame_x + 300, frame_y + 280 + ring), Grey(100 + 15 * ring)) << ring;
  }
  surface::Surface quit(77, 25);
  controls::PaintBody(quit, controls::ButtonState::kNormal);
  const int quit_x = origin.x + kQuitX, quit_y = origin.y + kQuitY;
  // The corner pixel lies outside the button's shape: the frame's body shows through.
  EXPECT_EQ(ScreenPixel(quit_x, quit_y), Grey(224));
  for (const auto& [px, py] : std::vector<std::pair<int, int>>{
           {1, 0}, {0, 1}, {1, 1}, {2, 5}, {76, 12}, {38, 24}, {38, 23}}) {
    EXPECT_EQ(ScreenPixel(quit_x + px, quit_y + py), quit.GetPixel(px, py)) << px << "," << py;
  }

  // The quit button, pressed as a user presses it.
  ClickAt(kQuitX + 38, kQuitY + 12);
  EXPECT_EQ(Ended(10000), 0u) << "the window did not close";
  EXPECT_EQ(Setting(L"分割ファィルパス"), Utf8FromPath(dir_.path()));
  EXPECT_EQ(Setting(L"分割保存フォルダ"), Utf8FromPath(dir_.path()));
  EXPECT_EQ(Setting(L"分割数"), "2");
}

// Closing the window from outside (the session's end, a task manager) saves the settings as the
// quit button does, and the program ends of its own accord, its file chooser open or not.
TEST_F(WindowTest, AWindowClosedFromOutsideSavesTheSettingsAndEnds) {
  for (const bool chooser_open : {false, true}) {
    fs::remove(dir_ / "Orindel.ini");
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    if (chooser_open) {
      ClickAt(kChooseFileX, kChooseFileY);
      ASSERT_NE(Dialog(), nullptr) << "the open-file dialog did not open";
    }
    ::PostMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(Ended(10000), 0u) << (chooser_open ? "with the chooser open" : "");
    EXPECT_EQ(Setting(L"分割保存フォルダ"), Utf8FromPath(dir_.path())) << chooser_open;
    EXPECT_EQ(Setting(L"分割数"), "2") << chooser_open;
  }
}

// The typical request: the save folder from the folder browser, one more piece on the count bar,
// a file from the open-file dialog, the split from the keyboard with its closing message, and
// the quit.
TEST_F(WindowTest, SplitsAFileChosenThroughTheSystemsDialogs) {
  const fs::path data = dir_ / "data";
  const fs::path out = dir_ / "out";
  fs::create_directories(data);
  fs::create_directories(out);
  const std::string bytes = PatternBytes(300001, 7);
  WriteFile(data / "big.bin", bytes);
  WriteSettings(data, out, 4);
  ASSERT_NO_FATAL_FAILURE(StartWindow());

  // The save folder is selected to begin with, some levels down the tree: Enter takes it. Wine's
  // browser now and then drops the selection it is given while it still fills its tree; it is
  // then closed and opened again, as a person would.
  bool selected = false;
  for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
    ClickAt(kChooseFolderX, kChooseFolderY);
    HWND browser = Dialog();
    ASSERT_NE(browser, nullptr) << "the folder browser did not open";
    selected = Eventually([&] { return SelectedFolderDepth(browser) >= 3; });
    if (!selected) {
      PressKey(VK_ESCAPE);
      ASSERT_TRUE(NoDialog());
    }
  }
  ASSERT_TRUE(selected) << "the folder browser never selected the save folder";
  PressKey(VK_RETURN);
  ASSERT_TRUE(NoDialog());
  EXPECT_TRUE(Eventually([&] { return HasLabel(window_, Utf8FromPath(out)); }))
      << "the save folder is not shown";

  ClickAt(kCountUpX, kCountUpY);
  EXPECT_TRUE(Eventually([&] { return HasLabel(window_, "5"); })) << "the count did not rise";

  ClickAt(kChooseFileX, kChooseFileY);
  HWND open = Dialog();
  ASSERT_NE(open, nullptr) << "the open-file dialog did not open";
  EXPECT_EQ(TextOf(open), "ﾌｧｲﾙを開く");
  // The dialog starts in the folder of the last file, with the focus on the name.
  TypeText(L"big.bin");
  PressKey(VK_RETURN);
  ASSERT_TRUE(NoDialog());
  EXPECT_TRUE(Eventually([&] { return HasLabel(window_, Utf8FromPath(data / "big.bin")); }))
      << "the file chosen is not shown";

  // The focus is back on the file chooser once the window is active again; Tab reaches the split
  // command, and Enter presses it.
  ASSERT_TRUE(Eventually([&] { return ::GetForegroundWindow() == window_; }));
  PressKey(VK_TAB);
  PressKey(VK_RETURN);
  HWND done = Dialog();
  ASSERT_NE(done, nullptr) << "no message closed the split";
  PressKey(VK_RETURN);
  ASSERT_TRUE(NoDialog());
  EXPECT_EQ(ListFolder(out),
            (std::vector<std::string>{"big.bin.bat", "big.bin[01].bun", "big.bin[02].bun",
                                      "big.bin[03].bun", "big.bin[04].bun", "big.bin[05].bun"}));
  std::string joined;
  for (int i = 1; i <= 5; ++i) {
    joined += ReadFile(out / ("big.bin[0" + std::to_string(i) + "].bun"));
  }
  EXPECT_TRUE(joined == bytes) << "the pieces do not make the file";

  ClickAt(kQuitX + 38, kQuitY + 12);
  EXPECT_EQ(Ended(10000), 0u) << "the window did not close";
  EXPECT_EQ(Setting(L"分割ファィルパス"), Utf8FromPath(data));
  EXPECT_EQ(Setting(L"分割保存フォルダ"), Utf8FromPath(out));
  EXPECT_EQ(Setting(L"分割数"), "5");
}

// A window of the test's own over part of the screen, all magenta, for as long as it lives: what
// another program's window does to the one beneath.
class Cover {
 public:
  explicit Cover(const RECT& where) {
    WNDCLASSW type{};
    type.lpfnWndProc = ::DefWindowProcW;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.hbrBackground = ::CreateSolidBrush(kMagenta);
    type.lpszClassName = L"Orindel.Test.Cover";
    ::RegisterClassW(&type);
    window_ =
        ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, type.lpszClassName,
                          L"", WS_POPUP, where.left, where.top, where.right - where.left,
                          where.bottom - where.top, nullptr, nullptr, type.hInstance, nullptr);
    ::ShowWindow(window_, SW_SHOWNOACTIVATE);
    ::UpdateWindow(window_);
  }
  ~Cover() { ::DestroyWindow(window_); }
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;

  static constexpr std::uint32_t kMagenta = 0xFF00FF;

 private:
  HWND window_ = nullptr;
};

// Lets the test's own windows take their messages while `done` is waited for.
bool EventuallyPumping(const std::function<bool()>& done, int milliseconds) {
  return Eventually(
      [&] {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
          ::DispatchMessageW(&message);
        }
        return done();
      },
      milliseconds);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// While the pieces go to the disk the window answers: with each piece's sync held for as long as
// the test keeps a file (the test build's hook in Orindel.exe, as strace holds it on Linux), the
// busy label says so, a message and a screen reader's question sent to the window are answered,
// the window paints again what another window covered, and the quit command hides it at once.
// The process ends once the sync returns, leaving the whole pieces and no script.
TEST_F(WindowTest, TheWindowAnswersWhileThePiecesGoToTheDisk) {
  const fs::path data = dir_ / "data";
  const fs::path out = dir_ / "out";
  const fs::path hold = dir_ / "hold-syncs";
  fs::create_directories(data);
  fs::create_directories(out);
  const std::string bytes = PatternBytes(1 << 20, 5);
  WriteFile(data / "a.bin", bytes);
  WriteSettings(data, out, 4);
  std::ofstream(hold).put('h');
  ASSERT_NO_FATAL_FAILURE(StartWindow({}, {{"ORINDEL_TEST_HOLD_SYNCS", Utf8FromPath(hold)}}));

  ClickAt(kChooseFileX, kChooseFileY);
  ASSERT_NE(Dialog(), nullptr) << "the open-file dialog did not open";
  TypeText(L"a.bin");
  PressKey(VK_RETURN);
  ASSERT_TRUE(NoDialog());
  ASSERT_TRUE(Eventually([&] { return HasLabel(window_, Utf8FromPath(data / "a.bin")); }));
  ASSERT_TRUE(Eventually([&] { return ::GetForegroundWindow() == window_; }));
  ClickAt(kSplitX, kSplitY);

  // Every piece written, and the first sync held: the busy label says what the window waits for.
  // GetWindowText reads another process's label without asking its thread.
  ASSERT_TRUE(Eventually([&] { return HasLabel(window_, "ディスク保存中…"); }, 60000))
      << "the pieces did not go to the disk";

  // A message sent to the window is answered: the limit is generous, and the sync stays held
  // whatever it takes, so that only a window's thread that waits on the disk fails here.
  auto asked = std::chrono::steady_clock::now();
  wchar_t title[64] = {};
  DWORD_PTR copied = 0;
  // A window that did not answer would not answer the screen reader either, which waits on it
  // without a limit.
  ASSERT_NE(::SendMessageTimeoutW(window_, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(title),
                                  SMTO_ABORTIFHUNG, 20000, &copied),
            0)
      << "the window did not answer a message";
  EXPECT_EQ(std::wstring_view(title), L"Orindel");
  std::printf("the window answered WM_GETTEXT in %.3f s\n", SecondsSince(asked));

  // So is a screen reader, whose questions the window's thread answers.
  asked = std::chrono::steady_clock::now();
  {
    win32::ComScope com;
    const win32::testing::Object object = win32::testing::ObjectOf(window_);
    ASSERT_NE(object, nullptr) << "the window gave a screen reader no object";
    EXPECT_EQ(win32::testing::TextOf(&IAccessible::get_accName, object.get()), "Orindel");
  }
  std::printf("the screen reader's reading took %.3f s\n", SecondsSince(asked));

  // Another window covers the window's quit command and goes; the window paints it again.
  POINT origin{0, 0};
  ::ClientToScreen(window_, &origin);
  const int quit_x = origin.x + kQuitX, quit_y = origin.y + kQuitY;
  surface::Surface quit(77, 25);
  controls::PaintBody(quit, controls::ButtonState::kNormal);
  const auto quit_shown = [&] {
    return ScreenPixel(quit_x + 38, quit_y + 24) == quit.GetPixel(38, 24) &&
           ScreenPixel(quit_x + 1, quit_y + 1) == quit.GetPixel(1, 1);
  };
  ASSERT_TRUE(Eventually(quit_shown, 20000)) << "the quit command is not on the screen";
  {
    RECT client{};
    ::GetClientRect(window_, &client);
    ::MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const Cover cover(client);
    ASSERT_TRUE(EventuallyPumping(
        [&] { return ScreenPixel(quit_x + 38, quit_y + 24) == Cover::kMagenta; }, 20000))
        << "the cover did not show";
  }
  const auto uncovered = std::chrono::steady_clock::now();
  EXPECT_TRUE(EventuallyPumping(quit_shown, 20000)) << "the window did not paint what was covered";
  std::printf("painted again %.3f s after the cover went\n", SecondsSince(uncovered));

  // The quit command hides the window at once; the process waits for the sync, held still.
  const auto clicked = std::chrono::steady_clock::now();
  ClickAt(kQuitX + 38, kQuitY + 12);
  EXPECT_TRUE(Eventually([&] { return ::IsWindowVisible(window_) == FALSE; }, 20000))
      << "the window stayed";
  std::printf("hidden %.3f s after the click\n", SecondsSince(clicked));
  EXPECT_EQ(Ended(0), std::nullopt) << "the process ended before the sync returned";

  // A start meanwhile shows a window of its own, which the hidden one, held for as long as its
  // sync is, must not keep from showing.
  testing::Process& second = Start();
  HWND second_window = MainWindowOf(second);
  EXPECT_NE(second_window, nullptr) << "a start during the wait showed no window";
  if (second_window != nullptr) {
    ::PostMessageW(second_window, WM_CLOSE, 0, 0);
  }
  EXPECT_NE(Ended(second, 20000), std::nullopt) << "the second start did not end";
  EXPECT_EQ(Ended(0), std::nullopt) << "the process ended before the sync returned";

  fs::remove(hold);
  EXPECT_EQ(Ended(60000), 0u) << "the program did not end once the sync returned";
  EXPECT_EQ(ListFolder(out), (std::vector<std::string>{"a.bin[01].bun", "a.bin[02].bun",
                                                       "a.bin[03].bun", "a.bin[04].bun"}));
  std::string joined;
  for (int i = 1; i <= 4; ++i) {
    joined += ReadFile(out / ("a.bin[0" + std::to_string(i) + "].bun"));
  }
  EXPECT_TRUE(joined == bytes) << "the pieces do not make the file";
  EXPECT_EQ(Setting(L"分割数"), "4");
}

// A second start while the window runs, minimised meanwhile: the window comes back and is the
// active one, and the second start ends by itself without touching the settings.
TEST_F(WindowTest, ASecondStartBringsTheRunningWindowToTheFront) {
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  ::ShowWindow(window_, SW_MINIMIZE);
  ASSERT_TRUE(Eventually([&] { return ::IsIconic(window_) != FALSE; }));
  testing::Process& second = Start();
  EXPECT_EQ(Ended(second, 10000), 0u) << "the second start did not end";
  EXPECT_TRUE(Eventually([&] {
    return !::IsIconic(window_) && ::GetForegroundWindow() == window_;
  })) << "the running window did not come back";
  EXPECT_FALSE(fs::exists(dir_ / "Orindel.ini")) << "the second start wrote the settings";
}

// The short 8.3 form of an existing path, as Explorer gives it at times.
std::string ShortForm(const fs::path& path) {
  std::wstring room(32768, L'\0');
  room.resize(::GetShortPathNameW(path.c_str(), room.data(), static_cast<DWORD>(room.size())));
  return Utf8FromPath(fs::path(room));
}

// The pieces of `name` in a folder, with its script, as the folder lists them.
std::vector<std::string> PiecesOf(const std::string& name, int count) {
  std::vector<std::string> pieces = {name + ".bat"};
  for (int i = 1; i <= count; ++i) {
    pieces.push_back(name + "[0" + std::to_string(i) + "].bun");
  }
  std::sort(pieces.begin(), pieces.end());
  return pieces;
}

// Started on a file, as Explorer starts it on one dropped onto its icon or sent to it: the file
// is chosen as the file system holds it, whichever form of its name was given, a click on the
// split command splits it into the save folder, and its folder is the last file's at the quit.
TEST_F(WindowTest, StartedOnAFileSplitsItOnAClick) {
  const fs::path data = dir_.path() / PathFromUtf8("長いフォルダの名前");
  const fs::path out = dir_ / "out";
  fs::create_directories(data);
  fs::create_directories(out);
  const std::string name = "分割する長い名前のファイル.bin";
  const fs::path file = data / PathFromUtf8(name);
  const std::string bytes = PatternBytes(200001, 3);
  WriteFile(file, bytes);
  WriteSettings(dir_.path(), out, 3);
  ASSERT_NE(ShortForm(file), Utf8FromPath(file)) << "the system made no short name";

  // The long name in quotes as Explorer gives it, its short form, and a relative name typed in
  // another case.
  for (const std::string& given :
       {Utf8FromPath(file), ShortForm(file),
        Utf8FromPath(data.filename()) + "\\分割する長い名前のファイル.BIN"}) {
    ASSERT_NO_FATAL_FAILURE(StartWindow({given}));
    EXPECT_TRUE(Eventually([&] { return HasLabel(window_, Utf8FromPath(file)); }))
        << "the file is not chosen as the file system holds it: " << given;
    ::PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_EQ(Ended(10000), 0u) << "the window did not close";
  }

  ASSERT_NO_FATAL_FAILURE(StartWindow({ShortForm(file)}));
  ASSERT_TRUE(Eventually([&] { return HasLabel(window_, Utf8FromPath(file)); }));
  ASSERT_TRUE(Eventually([&] { return ::GetForegroundWindow() == window_; }));
  ClickAt(kSplitX, kSplitY);
  ASSERT_NE(Dialog(), nullptr) << "no message closed the split";
  PressKey(VK_RETURN);
  ASSERT_TRUE(NoDialog());
  EXPECT_EQ(ListFolder(out), PiecesOf(name, 3));
  std::string joined;
  for (int i = 1; i <= 3; ++i) {
    joined += ReadFile(out / PathFromUtf8(name + "[0" + std::to_string(i) + "].bun"));
  }
  EXPECT_TRUE(joined == bytes) << "the pieces do not make the file";
  ClickAt(kQuitX + 38, kQuitY + 12);
  EXPECT_EQ(Ended(10000), 0u) << "the window did not close";
  EXPECT_EQ(Setting(L"分割ファィルパス"), Utf8FromPath(data));
}

// A second start on another file while the window runs, minimised meanwhile, hands the file to
// the running window and ends at once; the window comes back, is the active one, and its split
// command splits the file it was handed.
TEST_F(WindowTest, ASecondStartHandsItsFileToTheRunningWindow) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  const fs::path first = dir_ / "first.bin";
  const std::string name = "二つ目の長い名前.bin";
  const fs::path other = dir_.path() / PathFromUtf8(name);
  WriteFile(first, PatternBytes(1000, 1));
  const std::string bytes = PatternBytes(100001, 2);
  WriteFile(other, bytes);
  WriteSettings(dir_.path(), out, 2);
  ASSERT_NO_FATAL_FAILURE(StartWindow({Utf8FromPath(first)}));
  ASSERT_TRUE(Eventually([&] { return HasLabel(window_, Utf8FromPath(first)); }));
  ::ShowWindow(window_, SW_MINIMIZE);
  ASSERT_TRUE(Eventually([&] { return ::IsIconic(window_) != FALSE; }));

  testing::Process& second = Start({ShortForm(other)});
  EXPECT_EQ(Ended(second, 10000), 0u) << "the second start did not end";
  EXPECT_TRUE(Eventually([&] { return HasLabel(window_, Utf8FromPath(other)); }))
      << "the running window did not take the file";
  EXPECT_TRUE(Eventually([&] {
    return !::IsIconic(window_) && ::GetForegroundWindow() == window_;
  })) << "the running window did not come back";
  EXPECT_TRUE(WindowsOf(static_cast<DWORD>(second.Id()), L"Orindel.MainWindow").empty());

  ClickAt(kSplitX, kSplitY);
  ASSERT_NE(Dialog(), nullptr) << "no message closed the split";
  PressKey(VK_RETURN);
  ASSERT_TRUE(NoDialog());
  EXPECT_EQ(ListFolder(out), PiecesOf(name, 2));
  EXPECT_TRUE(ReadFile(out / PathFromUtf8(name + "[01].bun")) +
                  ReadFile(out / PathFromUtf8(name + "[02].bun")) ==
              bytes)
      << "the pieces do not make the file";
  ClickAt(kQuitX + 38, kQuitY + 12);
  EXPECT_EQ(Ended(10000), 0u) << "the window did not close";
}

// Started on what it cannot split: the message a drop of it gives, once the window is up, and a
// window that works as one started on nothing, with no file chosen.
TEST_F(WindowTest, StartedOnWhatItCannotSplitSaysSoAndWorks) {
  const fs::path folder = dir_ / "folder";
  fs::create_directories(folder);
  WriteFile(dir_ / "a.bin", "a");
  WriteFile(dir_ / "b.bin", "b");
  const struct {
    std::vector<std::string> given;
    std::string said;
  } rows[] = {
      {{Utf8FromPath(folder)},
       "フォルダは分割できません。分割するファイルをドロップしてください。\n\n" +
           Utf8FromPath(folder)},
      {{"a.bin", "b.bin"},
       "分割できるのは 1 つのファイルです。ファイルを 1 つだけドロップしてください。"},
  };
  for (const auto& row : rows) {
    fs::remove(dir_ / "Orindel.ini");
    ASSERT_NO_FATAL_FAILURE(StartWindow(row.given));
    HWND message = Dialog();
    ASSERT_NE(message, nullptr) << "no message for " << row.given.front();
    EXPECT_TRUE(HasLabel(message, row.said)) << ::testing::PrintToString(LabelTexts(message));
    PressKey(VK_RETURN);
    ASSERT_TRUE(NoDialog());
    for (const std::string& given : row.given) {
      EXPECT_FALSE(HasLabel(window_, Utf8FromPath(dir_.path() / PathFromUtf8(given)))) << "chosen";
    }
    ASSERT_TRUE(Eventually([&] { return ::GetForegroundWindow() == window_; }));
    ClickAt(kCountUpX, kCountUpY);
    EXPECT_TRUE(Eventually([&] { return HasLabel(window_, "3"); })) << "the count did not rise";
    ClickAt(kQuitX + 38, kQuitY + 12);
    EXPECT_EQ(Ended(10000), 0u) << "the window did not close";
    EXPECT_EQ(Setting(L"分割数"), "3");
  }
}

// Wine's order for some libraries of Orindel.exe while this lives: a library of the program's
// folder before Wine's own, as Windows takes any that is no KnownDLL. Wine reads it from the
// registry as each program starts; WINEDLLOVERRIDES reaches no program started from another.
class NativeLibrariesFirst {
 public:
  explicit NativeLibrariesFirst(const std::vector<std::string>& libraries) {
    HKEY key = nullptr;
    EXPECT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring order = L"native,builtin";
    for (const std::string& library : libraries) {
      ::RegSetValueExW(key, win32::WideFromUtf8(library).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(order.c_str()),
                       static_cast<DWORD>((order.size() + 1) * sizeof(wchar_t)));
    }
    ::RegCloseKey(key);
  }
  NativeLibrariesFirst(const NativeLibrariesFirst&) = delete;
  NativeLibrariesFirst& operator=(const NativeLibrariesFirst&) = delete;
  ~NativeLibrariesFirst() { ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }

 private:
  static constexpr const wchar_t* kKey = L"Software\\Wine\\AppDefaults\\Orindel.exe\\DllOverrides";
};

// Libraries that someone has put beside the program under the names of system ones, taken
// before Wine's own as Windows takes any that is no KnownDLL, are never loaded: the window opens,
// answers a screen reader and quits, and none of them has left its mark. Not comctl32.dll: Wine's
// own comdlg32.dll imports it, and takes it from the program's folder before the program has run,
// where Windows maps a KnownDLL's imports from the system's folder.
TEST_F(WindowTest, LoadsNoLibraryPutBesideIt) {
  const std::vector<std::string> libraries = {"bcrypt", "oleacc"};
  for (const std::string& library : libraries) {
    fs::copy_file(PathFromUtf8(ORINDEL_PLANTED_LIBRARY), dir_ / (library + ".dll"));
  }
  const NativeLibrariesFirst order(libraries);
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  {
    win32::ComScope com;
    const win32::testing::Object object = win32::testing::ObjectOf(window_);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(win32::testing::TextOf(&IAccessible::get_accName, object.get()), "Orindel");
  }
  ClickAt(kQuitX + 38, kQuitY + 12);
  EXPECT_EQ(Ended(10000), 0u) << "the window did not close";
  for (const std::string& library : libraries) {
    EXPECT_FALSE(fs::exists(dir_ / (library + ".dll.loaded"))) << library << ".dll was loaded";
  }
}

}  // namespace
}  // namespace orindel
