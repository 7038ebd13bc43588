// The Win32 window at the DPI of its monitor: its client area, its controls, their fonts and the
// list's columns in device pixels, laid out again when the system says the DPI changed.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "test_support/test_support.h"
#include "toolkit/surface/device_scale.h"
#include "toolkit/win32/gdi_text_renderer.h"
#include "toolkit/win32/tests/test_desktop.h"
#include "toolkit/win32/wide_text.h"
#include "ui/layout.h"
#include "ui/layout_values.h"
#include "ui/main_window.h"
#include "ui/win32/win32_main_window.h"

namespace orindel::ui {
namespace {

using orindel::testing::TempDir;
using win32::testing::Pump;

// Windows made on this thread while it lives are aware of each monitor's DPI, as the manifest of
// Orindel.exe makes every window of the program; the system then neither scales nor blurs them,
// and tells them when their DPI changes.
class PerMonitorAware {
 public:
  PerMonitorAware()
      : previous_(::SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {}
  PerMonitorAware(const PerMonitorAware&) = delete;
  PerMonitorAware& operator=(const PerMonitorAware&) = delete;
  ~PerMonitorAware() {
    if (previous_ != nullptr) {
      ::SetThreadDpiAwarenessContext(previous_);
    }
  }

 private:
  DPI_AWARENESS_CONTEXT previous_;
};

int Scaled(int pixels_at_96, int dpi) {
  return surface::DeviceScale::FromDpi(dpi).Length(pixels_at_96);
}

RECT ClientOf(HWND window) {
  RECT r{};
  ::GetClientRect(window, &r);
  return r;
}

// A control's place in its parent's client area.
RECT PlaceOf(HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// The height GDI was asked for: the character height in pixels.
int FontHeight(HFONT font) {
  LOGFONTW log{};
  ::GetObjectW(font, sizeof log, &log);
  return -log.lfHeight;
}

int FontHeightOf(HWND control) {
  return FontHeight(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
}

// The room `text` takes, one line, in `font`: its width, and its height down to the baseline.
// What lies below may be cut: the layout's 27-pixel progress count cuts it at 96 dpi already,
// and its digits have nothing there.
SIZE ExtentOf(const std::string& text, HFONT font) {
  const std::wstring wide = win32::WideFromUtf8(text);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return {size.cx, metrics.tmAscent};
}

std::string WindowText(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return win32::Utf8FromWide(text);
}

// The text as a label draws it in `font`: one that shortens a long path in its middle shows what
// the system leaves of it in the label's client area, the others all of it.
std::string ShownText(HWND control, const std::string& text, HFONT font) {
  if ((::GetWindowLongPtrW(control, GWL_STYLE) & SS_ELLIPSISMASK) != SS_PATHELLIPSIS) {
    return text;
  }
  std::wstring wide = win32::WideFromUtf8(text);
  const int length = static_cast<int>(wide.size());
  // Room for the "..." that the system writes into the text it shortens, and the end.
  wide.append(5, L'\0');
  RECT client = ClientOf(control);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  ::DrawTextW(dc, wide.data(), length, &client,
              DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return win32::Utf8FromWide(wide.c_str());
}

// What the system sends a window that has moved to a monitor of another DPI: the new DPI and a
// rectangle for the window, its outer size scaled from the one it has. The system's suggestion is
// only near the size the window needs, whose title bar and borders keep their own sizes here.
RECT TellDpi(HWND window, int from, int to, POINT at) {
  RECT outer{};
  ::GetWindowRect(window, &outer);
  const RECT suggested{at.x, at.y, at.x + ::MulDiv(outer.right - outer.left, to, from),
                       at.y + ::MulDiv(outer.bottom - outer.top, to, from)};
  ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
  Pump(50);
  return suggested;
}

// The program as started from `folder`, which a first start also takes for its save folder; from
// its own folder when `folder` is empty.
class ApplicationIn : public win32::Win32Application {
 public:
  explicit ApplicationIn(std::string folder)
      : Win32Application("orindel-dpi-test"), folder_(std::move(folder)) {}
  std::string ProgramFolder() const override {
    return folder_.empty() ? Win32Application::ProgramFolder() : folder_;
  }

 private:
  std::string folder_;
};

// The window as Orindel.exe makes it, aware of each monitor's DPI, started from `folder`.
struct AwareWindow {
  explicit AwareWindow(std::string folder = {}) : app(std::move(folder)) {}
  PerMonitorAware aware;
  ApplicationIn app;
  Win32MainWindow window{app};
};

// The folders a window is started from: the tests' own, wherever the build tree is, and one deep
// down a tree, whose path no label of the layout shows whole at any DPI.
class ProgramFolders {
 public:
  ProgramFolders() {
    std::filesystem::path deep = dir_.path();
    for (const char* part :
         {"Orindel をダウンロードしたフォルダ", "一つ下のフォルダ",
          "a folder with a long name of its own", "もう一つ下のフォルダ", "保存先"}) {
      deep /= PathFromUtf8(part);
    }
    std::filesystem::create_directories(deep);
    deep_ = Utf8FromPath(deep);
  }
  std::vector<std::string> all() const { return {std::string(), deep_}; }

 private:
  TempDir dir_;
  std::string deep_;
};

// Starts the window, shows it without taking the focus, and tells it the DPI is 96, whatever its
// monitor's, so that a test's steps start from the layout's own pixels. False when the start-up
// failed.
bool StartAt96(Win32MainWindow& window) {
  if (!window.behaviour().OnLoad()) {
    return false;
  }
  window.Show(SW_SHOWNOACTIVATE);
  Pump(50);
  TellDpi(window.window(), window.dpi(), 96, {40, 30});
  return true;
}

// Every control's place, by its layout name.
std::map<std::string, RECT> Places(const Win32MainWindow& window) {
  std::map<std::string, RECT> places;
  for (const ControlLayout& c : MainWindowLayout().controls) {
    places[NameOf(c)] = PlaceOf(window.Control(NameOf(c)));
  }
  return places;
}

// What must hold at any DPI: every control lies inside its parent, those in the frame inside the
// frame's body, clear of its shadow band and of one another, and every text fits its control in
// that control's font.
void ExpectNothingClipped(const Win32MainWindow& window, int dpi) {
  const WindowLayout& layout = MainWindowLayout();
  HWND frame = window.Control("GFXFrameX");
  // The body is the frame less its shadow band, 8 pixels at 96 dpi.
  const RECT body{0, 0, Scaled(517, dpi), Scaled(281, dpi)};
  win32::FontCache fonts;
  std::vector<std::pair<std::string, RECT>> in_frame;
  for (const ControlLayout& c : layout.controls) {
    const std::string name = NameOf(c);
    HWND control = window.Control(name);
    const RECT place = PlaceOf(control);
    EXPECT_TRUE(Inside(place, ClientOf(::GetParent(control))))
        << name << " at " << Text(place) << ", " << dpi << " dpi";
    if (::GetParent(control) == frame) {
      EXPECT_TRUE(Inside(place, body)) << name << " at " << Text(place) << ", " << dpi << " dpi";
      in_frame.emplace_back(name, place);
    }
    // The text a control has, or the widest its layout gives it.
    std::string text = WindowText(control);
    if (text.empty()) {
      text = c.text;
    }
    if (text.empty() || (c.kind != ControlKind::kLabel && c.kind != ControlKind::kButton)) {
      continue;
    }
    // The button draws its caption itself, in its font at the window's DPI, within 3 pixels of
    // its edge.
    const bool button = c.kind == ControlKind::kButton;
    HFONT font = button ? fonts.Get(FontOf(*c.font), surface::DeviceScale::FromDpi(dpi))
                        : reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    const std::string shown = button ? text : ShownText(control, text, font);
    if (c.elide_middle) {
      // Shortened or not, a path keeps its last folder's name in sight.
      const std::string last = Utf8FromPath(PathFromUtf8(text).filename());
      EXPECT_TRUE(shown.ends_with(last)) << name << " shows \"" << shown << "\", " << dpi << " dpi";
    }
    const SIZE needed = ExtentOf(shown, font);
    const RECT client = ClientOf(control);
    const int margin = button ? 2 * Scaled(3, dpi) : 0;
    EXPECT_LE(needed.cx, client.right - margin)
        << name << " \"" << shown << "\", " << dpi << " dpi";
    EXPECT_LE(needed.cy, client.bottom - margin)
        << name << " \"" << shown << "\", " << dpi << " dpi";
  }
  for (std::size_t i = 0; i < in_frame.size(); ++i) {
    for (std::size_t j = i + 1; j < in_frame.size(); ++j) {
      RECT both{};
      EXPECT_FALSE(::IntersectRect(&both, &in_frame[i].second, &in_frame[j].second))
          << in_frame[i].first << " and " << in_frame[j].first << ", " << dpi << " dpi";
    }
  }
}

// The window starts at the DPI the system gives it (96 in the tests' prefix, 144 or 192 in one
// whose LogPixels says so) and centres itself at the size it has there, started from any folder.
TEST(Win32MainWindowDpi, OpensAtItsMonitorsDpiAndCentresItselfThere) {
  ORINDEL_REQUIRE_DESKTOP();
  const ProgramFolders folders;
  for (const std::string& folder : folders.all()) {
    SCOPED_TRACE("started from \"" + folder + "\"");
    AwareWindow aware(folder);
    Win32MainWindow& window = aware.window;
    const int dpi = static_cast<int>(::GetDpiForWindow(window.window()));
    ASSERT_GT(dpi, 0);
    EXPECT_EQ(window.dpi(), dpi);
    ASSERT_TRUE(window.behaviour().OnLoad());
    if (!folder.empty()) {
      ASSERT_EQ(WindowText(window.Control("lbl_Bun_Folder")), folder);
    }
    window.Show(SW_SHOWNOACTIVATE);
    Pump(50);
    const RECT client = ClientOf(window.window());
    EXPECT_EQ(client.right, Scaled(545, dpi));
    EXPECT_EQ(client.bottom, Scaled(312, dpi));
    EXPECT_EQ(FontHeightOf(window.Control("lbl(2)")), Scaled(13, dpi));

    RECT outer{};
    ::GetWindowRect(window.window(), &outer);
    const int screen_width = ::GetSystemMetrics(SM_CXSCREEN);
    const int screen_height = ::GetSystemMetrics(SM_CYSCREEN);
    // The placement's own rounding goes through twips: a pixel either way. A window larger than
    // the screen (192 dpi on the test desktop's 1024 x 768) is kept on it by the window manager,
    // wherever it asked to be.
    if (outer.right - outer.left <= screen_width) {
      EXPECT_NEAR(outer.left, (screen_width - (outer.right - outer.left)) / 2, 1);
    }
    if (outer.bottom - outer.top <= screen_height) {
      EXPECT_NEAR(outer.top, (screen_height - (outer.bottom - outer.top)) / 3, 1);
    }
    ExpectNothingClipped(window, dpi);
  }
}

// Told of a new DPI, the window takes the place the system suggests with the layout's client
// area at that DPI, and lays out, sizes and fonts every control again; back at 96 dpi every
// control is where it started. So it does whatever folder it was started from.
TEST(Win32MainWindowDpi, LaysItselfOutAgainAtEveryDpiItIsTold) {
  ORINDEL_REQUIRE_DESKTOP();
  struct Row {
    int dpi;
    SIZE client;
    int text_height;      // the 9.75-point font's character height
    int progress_height;  // the progress count's 20.25 points, bold
    int name_column;      // the list's two columns, 4000 and 1250 twips
    int size_column;
  };
  const Row rows[] = {
      {144, {818, 468}, 20, 41, 401, 125},
      {192, {1090, 624}, 26, 54, 534, 166},
      {120, {681, 390}, 16, 34, 334, 104},
      {96, {545, 312}, 13, 27, 267, 83},
  };
  const ProgramFolders folders;
  for (const std::string& folder : folders.all()) {
    SCOPED_TRACE("started from \"" + folder + "\"");
    AwareWindow aware(folder);
    Win32MainWindow& window = aware.window;
    // From 96 dpi, whatever the monitor's: the table's last row comes back to it.
    ASSERT_TRUE(StartAt96(window));
    if (!folder.empty()) {
      ASSERT_EQ(WindowText(window.Control("lbl_Bun_Folder")), folder);
    }
    const std::map<std::string, RECT> at_96 = Places(window);
    HWND list = window.Control("ListV");

    int from = 96;
    for (const Row& row : rows) {
      SCOPED_TRACE(std::to_string(row.dpi) + " dpi");
      const POINT at{40 + row.dpi / 8, 30 + row.dpi / 16};
      TellDpi(window.window(), from, row.dpi, at);
      from = row.dpi;
      EXPECT_EQ(window.dpi(), row.dpi);

      RECT outer{};
      ::GetWindowRect(window.window(), &outer);
      EXPECT_EQ(outer.left, at.x);
      EXPECT_EQ(outer.top, at.y);
      const RECT client = ClientOf(window.window());
      EXPECT_EQ(client.right, row.client.cx);
      EXPECT_EQ(client.bottom, row.client.cy);

      const RECT frame = PlaceOf(window.Control("GFXFrameX"));
      EXPECT_EQ(frame.left, Scaled(12, row.dpi));
      EXPECT_EQ(frame.right - frame.left, Scaled(525, row.dpi));
      EXPECT_EQ(FontHeightOf(window.Control("lbl(2)")), row.text_height);
      EXPECT_EQ(FontHeightOf(window.Control("lbl_Bun_File")), row.text_height);
      EXPECT_EQ(FontHeightOf(list), row.text_height);
      EXPECT_EQ(FontHeightOf(window.Control("lbl_Cnt")), row.progress_height);
      EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), row.name_column);
      EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), row.size_column);
      ExpectNothingClipped(window, row.dpi);
    }
    const std::map<std::string, RECT> back = Places(window);
    for (const auto& [name, place] : at_96) {
      EXPECT_TRUE(::EqualRect(&back.at(name), &place))
          << name << " came back at " << Text(back.at(name)) << ", not " << Text(place);
    }
  }
}

// A size given from outside, as Wine's desktop gives a late one after a move, is put back to the
// layout's client area.
TEST(Win32MainWindowDpi, ASizeFromOutsideIsPutBackToTheLayouts) {
  ORINDEL_REQUIRE_DESKTOP();
  AwareWindow aware;
  Win32MainWindow& window = aware.window;
  ASSERT_TRUE(StartAt96(window));
  RECT outer{};
  ::GetWindowRect(window.window(), &outer);
  ::SetWindowPos(window.window(), nullptr, 0, 0, outer.right - outer.left - 1,
                 outer.bottom - outer.top - 5, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump(50);
  const RECT client = ClientOf(window.window());
  EXPECT_EQ(client.right, 545);
  EXPECT_EQ(client.bottom, 312);
}

// A column the user has dragged keeps the width given it, scaled with the DPI and back, rather
// than the layout's.
TEST(Win32MainWindowDpi, AColumnKeepsTheWidthItWasDraggedToAcrossDpis) {
  ORINDEL_REQUIRE_DESKTOP();
  AwareWindow aware;
  Win32MainWindow& window = aware.window;
  ASSERT_TRUE(StartAt96(window));
  HWND list = window.Control("ListV");
  ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, 300);
  const struct {
    int dpi;
    int name_column;
  } rows[] = {{144, 450}, {192, 600}, {96, 300}};
  int from = 96;
  for (const auto& row : rows) {
    TellDpi(window.window(), from, row.dpi, {40, 30});
    from = row.dpi;
    EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), row.name_column) << row.dpi << " dpi";
  }
}

}  // namespace
}  // namespace orindel::ui
