#include "toolkit/win32/win32_window_toolkit.h"

#include <aclapi.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "test_support/child_process.h"
#include "test_support/process_runner.h"
#include "toolkit/win32/gdi_text_renderer.h"
#include "toolkit/win32/tests/test_desktop.h"
#include "toolkit/win32/wide_text.h"

namespace orindel::win32 {
namespace {

using testing::Eventually;
using testing::OnScreen;
using testing::PressKey;
using testing::Pump;
using testing::TestWindow;

// The count bar of the window: Min 99 above Max 2. The system's bar has its smaller end on top,
// so the up arrow must raise the value, and each end must hold.
TEST(Win32ScrollBar, TheUpArrowRaisesAValueWhoseMinIsAboveItsMax) {
  ORINDEL_REQUIRE_DESKTOP();
  TestWindow window(120, 80);
  Win32ScrollBar bar(window.window(), {10, 10, 21, 29}, 99, 2, 3);
  int changes = 0;
  bar.on_change = [&] { ++changes; };
  EXPECT_EQ(bar.Value(), 3);
  int low = 0, high = 0;
  ::GetScrollRange(bar.window(), SB_CTL, &low, &high);
  EXPECT_EQ(low, 2);
  EXPECT_EQ(high, 99);
  ::SetFocus(bar.window());

  struct Row {
    int from;
    WORD key;
    int to;
  };
  const Row rows[] = {
      {3, VK_UP, 4}, {98, VK_UP, 99}, {99, VK_UP, 99}, {3, VK_DOWN, 2}, {2, VK_DOWN, 2},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(bar.SetValue(row.from));
    changes = 0;
    PressKey(row.key);
    EXPECT_EQ(bar.Value(), row.to) << row.from << (row.key == VK_UP ? " up" : " down");
    EXPECT_EQ(changes, row.to != row.from ? 1 : 0) << row.from;
  }

  // The top arrow, clicked.
  ASSERT_TRUE(bar.SetValue(50));
  const POINT top_arrow = OnScreen(bar.window(), 10, 3);
  testing::Click(top_arrow.x, top_arrow.y);
  EXPECT_TRUE(Eventually([&] { return bar.Value() == 51; }, 2000)) << bar.Value();

  // Values outside the range are refused; setting the value it has raises nothing.
  changes = 0;
  EXPECT_FALSE(bar.SetValue(100));
  EXPECT_FALSE(bar.SetValue(1));
  EXPECT_TRUE(bar.SetValue(bar.Value()));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(bar.Value(), 51);

  bar.SetEnabled(false);
  EXPECT_FALSE(bar.Enabled());
  EXPECT_TRUE(bar.SetValue(10)) << "a disabled bar's value can still be set";
  EXPECT_EQ(bar.Value(), 10);
}

// The preview's two columns, as the layout gives them at 96 dpi.
void AddPreviewColumns(Win32ListView& list) {
  list.AddColumn("File_Name", "分割されるﾌｧｲﾙ名", 267, toolkit::ColumnAlignment::kLeft);
  list.AddColumn("File_Size", "ｻｲｽﾞ(KB)", 83, toolkit::ColumnAlignment::kRight);
}

// Columns and sub-items count as in the system's list: columns from 1, sub-item k in column
// k + 1; what the list shows is read back from the system's control.
TEST(Win32ListView, ShowsRowsAndSubItemsInTheirColumns) {
  ORINDEL_REQUIRE_DESKTOP();
  TestWindow window(400, 160);
  Win32ListView list(window.window(), {5, 5, 373, 145}, nullptr);
  AddPreviewColumns(list);
  EXPECT_EQ(list.ColumnCount(), 2);
  EXPECT_EQ(list.ColumnKey(1), "File_Name");
  EXPECT_EQ(list.ColumnKey(2), "File_Size");
  EXPECT_EQ(list.ColumnKey(0), "");
  EXPECT_EQ(list.ColumnKey(3), "");
  EXPECT_EQ(list.Header(1), "分割されるﾌｧｲﾙ名");
  EXPECT_EQ(list.Header(2), "ｻｲｽﾞ(KB)");
  EXPECT_EQ(list.ColumnWidth(1), 267);
  EXPECT_EQ(list.ColumnWidth(2), 83);
  EXPECT_EQ(list.Alignment(2), toolkit::ColumnAlignment::kRight);

  EXPECT_EQ(list.AddRow("報告書.pdf[01].bun"), 1);
  EXPECT_EQ(list.AddRow("報告書.pdf[02].bun"), 2);
  list.SetSubItem(1, 1, "1,024");
  list.SetSubItem(2, 1, "7");
  list.SetSubItem(2, 2, "no such column");
  list.SetSubItem(3, 1, "no such row");
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.Text(1, 1), "報告書.pdf[01].bun");
  EXPECT_EQ(list.Text(1, 2), "1,024");
  EXPECT_EQ(list.Text(2, 2), "7");

