// The button in a real Win32 window under Wine: what the screen shows of it, and the two
// notices the system gives only on request, the pointer's leaving and the form's activation.
#include "controls/xp_button/win32/xp_button_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/xp_button/tests/layout_font.h"
#include "controls/xp_button/xp_button_painter.h"
#include "toolkit/win32/gdi_text_renderer.h"
#include "toolkit/win32/tests/test_desktop.h"

namespace orindel::controls {
namespace {

using testing::LayoutFont;
using win32::testing::Eventually;
using win32::testing::MovePointer;
using win32::testing::OnScreen;
using win32::testing::Pump;
using win32::testing::ScreenPixel;
using win32::testing::TestWindow;

constexpr int kLeft = 12, kTop = 12, kWidth = 77, kHeight = 25;

surface::MemoryPropertyStore Stored(const std::string& caption) {
  surface::MemoryPropertyStore store;
  store.Set("caption", caption);
  store.Set("font", LayoutFont());
  return store;
}

std::unique_ptr<XpButtonWindow> MakeButton(HWND parent, int left, const std::string& caption) {
  auto button =
      std::make_unique<XpButtonWindow>(parent, win32::Bounds{left, kTop, kWidth, kHeight});
  button->Load(Stored(caption));
  return button;
}

// Another window to take the foreground, away from the form so that it covers nothing of it.
class OtherWindow {
 public:
  OtherWindow() : window_(60, 40) {
    ::SetWindowPos(window_.window(), nullptr, 600, 500, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  HWND window() const { return window_.window(); }

 private:
  TestWindow window_;
};

void Activate(HWND window) {
  ::SetForegroundWindow(window);
  ::SetActiveWindow(window);
  Pump(100);
}

// The image goes on screen pixel for pixel, and the shape leaves the four corner pixels to the
// container beneath.
TEST(XpButtonWindow, PutsItsImageOnTheScreenWithinItsShape) {
  ORINDEL_REQUIRE_DESKTOP();
  TestWindow form(200, 60);
  auto button = MakeButton(form.window(), kLeft, "終了");
  Pump(200);
  surface::Surface normal(kWidth, kHeight);
  PaintBody(normal, ButtonState::kNormal);
  const POINT origin = OnScreen(button->window(), 0, 0);
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}}) {
    EXPECT_EQ(ScreenPixel(origin.x + x, origin.y + y), 0x00E0E0E0u) << x << "," << y;
  }
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {1, 0}, {0, 1}, {1, 1}, {2, 5}, {76, 12}, {38, 24}, {38, 23}}) {
    EXPECT_EQ(ScreenPixel(origin.x + x, origin.y + y), normal.GetPixel(x, y)) << x << "," << y;
  }
  // The caption is drawn in the layout's font: some pixels of the middle are no face colour.
  const surface::Surface& image = button->Button().Image();
  int text_pixels = 0;
  for (int x = 20; x < 57; ++x) {
    const surface::Colour c = image.GetPixel(x, 12);
    text_pixels += (c & 0xFF) < 0x80 ? 1 : 0;
  }
  EXPECT_GT(text_pixels, 0) << "no caption";
}

// The main window at another DPI gives the button its DPI and then its size in device pixels: the
// picture is drawn at once at the window's present size, and again at the new one, with lines a
// device line wide and the caption at its scaled height; the shape leaves out corner squares as
// wide as a line, and the screen shows the picture within it.
TEST(XpButtonWindow, DrawsAtItsDpiOnTheWindowsOwnPixels) {
  ORINDEL_REQUIRE_DESKTOP();
  TestWindow form(260, 100);
  auto button = MakeButton(form.window(), kLeft, "終了");
  win32::GdiTextRenderer text;
  struct Row {
    int dpi;
    int w, h;  // the 77 x 25 button at that DPI
    int line;
  };
  for (const Row& row : {Row{144, 116, 38, 2}, Row{192, 154, 50, 2}, Row{96, 77, 25, 1}}) {
    SCOPED_TRACE(row.dpi);
    const surface::DeviceScale scale = surface::DeviceScale::FromDpi(row.dpi);
    ButtonLook look;
    look.caption = "終了";
    look.font = LayoutFont();
    const auto expected = [&](int w, int h) {
      surface::Surface s(w, h);
      look.has_focus = button->Button().HasFocus();
      PaintButton(s, button->Button().CurrentState(), look, &text, scale);
      return s;
    };
    const auto same = [](const surface::Surface& a, const surface::Surface& b) {
      return a.Width() == b.Width() && a.Height() == b.Height() &&
             std::equal(a.Bits(), a.Bits() + a.Width() * a.Height(), b.Bits());
    };
    // At the size the window has
    const int old_w = button->Button().Image().Width();
    const int old_h = button->Button().Image().Height();
    button->SetDpi(row.dpi);
    EXPECT_TRUE(same(button->Button().Image(), expected(old_w, old_h)));
    // At the size for the DPI
    ::SetWindowPos(button->window(), nullptr, kLeft, kTop, row.w, row.h,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(100);
    const surface::Surface& image = button->Button().Image();
    ASSERT_TRUE(same(image, expected(row.w, row.h)));

    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(button->window(), shape), ERROR);
    const POINT origin = OnScreen(button->window(), 0, 0);
    for (int y = 0; y < row.h; ++y) {
      for (int x = 0; x < row.w; ++x) {
        const bool corner =
            (x < row.line || x >= row.w - row.line) && (y < row.line || y >= row.h - row.line);
        ASSERT_EQ(::PtInRegion(shape, x, y) != FALSE, !corner) << x << "," << y;
      }
    }
    ::DeleteObject(shape);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {0, 0}, {row.line - 1, row.line - 1}, {row.w - 1, row.h - 1}}) {
      EXPECT_EQ(ScreenPixel(origin.x + x, origin.y + y), 0x00E0E0E0u) << x << "," << y;
    }
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {row.line, 0}, {0, row.line}, {row.w / 2, row.line}, {row.w / 2, row.h / 2}}) {
      EXPECT_EQ(ScreenPixel(origin.x + x, origin.y + y), image.GetPixel(x, y)) << x << "," << y;
    }
  }
}

