// The Win32 window in this process, driven through its own messages: what a drop from the shell
// chooses, and what it refuses.
#include "ui/win32/win32_main_window.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/path_text.h"
#include "test_support/test_support.h"
#include "toolkit/handoff.h"
#include "toolkit/surface/device_scale.h"
#include "toolkit/win32/tests/test_desktop.h"
#include "toolkit/win32/wide_text.h"
#include "ui/main_window.h"
#include "ui/tests/recording_application.h"

namespace orindel::ui {
namespace {

namespace fs = std::filesystem;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;
using win32::testing::Pump;

// What the shell hands a window that accepts files: the paths one after another, each ended by
// a NUL, and one more NUL at the end.
HDROP DropOf(const std::vector<fs::path>& paths) {
  std::wstring list;
  for (const fs::path& path : paths) {
    list += path.wstring();
    list.push_back(L'\0');
  }
  list.push_back(L'\0');
  const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

std::string TextOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return win32::Utf8FromWide(text);
}

// The shell hands over every drop, and a refused one says why, in the words of the window's rule
// for drops, which the Linux window's pointer follows while the drag is under way.
TEST(Win32MainWindow, ADropChoosesOneFileAndNothingElse) {
  ORINDEL_REQUIRE_DESKTOP();
  TempDir dir;
  WriteFile(dir / "a.bin", std::string(5000, 'a'));
  WriteFile(dir / "b.bin", std::string(5000, 'b'));
  fs::create_directory(dir / "folder");

  struct Row {
    std::vector<std::string> dropped;
    std::string chosen;  // the source label afterwards; empty when the drop chose nothing
    const char* what;
    std::vector<std::string> said;
  };
  const Row rows[] = {
      {{"a.bin"}, "a.bin", "one file", {}},
      {{"folder"},
       "",
       "a folder",
       {"フォルダは分割できません。分割するファイルをドロップしてください。\n\n" +
        Utf8FromPath(dir / "folder")}},
      {{"a.bin", "b.bin"},
       "",
       "two files",
       {"分割できるのは 1 つのファイルです。ファイルを 1 つだけドロップしてください。"}},
  };
  for (const Row& row : rows) {
    TempDir program;
    testing::RecordingApplication<win32::Win32Application> app(program.path().string(),
                                                               "orindel-drop-test");
    Win32MainWindow window(app);
    ASSERT_TRUE(window.behaviour().OnLoad());
    window.Show(SW_SHOWNOACTIVATE);
    std::vector<fs::path> paths;
    for (const std::string& name : row.dropped) {
      paths.push_back(dir / name);
    }
    ::SendMessageW(window.window(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(paths)), 0);
    Pump(50);
    const std::string expected = row.chosen.empty() ? "" : Utf8FromPath(dir / row.chosen);
    EXPECT_EQ(TextOf(window.Control("lbl_Bun_File")), expected) << row.what;
    // Only a chosen file can be split.
    EXPECT_EQ(::IsWindowEnabled(window.Control("Cmd_Bunkatu")) != FALSE, !row.chosen.empty())
        << row.what;
    EXPECT_EQ(app.messages, row.said) << row.what;
  }
}

// What another program sends the window in a WM_COPYDATA: only a whole handoff under the
// toolkit's tag is answered TRUE and taken, and only after the sender, which waits for the answer,
// has it; it is taken as a drop of that one path. Anything else, or anything while a dialog of
// the window's has it disabled, is answered FALSE and changes nothing.
TEST(Win32MainWindow, TakesAHandedFileOnlyFromAWholeHandoff) {
  ORINDEL_REQUIRE_DESKTOP();
  TempDir dir;
  WriteFile(dir / "a.bin", std::string(5000, 'a'));
  fs::create_directory(dir / "folder");
  const std::string file = Utf8FromPath(dir / "a.bin");
  const std::string good = toolkit::HandoffMessage(file);
  struct Row {
    const char* what;
    ULONG_PTR tag;
    std::optional<std::string> bytes;  // none: no data at all, with a length
    LRESULT answer;
    std::string chosen;  // the source label afterwards
    std::vector<std::string> said;
    bool under_a_dialog = false;  // the window disabled, as a dialog of its own leaves it
  };
  const ULONG_PTR tag = win32::kHandoffTag;
  const Row rows[] = {
      {"another tag", tag + 1, good, FALSE, "", {}},
      {"the tag alone", tag, "", FALSE, "", {}},
      {"no data", tag, std::nullopt, FALSE, "", {}},
      {"cut short", tag, good.substr(0, good.size() - 1), FALSE, "", {}},
      {"too long", tag, good + "x", FALSE, "", {}},
      {"no path", tag, toolkit::HandoffMessage(""), FALSE, "", {}},
      {"a NUL", tag, toolkit::HandoffMessage(file + std::string(1, '\0') + ".bin"), FALSE, "", {}},
      {"not UTF-8", tag, toolkit::HandoffMessage(file + "\xff"), FALSE, "", {}},
      {"a path alone", tag, file, FALSE, "", {}},
      {"a folder",
       tag,
       toolkit::HandoffMessage(Utf8FromPath(dir / "folder")),
       TRUE,
       "",
       {"フォルダは分割できません。分割するファイルをドロップしてください。\n\n" +
        Utf8FromPath(dir / "folder")}},
      {"a file under a dialog", tag, good, FALSE, "", {}, true},
      {"a file", tag, good, TRUE, file, {}},
  };
  for (const Row& row : rows) {
    TempDir program;
    testing::RecordingApplication<win32::Win32Application> app(program.path().string(),
                                                               "orindel-handoff-test");
    Win32MainWindow window(app);
    ASSERT_TRUE(window.behaviour().OnLoad());
    window.Show(SW_SHOWNOACTIVATE);
    Pump(20);
    ::EnableWindow(window.window(), row.under_a_dialog ? FALSE : TRUE);
    COPYDATASTRUCT data{row.tag, row.bytes ? static_cast<DWORD>(row.bytes->size()) : 5u,
                        row.bytes ? const_cast<char*>(row.bytes->data()) : nullptr};
    EXPECT_EQ(::SendMessageW(window.window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)),
              row.answer)
        << row.what;
    EXPECT_EQ(TextOf(window.Control("lbl_Bun_File")), "") << row.what << ": taken at once";
    EXPECT_TRUE(app.messages.empty()) << row.what << ": told at once";
    Pump(50);
    EXPECT_EQ(TextOf(window.Control("lbl_Bun_File")), row.chosen) << row.what;
    EXPECT_EQ(app.messages, row.said) << row.what;
  }
}

// A notch of the wheel over the count bar moves the count by one, as on Linux, the wheel turned
// away from the user raising it: told to the bar itself (the window under the pointer), or to the
// control with the focus, which passes it up. Parts of a notch add up; elsewhere the wheel leaves
// the count alone.
TEST(Win32MainWindow, TheWheelOverTheCountBarMovesTheCountANotchAtATime) {
  ORINDEL_REQUIRE_DESKTOP();
  TempDir program;
  testing::RecordingApplication<win32::Win32Application> app(program.path().string(),
                                                             "orindel-wheel-test");
  Win32MainWindow window(app);
  ASSERT_TRUE(window.behaviour().OnLoad());
  window.Show(SW_SHOWNOACTIVATE);
  HWND bar = window.Control("V_Bunsu");
  HWND button = window.Control("ccXPButton1");
  RECT place{};
  ::GetWindowRect(bar, &place);
  const LPARAM over_bar =
      MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2);
  const LPARAM beside_bar = MAKELPARAM(place.right + 40, (place.top + place.bottom) / 2);
  const struct {
    const char* what;
    HWND told;
    LPARAM at;
    std::vector<short> deltas;
    std::string shown;
  } turns[] = {
      {"a notch away, told to the bar", bar, over_bar, {WHEEL_DELTA}, "3"},
      {"two notches, told to the focused command", button, over_bar, {120, 120}, "5"},
      {"half a notch", bar, over_bar, {60}, "5"},
      {"the other half", bar, over_bar, {60}, "6"},
      {"a notch toward the user", button, over_bar, {-120}, "5"},
      {"beside the bar", button, beside_bar, {120}, "5"},
  };
  EXPECT_EQ(TextOf(window.Control("lbl_Bunsu")), "2");
  for (const auto& turn : turns) {
    for (const short delta : turn.deltas) {
      ::SendMessageW(turn.told, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), turn.at);
    }
    EXPECT_EQ(TextOf(window.Control("lbl_Bunsu")), turn.shown) << turn.what;
  }
}