  list.ClearRows();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.ColumnCount(), 2) << "the columns stay";
}

// What a window and its children do on the screen, counted as they do it: paints, and moves of
// a child (the list's header).
class ScreenWork {
 public:
  explicit ScreenWork(HWND window) {
    Watch(window);
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      Watch(child);
    }
  }
  ScreenWork(const ScreenWork&) = delete;
  ScreenWork& operator=(const ScreenWork&) = delete;
  ~ScreenWork() {
    for (HWND window : watched_) {
      ::RemoveWindowSubclass(window, Proc, 0);
    }
  }
  int paints = 0;
  int moves = 0;

 private:
  void Watch(HWND window) {
    ::SetWindowSubclass(window, Proc, 0, reinterpret_cast<DWORD_PTR>(this));
    watched_.push_back(window);
  }
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR data) {
    auto* self = reinterpret_cast<ScreenWork*>(data);
    if (message == WM_PAINT || message == WM_NCPAINT) {
      ++self->paints;
    } else if (message == WM_WINDOWPOSCHANGING) {
      ++self->moves;
    }
    return ::DefSubclassProc(window, message, wparam, lparam);
  }
  std::vector<HWND> watched_;
};

// The preview is filled as one change: while the rows go in, the list neither paints nor lays
// out its header again for each (under Wine 99 rows moved the header 600 times, the list blank
// meanwhile); once the handler has returned, it paints with its rows, and as usual after.
TEST(Win32ListView, ShowsItsRowsOnlyOnceTheyAreAllIn) {
  ORINDEL_REQUIRE_DESKTOP();
  TestWindow window(400, 160);
  Win32ListView list(window.window(), {5, 5, 373, 145}, nullptr);
  AddPreviewColumns(list);
  Pump(50);
  for (const int rows : {99, 40, 2}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    ScreenWork work(list.window());
    list.ClearRows();
    for (int row = 1; row <= rows; ++row) {
      list.SetSubItem(list.AddRow("a.bin[" + std::to_string(row) + "].bun"), 1, "1");
    }
    EXPECT_EQ(work.paints, 0);
    EXPECT_EQ(work.moves, 0);
    Pump(50);
    EXPECT_GT(work.paints, 0) << "the rows are shown";
    EXPECT_EQ(list.RowCount(), rows);
    const int before = work.paints;
    ::InvalidateRect(list.window(), nullptr, TRUE);
    Pump(30);
    EXPECT_GT(work.paints, before) << "the list paints again as usual";
  }
}

