#include "toolkit/surface/device_scale.h"

#include <gtest/gtest.h>

#include <limits>

#include "toolkit/surface/font_description.h"

namespace orindel::surface {
namespace {

// One row a scale: what a one-pixel line, the layout's 8-pixel shadow, the 113 x 25 button and
// the 9.75-point caption font come to. Halves go up, as MulDiv's do; a line is never thinner
// than one pixel.
struct ScaleCase {
  DeviceScale scale;
  int line, shadow, width, height, font;
};

TEST(DeviceScaleTest, RoundsLinesAndLengthsToWholeDevicePixelsHalvesUp) {
  const ScaleCase rows[] = {
      {DeviceScale(), 1, 8, 113, 25, 13},
      {DeviceScale::FromDpi(96), 1, 8, 113, 25, 13},
      {DeviceScale::FromDpi(120), 1, 10, 141, 31, 16},
      {DeviceScale::FromDpi(144), 2, 12, 170, 38, 20},
      {DeviceScale::FromRatio(1.5), 2, 12, 170, 38, 20},
      {DeviceScale::FromDpi(168), 2, 14, 198, 44, 23},
      {DeviceScale::FromDpi(192), 2, 16, 226, 50, 26},
      {DeviceScale::FromRatio(2.5), 3, 20, 283, 63, 33},
      {DeviceScale::FromRatio(0.5), 1, 4, 57, 13, 7},
  };
  FontDescription caption;
  caption.size = 9.75;
  for (const ScaleCase& row : rows) {
    const double r = row.scale.Ratio();
    EXPECT_EQ(row.scale.Line(), row.line) << r;
    EXPECT_EQ(row.scale.Line(8), row.shadow) << r;
    EXPECT_EQ(row.scale.Length(113), row.width) << r;
    EXPECT_EQ(row.scale.Length(25), row.height) << r;
    EXPECT_EQ(FontPixelHeight(caption, row.scale), row.font) << r;
  }
  EXPECT_EQ(DeviceScale::FromDpi(144).Line(0), 0);
}

TEST(DeviceScaleTest, ARatioThatIsNoPositiveNumberIsOne) {
  for (const double ratio : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(DeviceScale::FromRatio(ratio).IsOne()) << ratio;
  }
  EXPECT_TRUE(DeviceScale::FromDpi(0).IsOne());
  EXPECT_FALSE(DeviceScale::FromDpi(144).IsOne());
}

// The font is scaled from its height at 96 dpi, which is rounded first: 11 points are 15 pixels,
// so 23 at 1.5 (22.5 up), where 11 points at 144 dpi would be 22.
TEST(DeviceScaleTest, AFontsHeightIsScaledFromItsWholePixelsAt96Dpi) {
  FontDescription font;
  font.size = 11;
  EXPECT_EQ(FontPixelHeight(font), 15);
  EXPECT_EQ(FontPixelHeight(font, DeviceScale::FromDpi(144)), 23);
  font.size = 20.25;
  EXPECT_EQ(FontPixelHeight(font), 27);
  EXPECT_EQ(FontPixelHeight(font, DeviceScale::FromDpi(192)), 54);
}

// Where a host counts the client area in: a Qt widget in 96-dpi pixels, a Win32 window in device
// pixels.
TEST(ResolutionTest, TheImageIsTheClientSizeScaledOnlyWhereTheClientCountsNoDevicePixels) {
  const Resolution widget{DeviceScale::FromRatio(1.5), false};
  const Resolution window{DeviceScale::FromDpi(144), true};
  EXPECT_EQ(widget.DevicePixels(113), 170);
  EXPECT_EQ(widget.ClientLine(), 1);
  EXPECT_EQ(window.DevicePixels(170), 170);
  EXPECT_EQ(window.ClientLine(), 2);
  EXPECT_EQ(Resolution{}.DevicePixels(113), 113);
}

}  // namespace
}  // namespace orindel::surface