struct FontSeen {
  std::wstring face;
  LONG height = 0;
  bool operator==(const FontSeen&) const = default;
};

FontSeen FontOf(HWND window) {
  LOGFONTW font{};
  auto* handle = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
  if (handle == nullptr || ::GetObjectW(handle, sizeof font, &font) == 0) {
    return {};
  }
  return {font.lfFaceName, font.lfHeight};
}

// A message box speaks in the window's own face at its size, as the Linux window's do, not in the
// system's message font; its text has the room it takes in that face.
TEST(Win32MainWindow, MessageBoxesUseTheWindowsFont) {
  ORINDEL_REQUIRE_DESKTOP();
  win32::Win32Application app("orindel-message-font-test");
  Win32MainWindow window(app);
  ASSERT_TRUE(window.behaviour().OnLoad());
  window.Show(SW_SHOWNOACTIVATE);
  const FontSeen expected = FontOf(window.Control("ListV"));
  ASSERT_FALSE(expected.face.empty());
  std::vector<FontSeen> seen;
  bool text_fits = false;
  std::thread reader([&] {
    HWND box = nullptr;
    // The box comes up on the test's thread, which waits in it meanwhile.
    while (box == nullptr) {
      box = ::FindWindowW(L"#32770", L"Orindel");
      std::this_thread::yield();
    }
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      wchar_t text[256] = {};
      ::GetWindowTextW(child, text, 256);
      if (text[0] == L'\0') {
        continue;  // the icon
      }
      seen.push_back(FontOf(child));
      wchar_t kind[16] = {};
      ::GetClassNameW(child, kind, 16);
      if (_wcsicmp(kind, L"Static") == 0) {
        RECT shown{};
        ::GetClientRect(child, &shown);
        HDC dc = ::GetDC(child);
        HGDIOBJ old =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0)));
        RECT needed{0, 0, shown.right, 0};
        ::DrawTextW(dc, text, -1, &needed,
                    DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        ::SelectObject(dc, old);
        ::ReleaseDC(child, dc);
        text_fits = needed.right <= shown.right && needed.bottom <= shown.bottom;
      }
    }
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  app.ShowMessage("分割するファイルを開けません。\n\nC:\\data\\とても長い名前のファイル.bin",
                  toolkit::MessageStyle::kWarning, "Orindel");
  reader.join();
  ASSERT_GE(seen.size(), 2u) << "the text and the button";
  for (const FontSeen& font : seen) {
    EXPECT_EQ(font, expected) << win32::Utf8FromWide(font.face) << " " << font.height;
  }
  EXPECT_TRUE(text_fits);
}