std::wstring WindowText(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

// The count label's kind: sized to its digits from its left edge, its text on the right, in the
// layout's 9.75-point MS Gothic.
Win32Label::Options CountLabelOptions(FontCache& fonts) {
  surface::FontDescription font;
  font.name = "ＭＳ ゴシック";
  font.size = 9.75;
  font.charset = 128;
  Win32Label::Options options;
  options.fit = Win32Label::Fit::kSizeToText;
  options.alignment = Win32Label::Alignment::kRight;
  options.font = fonts.Get(font);
  return options;
}

// A caption reads back as set and reaches the system's control as UTF-16; a label that sizes
// itself to its text keeps its left and top edges.
TEST(Win32Label, ShowsItsCaptionAndSizesItselfToIt) {
  ORINDEL_REQUIRE_DESKTOP();
  TestWindow window(300, 100);
  FontCache fonts;
  Win32Label label(window.window(), {84, 92, 14, 13}, CountLabelOptions(fonts));
  label.SetCaption("99");
  EXPECT_EQ(label.Caption(), "99");
  EXPECT_EQ(WindowText(label.window()), L"99");

  auto place = [&] {
    RECT r{};
    ::GetWindowRect(label.window(), &r);
    ::MapWindowPoints(HWND_DESKTOP, window.window(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT two = place();
  label.SetCaption("2");
  const RECT one = place();
  EXPECT_EQ(one.left, 84);
  EXPECT_EQ(one.top, 92);
  EXPECT_EQ(two.left, 84);
  EXPECT_LT(one.right - one.left, two.right - two.left) << "one digit is as wide as two";
  EXPECT_GT(one.right - one.left, 0);

  Win32Label path(window.window(), {5, 5, 200, 29}, {});
  path.SetCaption("Z:\\データ\\a&b.bin");
  EXPECT_EQ(WindowText(path.window()), L"Z:\\\x30C7\x30FC\x30BF\\a&b.bin");
  EXPECT_EQ(path.Caption(), "Z:\\データ\\a&b.bin");
}

// What the label's window shows, pixel by pixel, read back from its own drawing.
std::vector<COLORREF> Shown(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  std::vector<COLORREF> pixels;
  HDC dc = ::GetDC(window);
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      pixels.push_back(::GetPixel(dc, x, y));
    }
  }
  ::ReleaseDC(window, dc);
  return pixels;
}

// The count label sizes itself to its digits and keeps its right edge's text whole: every change
// between one digit and two shows what the label painted afresh would show, never a digit left
// from the text before it ("00" for 10) nor a blank label.
TEST(Win32Label, ShowsTheNewDigitsWhenItGrowsAndShrinks) {
  ORINDEL_REQUIRE_DESKTOP();
  TestWindow window(120, 60);
  FontCache fonts;
  Win32Label::Options options = CountLabelOptions(fonts);
  options.back_colour = 0x00E0E0E0;
  options.text_colour = 0;
  Win32Label label(window.window(), {20, 20, 14, 13}, options);
  const struct {
    const char* from;
    const char* to;
  } rows[] = {{"9", "10"}, {"10", "9"}, {"2", "99"}, {"99", "2"}, {"10", "11"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.from) + " to " + row.to);
    label.SetCaption(row.from);
    ::UpdateWindow(window.window());
    Pump(30);
    label.SetCaption(row.to);
    ::UpdateWindow(window.window());
    Pump(30);
    const std::vector<COLORREF> shown = Shown(label.window());
    ::InvalidateRect(label.window(), nullptr, TRUE);
    ::UpdateWindow(label.window());
    const std::vector<COLORREF> fresh = Shown(label.window());
    ASSERT_EQ(shown.size(), fresh.size());
    EXPECT_GT(std::count(fresh.begin(), fresh.end(), RGB(0, 0, 0)), 0) << "no text";
    EXPECT_EQ(std::mismatch(shown.begin(), shown.end(), fresh.begin()).first - shown.begin(),
              static_cast<std::ptrdiff_t>(shown.size()))
        << "the label shows pixels that a fresh paint does not";
  }
}

// The right-most column of a window's client area, as on the screen, that holds a pixel of
// another colour than its top-left one; -1 when there is none.
int RightmostInk(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  const int width = client.right;
  const int height = client.bottom;
  HDC screen = ::GetDC(window);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(window, screen);
  int rightmost = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = rightmost + 1; x < width; ++x) {
      if (pixels[static_cast<std::size_t>(y) * width + x] != pixels[0]) {
        rightmost = x;
      }
    }
  }
  return rightmost;
}

