// The frame in a real Win32 window under Wine: its picture on the screen, behind its children,
// and through a label that shows its container.
#include "controls/shadow_frame/win32/shadow_frame_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "controls/shadow_frame/frame_painter.h"
#include "controls/shadow_frame/tests/layout_store.h"
#include "toolkit/win32/tests/test_desktop.h"

namespace orindel::controls {
namespace {

using win32::testing::OnScreen;
using win32::testing::Pump;
using win32::testing::ScreenPixel;
using win32::testing::TestWindow;

TEST(ShadowFrameWindow, ShowsItsPictureBehindItsChildren) {
  ORINDEL_REQUIRE_DESKTOP();
  TestWindow form(300, 200);
  ShadowFrameWindow frame(form.window(), {12, 12, 240, 150}, 0x00E0E0E0);
  frame.Load(testing::LayoutStore());
  // A label without a background of its own, over the frame's body and its shadow.
  win32::Win32Label::Options options;
  options.transparent = true;
  win32::Win32Label label(frame.window(), {200, 40, 40, 30}, options);
  Pump(200);

  const surface::Surface& picture = frame.Frame().Image();
  ASSERT_EQ(picture.Width(), 240);
  ASSERT_EQ(picture.Height(), 150);
  const POINT origin = OnScreen(frame.window(), 0, 0);
  // The body, its outline, the shadow's rings (each a grey step lighter) and the corner beyond.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {100, 70}, {0, 70}, {100, 0}, {233, 70}, {236, 70}, {239, 70}, {120, 145}, {239, 0}}) {
    EXPECT_EQ(ScreenPixel(origin.x + x, origin.y + y), picture.GetPixel(x, y)) << x << "," << y;
  }
  // Through the label, at its corners and across the shadow's edge.
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{200, 40}, {230, 50}, {235, 55}, {239, 69}}) {
    EXPECT_EQ(ScreenPixel(origin.x + x, origin.y + y), picture.GetPixel(x, y))
        << "through the label at " << x << "," << y;
  }
}

// At 144 and 192 dpi the frame paints its picture on the window's own pixels, with its outline a
// line of that DPI and its shadow scaled from its 96-dpi width, and the screen shows it.
TEST(ShadowFrameWindow, PaintsAtItsDpiOnTheWindowsOwnPixels) {
  ORINDEL_REQUIRE_DESKTOP();
  TestWindow form(500, 320);
  ShadowFrameWindow frame(form.window(), {12, 12, 240, 150}, 0x00E0E0E0);
  frame.Load(testing::LayoutStore());
  struct Row {
    int dpi;
    int w, h;  // the 240 x 150 frame at that DPI
    int outline, shadow;
  };
  for (const Row& row : {Row{144, 360, 225, 2, 12}, Row{192, 480, 300, 2, 16}}) {
    SCOPED_TRACE(row.dpi);
    frame.SetDpi(row.dpi);
    ::SetWindowPos(frame.window(), nullptr, 12, 12, row.w, row.h, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(100);
    const surface::Surface& picture = frame.Frame().Image();
    ASSERT_EQ(picture.Width(), row.w);
    ASSERT_EQ(picture.Height(), row.h);
    surface::Surface expected(row.w, row.h);
    DrawFrame(expected, frame.Frame().Properties(), {row.w * 15.0, row.h * 15.0, 15, 0x00E0E0E0},
              surface::DeviceScale::FromDpi(row.dpi));
    ASSERT_TRUE(std::equal(picture.Bits(), picture.Bits() + row.w * row.h, expected.Bits()));
    // The outline's last black column, the body, the shadow's first and last rings
    const int body_w = row.w - row.shadow;
    EXPECT_EQ(picture.GetPixel(body_w - row.outline, 70), 0u);
    EXPECT_EQ(picture.GetPixel(body_w - row.outline - 1, 70), 0x00E0E0E0u);
    EXPECT_EQ(picture.GetPixel(row.w - 1, 70), 0x00DCDCDCu);
    const POINT origin = OnScreen(frame.window(), 0, 0);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 70},
                                                               {100, 70},
                                                               {body_w - 1, 70},
                                                               {body_w, 70},
                                                               {row.w - 1, 70},
                                                               {120, row.h - 1}}) {
      EXPECT_EQ(ScreenPixel(origin.x + x, origin.y + y), picture.GetPixel(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace orindel::controls