// A path label's text starts right inside its one-pixel border, as the Linux window's does: the
// label's ink, border included, lies one pixel right of and below the same text drawn at the
// corner of a bare bitmap.
TEST(Win32MainWindow, ThePathLabelsTextStartsRightInsideItsBorder) {
  ORINDEL_REQUIRE_DESKTOP();
  TempDir dir;
  WriteFile(dir / "W.bin", std::string(100, 'w'));
  win32::Win32Application app("orindel-inset-test");
  Win32MainWindow window(app);
  ASSERT_TRUE(window.behaviour().OnLoad());
  window.Show(SW_SHOWNOACTIVATE);
  ::SendMessageW(window.window(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({dir / "W.bin"})),
                 0);
  Pump(100);
  struct Ink {
    int left = 1 << 20;
    int top = 1 << 20;
  };
  // The first column and row with a pixel unlike `background`, `skip` pixels in from the edge.
  const auto first_ink = [](HDC dc, int width, int height, COLORREF background, int skip) {
    Ink ink;
    for (int y = skip; y < height - skip; ++y) {
      for (int x = skip; x < width - skip; ++x) {
        if (::GetPixel(dc, x, y) != background) {
          ink.left = std::min(ink.left, x);
          ink.top = std::min(ink.top, y);
        }
      }
    }
    return ink;
  };
  for (const char* name : {"lbl_Bun_File", "lbl_Bun_Folder"}) {
    SCOPED_TRACE(name);
    HWND label = window.Control(name);
    const std::wstring text = win32::WideFromUtf8(TextOf(label));
    ASSERT_FALSE(text.empty());
    RECT outer{};
    ::GetWindowRect(label, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    HDC shown = ::GetWindowDC(label);
    const COLORREF background = ::GetPixel(shown, width - 3, height - 3);
    const Ink in_label = first_ink(shown, width, height, background, 1);
    ::ReleaseDC(label, shown);

    HDC screen = ::GetDC(nullptr);
    HDC alone = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old_bitmap = ::SelectObject(alone, bitmap);
    HGDIOBJ old_font =
        ::SelectObject(alone, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT all{0, 0, width, height};
    HBRUSH fill = ::CreateSolidBrush(background);
    ::FillRect(alone, &all, fill);
    ::DeleteObject(fill);
    ::SetBkMode(alone, TRANSPARENT);
    ::SetTextColor(alone, ::GetSysColor(COLOR_WINDOWTEXT));
    ::DrawTextW(alone, text.c_str(), -1, &all, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    const Ink in_bitmap = first_ink(alone, width, height, background, 0);
    ::SelectObject(alone, old_font);
    ::SelectObject(alone, old_bitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(alone);

    EXPECT_EQ(in_label.left, in_bitmap.left + 1);
    EXPECT_EQ(in_label.top, in_bitmap.top + 1);
  }
}

// A real message box over the window, answered as a user would once it is up: the system
// deactivates the window beneath while it is open and activates it again as it closes.
void ShowABoxOver(HWND owner) {
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = ::GetActiveWindow();
    if (box != nullptr && ::GetWindow(box, GW_OWNER) != nullptr) {
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      ::KillTimer(nullptr, id);
    }
  });
  ::MessageBoxW(owner, L"box", L"Orindel", MB_OK);
  ::KillTimer(nullptr, timer);
}

// The system's message boxes, answered at once, with the texts kept.
class BoxApplication : public win32::Win32Application {
 public:
  BoxApplication() : Win32Application("orindel-focus-test") {}
  void ShowMessage(std::string_view text, toolkit::MessageStyle, std::string_view) override {
    messages.emplace_back(text);
    ShowABoxOver(owner);
  }
  std::vector<std::string> messages;
  HWND owner = nullptr;
};

// Choosers that are windows over the main window, as the system's are, with answers given.
class BoxDialogs : public toolkit::FileDialogs {
 public:
  std::optional<std::string> OpenFile(const toolkit::OpenFileRequest&) override {
    ++files_asked;
    ShowABoxOver(owner);
    return file;
  }
  std::optional<std::string> ChooseFolder(std::string_view, std::string_view) override {
    ShowABoxOver(owner);
    return folder;
  }
  std::optional<std::string> file;
  std::optional<std::string> folder;
  int files_asked = 0;
  HWND owner = nullptr;
};

// A command looks focused exactly while it has the keyboard focus, however the focus moved: by
// Tab, by the window after a split, or by a click after a message box. The look is read from
// what the button's window shows: the blue inner top line of the Focused state.
TEST(Win32MainWindow, OnlyTheCommandWithTheFocusLooksFocused) {
  ORINDEL_REQUIRE_DESKTOP();
  TempDir dir;
  WriteFile(dir / "a.bin", std::string(4000, 'a'));
  fs::create_directory(dir / "out");
  BoxApplication app;
  BoxDialogs dialogs;
  Win32MainWindow window(app, &dialogs);
  app.owner = dialogs.owner = window.window();
  ASSERT_TRUE(window.behaviour().OnLoad());
  window.Show(SW_SHOW);
  ::SetForegroundWindow(window.window());
  ASSERT_TRUE(win32::testing::Eventually([&] { return ::GetActiveWindow() == window.window(); }));
  const char* const commands[] = {"ccXPButton1", "ccXPButton2", "Cmd_Bunkatu", "Cmd_End"};
  const auto looking_focused = [&] {
    Pump(50);
    std::vector<std::string> names;
    for (const char* name : commands) {
      HWND button = window.Control(name);
      RECT client{};
      ::GetClientRect(button, &client);
      // The first inner line lies one line below the border, at the button's DPI.
      const int line =
          surface::DeviceScale::FromDpi(static_cast<int>(::GetDpiForWindow(button))).Line();
      HDC dc = ::GetDC(button);
      const COLORREF pixel = ::GetPixel(dc, client.right / 2, line + line / 2);
      ::ReleaseDC(button, dc);
      if (pixel == RGB(206, 231, 255)) {
        names.emplace_back(name);
      }
    }
    return names;
  };
  const auto enter_on = [&](const char* name) {
    ::SetFocus(window.Control(name));
    ::SendMessageW(window.Control(name), WM_KEYDOWN, VK_RETURN, 0);
    ::SendMessageW(window.Control(name), WM_KEYUP, VK_RETURN, 0);
    Pump(50);
  };
  const auto expect_one_look = [&](const char* focused) {
    ASSERT_EQ(::GetFocus(), window.Control(focused));
    EXPECT_EQ(looking_focused(), std::vector<std::string>{focused});
  };

  // After a run the focus goes to the file chooser, and the next chooser's window hands the
  // activation back.
  dialogs.file = Utf8FromPath(dir / "a.bin");
  dialogs.folder = Utf8FromPath(dir / "out");
  enter_on("ccXPButton1");
  enter_on("ccXPButton2");
  enter_on("Cmd_Bunkatu");
  ASSERT_EQ(app.messages.size(), 1u);
  expect_one_look("ccXPButton1");
  ::SendMessageW(window.Control("ccXPButton1"), WM_KEYDOWN, VK_RETURN, 0);
  Pump(50);
  EXPECT_EQ(dialogs.files_asked, 2);
  EXPECT_EQ(app.messages.size(), 1u);  // Enter chose a file again and split nothing
  expect_one_look("ccXPButton1");
  ShowABoxOver(window.window());  // the window left and come back to
  expect_one_look("ccXPButton1");

  // After a warning the count bar takes the focus with a click.
  dialogs.folder = std::nullopt;
  enter_on("ccXPButton2");
  enter_on("Cmd_Bunkatu");
  ASSERT_EQ(app.messages.size(), 2u);
  const POINT bar = win32::testing::OnScreen(window.Control("V_Bunsu"), 10, 14);
  win32::testing::Click(bar.x, bar.y);
  ASSERT_TRUE(
      win32::testing::Eventually([&] { return ::GetFocus() == window.Control("V_Bunsu"); }, 2000));
  EXPECT_EQ(looking_focused(), std::vector<std::string>{});

  // Tab and Shift+Tab through the commands and the bar.
  ::SetFocus(window.Control("Cmd_Bunkatu"));
  win32::testing::PressKey(VK_TAB);
  ASSERT_EQ(::GetFocus(), window.Control("V_Bunsu"));
  EXPECT_EQ(looking_focused(), std::vector<std::string>{});
  win32::testing::PressKey(VK_TAB, true);
  expect_one_look("Cmd_Bunkatu");
  win32::testing::PressKey(VK_TAB, true);
  expect_one_look("ccXPButton1");
}

}  // namespace
}  // namespace orindel::ui