// A caption is a name, never one with an access key: "&" shows as it is, and takes room.
TEST(Win32Label, ShowsAnAmpersandAsItIs) {
  ORINDEL_REQUIRE_DESKTOP();
  TestWindow window(300, 100);
  Win32Label with(window.window(), {5, 5, 200, 20}, {});
  Win32Label without(window.window(), {5, 40, 200, 20}, {});
  with.SetCaption("W&W");
  without.SetCaption("WW");
  Pump(100);
  const int ampersand = RightmostInk(with.window());
  const int none = RightmostInk(without.window());
  ASSERT_GT(none, 0) << "nothing drawn";
  EXPECT_GT(ampersand, none) << "the \"&\" took no room";
}

TEST(Win32Application, TellsTheLocalesSeparatorAndItsOwnFolder) {
  Win32Application app("orindel-test");
  // The tests run in a Japanese locale, whose separator is the comma.
  EXPECT_EQ(app.GroupSeparator(), ",");
  const std::string folder = app.ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '\\');
  EXPECT_TRUE(std::filesystem::exists(PathFromUtf8(folder) / "toolkit_win32_tests.exe")) << folder;
}

// The other instance, run as this test program again with the instance's name and what to do:
// it answers by its exit code whether it found one running.
constexpr int kFoundOne = 7;
constexpr int kFoundNone = 3;

ORINDEL_CHILD_MAIN(OtherInstance) {
  Win32Application app(args.at(0));
  const bool found = app.PreviousInstanceRunning();
  if (found && args.at(1) == "forward") {
    app.BringPreviousInstanceForward();
  }
  return found ? kFoundOne : kFoundNone;
}

int RunOtherInstance(const std::string& name, const std::string& action) {
  orindel::testing::ProcessOptions options;
  options.output = orindel::testing::OutputTo::kInherited;
  options.error = orindel::testing::OutputTo::kInherited;
  options.console = orindel::testing::ConsoleFor::kShared;
  orindel::testing::Process other(orindel::testing::ChildCommand("OtherInstance", {name, action}),
                                  options);
  // Messages keep running meanwhile: the other instance may ask this one's window to come
  // forward, and waits for the answer.
  std::optional<orindel::testing::ProcessResult> result;
  Eventually([&] { return (result = other.WaitFor(std::chrono::milliseconds(0))).has_value(); },
             20000);
  return result ? result->exit_status : -1;
}

// The mutex lives in the session's namespace: a second process finds the first while it runs,
// and nothing once it has gone.
TEST(SingleInstance, ASecondProcessFindsTheFirstUntilItEnds) {
  const std::string name = "orindel-test-" + std::to_string(::GetCurrentProcessId());
  EXPECT_EQ(RunOtherInstance(name, ""), kFoundNone);
  {
    Win32Application first(name);
    ASSERT_FALSE(first.PreviousInstanceRunning());
    EXPECT_FALSE(first.PreviousInstanceRunning()) << "the instance found itself";
    EXPECT_EQ(RunOtherInstance(name, ""), kFoundOne);
  }
  EXPECT_EQ(RunOtherInstance(name, ""), kFoundNone);
}

// A second start brings the first instance's window back from the task bar and makes it the
// active one.
TEST(SingleInstance, ASecondStartBringsTheWindowForward) {
  ORINDEL_REQUIRE_DESKTOP();
  const std::string name = "orindel-test-" + std::to_string(::GetCurrentProcessId());
  Win32Application first(name);
  ASSERT_FALSE(first.PreviousInstanceRunning());
  TestWindow window(200, 100);
  first.SetMainWindow(window.window());
  ::ShowWindow(window.window(), SW_MINIMIZE);
  ASSERT_TRUE(Eventually([&] { return ::IsIconic(window.window()) != FALSE; }));

  EXPECT_EQ(RunOtherInstance(name, "forward"), kFoundOne);
  EXPECT_TRUE(Eventually([&] { return !::IsIconic(window.window()); })) << "still minimised";
  EXPECT_TRUE(Eventually([&] { return ::GetForegroundWindow() == window.window(); }))
      << "not the active window";
}