// What the pointer, a click and the form's activation make the button show, one step a row.
TEST(XpButtonWindow, FollowsThePointerAndItsForm) {
  ORINDEL_REQUIRE_DESKTOP();
  TestWindow form(200, 60);
  auto button = MakeButton(form.window(), kLeft, "終了");
  int clicks = 0;
  std::vector<bool> activations;
  button->on_click = [&] { ++clicks; };
  button->on_form_activate = [&](bool active) { activations.push_back(active); };
  // The form was active before the button came: its activation is news only after another
  // window had the foreground.
  OtherWindow other;
  Activate(form.window());
  ASSERT_TRUE(button->Button().FormActive()) << "no WM_ACTIVATE reached the button";
  activations.clear();
  const POINT inside = OnScreen(button->window(), kWidth / 2, kHeight / 2);
  const POINT beside = OnScreen(form.window(), 150, 40);

  enum class Step { kOver, kAway, kClick, kDeactivate, kActivate };
  struct Row {
    Step step;
    ButtonState shown;
    int clicks;
    const char* what;
  };
  const Row rows[] = {
      {Step::kOver, ButtonState::kHot, 0, "the pointer comes over it"},
      {Step::kAway, ButtonState::kNormal, 0, "the pointer leaves it"},
      {Step::kClick, ButtonState::kHot, 1, "a click inside"},
      {Step::kAway, ButtonState::kFocused, 1, "the pointer leaves the focused button"},
      {Step::kDeactivate, ButtonState::kNormal, 1, "another window is activated"},
      {Step::kActivate, ButtonState::kFocused, 1, "the form is activated again"},
  };
  for (const Row& row : rows) {
    switch (row.step) {
      case Step::kOver:
        MovePointer(inside.x - 3, inside.y);
        MovePointer(inside.x, inside.y);
        break;
      case Step::kAway:
        MovePointer(beside.x, beside.y);
        break;
      case Step::kClick:
        win32::testing::Click(inside.x, inside.y);
        break;
      case Step::kDeactivate:
        Activate(other.window());
        break;
      case Step::kActivate:
        Activate(form.window());
        break;
    }
    EXPECT_TRUE(Eventually([&] { return button->Button().CurrentState() == row.shown; }, 2000))
        << row.what << ": state " << static_cast<int>(button->Button().CurrentState());
    EXPECT_EQ(clicks, row.clicks) << row.what;
  }
  EXPECT_EQ(activations, (std::vector<bool>{false, true}));
}

// Each button watches the form on its own: whichever ends first, the other goes on hearing of
// the form's activation.
TEST(XpButtonWindow, AButtonThatEndsLeavesTheOthersWatchingTheForm) {
  ORINDEL_REQUIRE_DESKTOP();
  for (const int ending : {0, 1}) {
    TestWindow form(200, 60);
    std::unique_ptr<XpButtonWindow> buttons[2] = {MakeButton(form.window(), kLeft, "&OK"),
                                                  MakeButton(form.window(), kLeft + 90, "&Cancel")};
    OtherWindow other;
    Activate(form.window());
    buttons[ending].reset();
    XpButtonWindow& left = *buttons[1 - ending];
    Activate(other.window());
    EXPECT_TRUE(Eventually([&] { return !left.Button().FormActive(); }, 2000)) << ending;
    Activate(form.window());
    EXPECT_TRUE(Eventually([&] { return left.Button().FormActive(); }, 2000)) << ending;
  }
}

// Alt and a caption's access key click that button, wherever the focus is in the form.
TEST(XpButtonWindow, AltAndTheAccessKeyClickTheButton) {
  ORINDEL_REQUIRE_DESKTOP();
  TestWindow form(200, 60);
  auto ok = MakeButton(form.window(), kLeft, "&OK");
  auto cancel = MakeButton(form.window(), kLeft + 90, "&Cancel");
  int ok_clicks = 0, cancel_clicks = 0;
  ok->on_click = [&] { ++ok_clicks; };
  cancel->on_click = [&] { ++cancel_clicks; };
  Activate(form.window());
  ::SetFocus(cancel->window());
  Pump(50);
  win32::testing::PressKey('O', false, true);
  EXPECT_EQ(ok_clicks, 1);
  EXPECT_EQ(cancel_clicks, 0);
  win32::testing::PressKey('C', false, true);
  EXPECT_EQ(cancel_clicks, 1);
  EXPECT_EQ(ok_clicks, 1);
}

}  // namespace
}  // namespace orindel::controls
