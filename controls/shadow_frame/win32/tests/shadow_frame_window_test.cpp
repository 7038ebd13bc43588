// The frame in a real Win32 window under Wine: its picture on the screen, behind its children,
// and through a label that shows its container.
#include "shadow_frame_window.h"

#include <gtest/gtest.h>

#include "test_desktop.h"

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
  surface::MemoryPropertyStore store;
  store.Set("shadowdepth", std::int32_t{8});
  store.Set("backcolouris", std::int32_t{1});
  frame.Load(store);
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

}  // namespace
}  // namespace orindel::controls