// The mutex's name for instances of `name`.
std::wstring MutexName(const std::string& name) {
  return L"Local\\Orindel.Instance." + WideFromUtf8(name);
}

// The SID of the user this test runs as.
std::vector<unsigned char> ThisUser() {
  HANDLE token = nullptr;
  EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  std::vector<unsigned char> user(1024);
  DWORD size = 0;
  EXPECT_TRUE(
      ::GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size));
  ::CloseHandle(token);
  const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  std::vector<unsigned char> copy(::GetLengthSid(sid));
  ::CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
  return copy;
}

// The first instance's mutex is its user's alone: the user owns it, and its access list, which
// takes nothing from the namespace's, gives the user alone any access. No other account can open
// it, nor hold it to stop the program from starting.
TEST(SingleInstance, TheMutexIsItsUsersAlone) {
  const std::string name = "orindel-test-" + std::to_string(::GetCurrentProcessId());
  Win32Application first(name);
  ASSERT_FALSE(first.PreviousInstanceRunning());
  HANDLE mutex = ::OpenMutexW(READ_CONTROL, FALSE, MutexName(name).c_str());
  ASSERT_NE(mutex, nullptr);
  PSID owner = nullptr;
  PACL access = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetSecurityInfo(mutex, SE_KERNEL_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &access, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  std::vector<unsigned char> user = ThisUser();
  EXPECT_TRUE(::EqualSid(owner, user.data())) << "owned by another account";
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the namespace's access list is inherited";
  ASSERT_NE(access, nullptr) << "open to everyone";
  ASSERT_EQ(access->AceCount, 1);
  void* entry = nullptr;
  ASSERT_TRUE(::GetAce(access, 0, &entry));
  auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_TRUE(::EqualSid(&allowed->SidStart, user.data())) << "given to another account";
  ::LocalFree(descriptor);
  ::CloseHandle(mutex);
}

// An object at the name that another account made first, open to everyone or shut to this user,
// tells of no instance of this user's: the start goes on as though none were there, and a later
// start finds none either. Wine has one user: the other account here is the Administrators
// group, which the test's token may name as an owner.
TEST(SingleInstance, AnotherAccountsObjectAtTheNameIsNoInstance) {
  const struct {
    const wchar_t* security;  // the other account's object, in SDDL
    const char* what;
  } rows[] = {
      {L"O:BAD:(A;;GA;;;WD)", "a mutex open to everyone"},
      {L"O:BAD:P", "a mutex shut to everyone but its owner"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string name = "orindel-test-" + std::to_string(::GetCurrentProcessId());
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        row.security, SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    HANDLE planted = ::CreateMutexW(&attributes, FALSE, MutexName(name).c_str());
    ::LocalFree(descriptor);
    ASSERT_NE(planted, nullptr);
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR read = nullptr;
    ASSERT_EQ(::GetSecurityInfo(planted, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                nullptr, nullptr, nullptr, &read),
              static_cast<DWORD>(ERROR_SUCCESS));
    std::vector<unsigned char> user = ThisUser();
    ASSERT_FALSE(::EqualSid(owner, user.data())) << "the system made this user the owner";
    ::LocalFree(read);

    {
      Win32Application start(name);
      EXPECT_FALSE(start.PreviousInstanceRunning());
    }
    EXPECT_EQ(RunOtherInstance(name, ""), kFoundNone);
    ::CloseHandle(planted);
  }
}

}  // namespace
}  // namespace orindel::win32
