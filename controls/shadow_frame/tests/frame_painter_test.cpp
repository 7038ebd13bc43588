#include "controls/shadow_frame/frame_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orindel::controls {
namespace {

using surface::Rgb;
using surface::Surface;

constexpr Colour Grey(int v) {
  return Rgb(v, v, v);
}
constexpr Colour kWindowGrey = 0x00E0E0E0;

FrameProperties Defaults(Colour container) {
  FrameProperties p;
  p.fill_colour = container;
  p.back_colour = container;
  return p;
}

// The main window's instance: 7875 x 4335 twips, shadow depth 8, its own background colour.
FrameProperties MainWindowFrame() {
  FrameProperties p = Defaults(kWindowGrey);
  p.shadow_depth = 8;
  p.back_colour_is = 1;
  return p;
}

Surface Paint(const FrameProperties& p, int w, int h, Colour container = kWindowGrey) {
  Surface s(w, h);
  EXPECT_TRUE(DrawFrame(s, p, {w * 15.0, h * 15.0, 15, container}));
  return s;
}

std::vector<Colour> Column(const Surface& s, int x, int first_y, int last_y) {
  std::vector<Colour> out;
  for (int y = first_y; y <= last_y; ++y)
    out.push_back(s.GetPixel(x, y));
  return out;
}
std::vector<Colour> Row(const Surface& s, int y, int first_x, int last_x) {
  std::vector<Colour> out;
  for (int x = first_x; x <= last_x; ++x)
    out.push_back(s.GetPixel(x, y));
  return out;
}

TEST(DrawFrameTest, DefaultsGiveASquareBodyWithAFivePixelShadow) {
  const Surface s = Paint(Defaults(kWindowGrey), 100, 60);
  const std::vector<Colour> shadow = {Grey(124), Grey(148), Grey(172), Grey(196), Grey(220)};
  // Ring 0, grey 100, lies under the body's outline
  EXPECT_EQ(Row(s, 30, 94, 99),
            (std::vector<Colour>{0, Grey(124), Grey(148), Grey(172), Grey(196), Grey(220)}));
  EXPECT_EQ(Column(s, 50, 55, 59), shadow);
  EXPECT_EQ(s.GetPixel(0, 0), 0u);
  EXPECT_EQ(s.GetPixel(50, 30), kWindowGrey);
  // Ring i's right edge starts at row 2D - i, its bottom edge at column 2D - i: above ring 1's
  // start, column 95 holds the top edges of the outer rings
  EXPECT_EQ(Column(s, 95, 5, 9),
            (std::vector<Colour>{Grey(220), Grey(196), Grey(172), Grey(148), Grey(124)}));
  EXPECT_EQ(Column(s, 99, 4, 5), (std::vector<Colour>{kWindowGrey, Grey(220)}));
  EXPECT_EQ(Row(s, 59, 4, 5), (std::vector<Colour>{kWindowGrey, Grey(220)}));
}

TEST(DrawFrameTest, MainWindowInstanceShowsTheGreys115To220) {
  const Surface s = Paint(MainWindowFrame(), 525, 289);
  std::vector<Colour> greys;
  for (int i = 1; i <= 8; ++i)
    greys.push_back(Grey(100 + 15 * i));
  EXPECT_EQ(Row(s, 150, 517, 524), greys);
  EXPECT_EQ(Column(s, 300, 281, 288), greys);
  // Body Rectangle(0, 0, 517, 281): black outline, grey inside
  EXPECT_EQ(s.GetPixel(516, 150), 0u);
  EXPECT_EQ(s.GetPixel(300, 280), 0u);
  EXPECT_EQ(s.GetPixel(0, 0), 0u);
  EXPECT_EQ(s.GetPixel(515, 279), kWindowGrey);
  // The outermost corner is ring 8's; above ring 1's start lies the background
  EXPECT_EQ(s.GetPixel(524, 288), Grey(220));
  EXPECT_EQ(Column(s, 517, 13, 15), (std::vector<Colour>{Grey(145), Grey(130), Grey(115)}));
  EXPECT_EQ(Column(s, 524, 7, 8), (std::vector<Colour>{kWindowGrey, Grey(220)}));
}

TEST(DrawFrameTest, WithoutTheShadowTheBodyFillsTheFrame) {
  FrameProperties p = Defaults(kWindowGrey);
  p.show_shadow = false;
  p.fill_colour = Rgb(10, 20, 30);
  const Surface s = Paint(p, 40, 30);
  EXPECT_EQ(Row(s, 15, 38, 39), (std::vector<Colour>{Rgb(10, 20, 30), 0}));
  EXPECT_EQ(Column(s, 20, 28, 29), (std::vector<Colour>{Rgb(10, 20, 30), 0}));
  EXPECT_EQ(s.GetPixel(39, 29), 0u);
}

TEST(DrawFrameTest, AnotherStylePaintsOnlyTheBackground) {
  FrameProperties p = Defaults(kWindowGrey);
  p.frame_style = 2;
  p.back_colour_is = 1;
  p.back_colour = Rgb(1, 2, 3);
  const Surface s = Paint(p, 30, 20);
  for (int y = 0; y < 20; ++y) {
    EXPECT_EQ(Row(s, y, 0, 29), std::vector<Colour>(30, Rgb(1, 2, 3))) << y;
  }
}

TEST(DrawFrameTest, RoundedWithoutCornerDepthIsTheSquareFrame) {
  // All three smoothing areas are empty then, and the rounded outline has no curve.
  FrameProperties p = Defaults(kWindowGrey);
  p.frame_style = 0;
  p.corner_depth = 0;
  const Surface rounded = Paint(p, 60, 40);
  p.frame_style = 1;
  const Surface square = Paint(p, 60, 40);
  EXPECT_TRUE(std::equal(rounded.Bits(), rounded.Bits() + 60 * 40, square.Bits()));
}

TEST(DrawFrameTest, RoundedStyleRoundsBodyAndShadowAndKeepsTheStraightBands) {
  FrameProperties p = Defaults(kWindowGrey);
  p.frame_style = 0;
  const Surface s = Paint(p, 100, 60);
  EXPECT_EQ(s.GetPixel(0, 0), kWindowGrey);
  EXPECT_EQ(s.GetPixel(0, 30), 0u);
  EXPECT_EQ(s.GetPixel(99, 59), kWindowGrey);
  EXPECT_EQ(Row(s, 30, 95, 99),
            (std::vector<Colour>{Grey(124), Grey(148), Grey(172), Grey(196), Grey(220)}));
  // The curve of the shadow's corner holds only shadow greys after the smoothing: every pixel
  // between the body's corner and the outermost ring along the diagonal is darker than the
  // background.
  for (int k = 0; k < 4; ++k) {
    EXPECT_LT(surface::RedOf(s.GetPixel(93 + k, 53 + k)), 224) << k;
  }
}

// The main window's frame at a scale, in device pixels: the outline a line of the scale thick,
// the shadow ShadowDepth lines wide with a ring to a device pixel, from a grey next to the body
// to the 96-dpi picture's outermost grey 220 in even steps.
struct ScaledFrameCase {
  int dpi;
  int w, h;        // the 525 x 289 frame in device pixels
  int outline;     // device pixels
  int shadow;      // device pixels
  int first_grey;  // the ring next to the body
  int step;        // from ring to ring; 120 over the rings
};

TEST(DrawFrameTest, AtAScaleTheOutlineAndShadowAreWholeDevicePixelsScaledFrom96Dpi) {
  const ScaledFrameCase rows[] = {
      {96, 525, 289, 1, 8, 115, 15},
      {144, 788, 434, 2, 12, 110, 10},
      {192, 1050, 578, 2, 16, 107, 0},  // 7.5 a ring: 107, 115, 122, ... 220
  };
  for (const ScaledFrameCase& row : rows) {
    SCOPED_TRACE(row.dpi);
    Surface s(row.w, row.h);
    ASSERT_TRUE(DrawFrame(s, MainWindowFrame(), {row.w * 15.0, row.h * 15.0, 15, kWindowGrey},
                          surface::DeviceScale::FromDpi(row.dpi)));
    const int body_w = row.w - row.shadow;
    const int body_h = row.h - row.shadow;
    const int mid_x = body_w / 2;
    const int mid_y = body_h / 2;
    // The outline, as thick on every side, and the grey inside
    for (int k = 0; k < row.outline; ++k) {
      EXPECT_EQ(s.GetPixel(k, mid_y), 0u) << k;
      EXPECT_EQ(s.GetPixel(body_w - 1 - k, mid_y), 0u) << k;
      EXPECT_EQ(s.GetPixel(mid_x, k), 0u) << k;
      EXPECT_EQ(s.GetPixel(mid_x, body_h - 1 - k), 0u) << k;
    }
    EXPECT_EQ(s.GetPixel(row.outline, mid_y), kWindowGrey);
    EXPECT_EQ(s.GetPixel(body_w - 1 - row.outline, mid_y), kWindowGrey);
    EXPECT_EQ(s.GetPixel(mid_x, row.outline), kWindowGrey);
    EXPECT_EQ(s.GetPixel(mid_x, body_h - 1 - row.outline), kWindowGrey);
    // The shadow right of the body and below it: a ring to a column, lighter outwards
    const std::vector<Colour> right = Row(s, mid_y, body_w, row.w - 1);
    EXPECT_EQ(right, Column(s, mid_x, body_h, row.h - 1));
    ASSERT_EQ(right.size(), static_cast<std::size_t>(row.shadow));
    EXPECT_EQ(right.front(), Grey(row.first_grey));
    EXPECT_EQ(right.back(), Grey(220));
    for (std::size_t i = 1; i < right.size(); ++i) {
      EXPECT_GT(surface::RedOf(right[i]), surface::RedOf(right[i - 1])) << i;
      if (row.step != 0) {
        EXPECT_EQ(surface::RedOf(right[i]) - surface::RedOf(right[i - 1]), row.step) << i;
      }
    }
  }
}

TEST(SmoothShadowCornersTest, MeansRoundHalfToEven) {
  for (const auto& [n, expected] : {std::pair{100, 100}, {101, 102}}) {
    // One background pixel at (6, 6) in the bottom-right area of a 10 x 10 frame, corner 2
    Surface s(10, 10);
    s.SetBackColour(kWindowGrey);
    s.Clear();
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        if (x != 6 || y != 6)
          s.SetPixel(x, y, Grey(50));
    s.SetPixel(6, 5, Grey(n));
    s.SetPixel(7, 6, Grey(n));
    s.SetPixel(6, 7, Grey(n + 1));
    s.SetPixel(5, 6, Grey(n + 1));
    SmoothShadowCorners(s, 10, 10, 2, 20);
    EXPECT_EQ(s.GetPixel(6, 6), Grey(expected)) << n;
  }
}

TEST(SmoothShadowCornersTest, ReadsPixelsAlreadyRewrittenInThePass) {
  // Two background pixels, (6, 6) then (6, 7) below it: the second mean takes the first's new
  // colour, (131 + 3 x 100) / 4 = 107.75, not its old one.
  Surface s(10, 10);
  s.SetBackColour(Grey(224));
  s.Clear();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      if (x != 6 || (y != 6 && y != 7))
        s.SetPixel(x, y, Grey(100));
  SmoothShadowCorners(s, 10, 10, 2, 20);
  EXPECT_EQ(s.GetPixel(6, 6), Grey(131));
  EXPECT_EQ(s.GetPixel(6, 7), Grey(108));
}

TEST(StepColourTest, DividesBeforeItMultiplies) {
  EXPECT_EQ(StepColour(Grey(100), Grey(224), 8, 8), Grey(220));
  EXPECT_EQ(StepColour(Grey(100), Grey(224), 8, 1), Grey(115));
  // The shadow colour of an opacity of 50 on grey 224: 2 x 50, not 112
  EXPECT_EQ(StepColour(0, Grey(224), 100, 50), Grey(100));
  EXPECT_EQ(StepColour(0, Grey(224), 100, 100), Grey(200));
  EXPECT_EQ(StepColour(0, Grey(224), 100, 0), 0u);
  EXPECT_EQ(StepColour(Rgb(10, 200, 30), Rgb(250, 0, 90), 3, 2), Rgb(170, 68, 70));
}

TEST(SplitColourTest, TruncatesTheSignedValue) {
  const ColourChannels plain = SplitColour(0x00E0C0A0);
  EXPECT_EQ((std::vector<int>{plain.red, plain.green, plain.blue}),
            (std::vector<int>{0xA0, 0xC0, 0xE0}));
  // COLOR_WINDOW's reference is used as a plain value
  const ColourChannels system = SplitColour(0x80000005);
  EXPECT_EQ((std::vector<int>{system.red, system.green, system.blue}), (std::vector<int>{5, 1, 1}));
}

TEST(TwipsToPixelsTest, RoundsTwiceHalvesToEven) {
  EXPECT_EQ(TwipsToPixels(7875, 15), 525);
  EXPECT_EQ(TwipsToPixels(4335, 15), 289);
  EXPECT_EQ(TwipsToPixels(25, 10), 2);    // 2.5
  EXPECT_EQ(TwipsToPixels(35, 10), 4);    // 3.5
  EXPECT_EQ(TwipsToPixels(24.5, 1), 24);  // the twips first
  EXPECT_EQ(TwipsToPixels(32767, 15), 2184);
  EXPECT_EQ(TwipsToPixels(32768, 15), std::nullopt);
}

TEST(NeighbourPixelTest, ReadsAboveRightBelowLeft) {
  Surface s(3, 3);
  s.SetPixel(1, 0, 1);
  s.SetPixel(2, 1, 2);
  s.SetPixel(1, 2, 3);
  s.SetPixel(0, 1, 4);
  EXPECT_EQ(NeighbourPixel(s, 1, 1, 0), 1u);
  EXPECT_EQ(NeighbourPixel(s, 1, 1, 1), 2u);
  EXPECT_EQ(NeighbourPixel(s, 1, 1, 2), 3u);
  EXPECT_EQ(NeighbourPixel(s, 1, 1, 3), 4u);
  EXPECT_EQ(NeighbourPixel(s, 1, 1, 4), 0u);
}

TEST(DrawFrameTest, AFrameBeyondSixteenBitsIsNotPainted) {
  Surface s(10, 10);
  EXPECT_FALSE(DrawFrame(s, Defaults(kWindowGrey), {40000, 150, 15, kWindowGrey}));
  EXPECT_EQ(s.GetPixel(0, 0), kWindowGrey);
}

}  // namespace
}  // namespace orindel::controls
