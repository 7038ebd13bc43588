#include "controls/xp_button/xp_button_painter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace orindel::controls {
namespace {

using surface::Rgb;
using surface::Surface;

// Never a colour of the button, so that a pixel left as cleared stands out.
constexpr Colour kCleared = Rgb(255, 0, 255);

Surface Body(int w, int h, ButtonState state) {
  Surface s;
  s.SetBackColour(kCleared);
  s.Resize(w, h);
  PaintBody(s, state);
  return s;
}

const char* Name(ButtonState s) {
  static const char* names[] = {"Disabled", "Normal", "Focused", "Hot", "Pressed"};
  return names[static_cast<int>(s)];
}

struct PixelCase {
  ButtonState state;
  int w, h, x, y;
  Colour expected;
};

void PrintTo(const PixelCase& c, std::ostream* os) {
  *os << Name(c.state) << " " << c.w << "x" << c.h << " at (" << c.x << ", " << c.y << ")";
}

class ButtonPixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(ButtonPixelTest, PaintsTheColourTheLookGives) {
  const PixelCase& c = GetParam();
  const Surface s = Body(c.w, c.h, c.state);
  EXPECT_EQ(s.GetPixel(c.x, c.y), c.expected)
      << Name(c.state) << " " << c.w << "x" << c.h << " at " << c.x << "," << c.y;
}

constexpr auto N = ButtonState::kNormal;
constexpr auto H = ButtonState::kHot;

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ButtonPixelTest,
    ::testing::Values(
        // The 100 x 25 Normal button
        PixelCase{N, 100, 25, 1, 0, Rgb(123, 150, 173)},
        PixelCase{N, 100, 25, 0, 1, Rgb(123, 150, 173)},
        PixelCase{N, 100, 25, 1, 1, Rgb(82, 125, 165)},
        PixelCase{N, 100, 25, 2, 0, Rgb(33, 85, 132)},
        PixelCase{N, 100, 25, 0, 2, Rgb(33, 85, 132)}, PixelCase{N, 100, 25, 3, 0, Rgb(0, 60, 116)},
        PixelCase{N, 100, 25, 50, 3, Rgb(252, 252, 251)},
        PixelCase{N, 100, 25, 50, 22, Rgb(226, 223, 214)},
        PixelCase{N, 100, 25, 50, 23, Rgb(214, 208, 197)},
        // Side band at y = 10: line 13 of 20 from (236, 235, 230) towards (252, 252, 251)
        PixelCase{N, 100, 25, 1, 10, Rgb(246, 246, 244)},
        PixelCase{N, 100, 25, 98, 10, Rgb(246, 246, 244)},
        // Face gradient: 16/19 of red per line, rounded half to even
        PixelCase{N, 100, 25, 50, 12, Rgb(244, 244, 241)},
        PixelCase{N, 100, 25, 50, 17, Rgb(240, 239, 236)},
        PixelCase{ButtonState::kFocused, 100, 25, 50, 12, Rgb(244, 244, 241)},
        PixelCase{H, 100, 25, 50, 17, Rgb(240, 239, 236)},
        // The Hot side band at y = 13: green 202.5 rounds to the even 202
        PixelCase{H, 100, 25, 1, 13, Rgb(240, 202, 102)},
        PixelCase{H, 100, 25, 98, 13, Rgb(240, 202, 102)},
        // The band starts at its own top colour, not at the hot top line's
        PixelCase{H, 100, 25, 2, 3, Rgb(225, 223, 156)},
        PixelCase{H, 100, 25, 50, 1, Rgb(255, 243, 206)}),
    [](const auto& row) {
      const PixelCase& c = row.param;
      return std::string(Name(c.state)) + std::to_string(c.w) + "x" + std::to_string(c.h) + "At" +
             std::to_string(c.x) + "_" + std::to_string(c.y);
    });

// The twenty corner pixels of every state, mirrored into the four corners.
TEST(ButtonCornerTest, TwentyCornerPixelsInTheColoursOfTheState) {
  const int w = 100, h = 25;
  for (int i = 0; i < 5; ++i) {
    const auto state = static_cast<ButtonState>(i);
    const Surface s = Body(w, h, state);
    const StateColours& colours = ButtonColours(state);
    const Colour e = colours.corner_edge;
    const Colour n = colours.corner_end;
    const Colour in = colours.corner_inner;
    const Colour border = colours.border;
    struct Corner {
      int dx, dy;
      Colour c;
    };
    for (const Corner& k : {Corner{0, 1, e},
                            {0, 2, n},
                            {1, 0, e},
                            {1, 1, in},
                            {2, 0, n},
                            {3, 0, border},
                            {0, 3, border}}) {
      EXPECT_EQ(s.GetPixel(k.dx, k.dy), k.c) << Name(state) << " top-left " << k.dx << "," << k.dy;
      EXPECT_EQ(s.GetPixel(w - 1 - k.dx, k.dy), k.c) << Name(state) << " top-right";
      EXPECT_EQ(s.GetPixel(k.dx, h - 1 - k.dy), k.c) << Name(state) << " bottom-left";
      EXPECT_EQ(s.GetPixel(w - 1 - k.dx, h - 1 - k.dy), k.c) << Name(state) << " bottom-right";
    }
  }
  EXPECT_EQ(ButtonColours(ButtonState::kDisabled).border, Rgb(201, 199, 186));
  EXPECT_EQ(ButtonColours(ButtonState::kDisabled).corner_edge, Rgb(206, 199, 189));
}

// Every pixel but the four extreme corners is painted, in every state and at every size the
// button can have, so the cleared image never shows inside the window shape.
TEST(ButtonCoverageTest, PaintsEveryPixelOfTheWindowShape) {
  for (int i = 0; i < 5; ++i) {
    const auto state = static_cast<ButtonState>(i);
    for (int h = 5; h <= 30; ++h) {
      for (const int w : {5, 6, 7, 40}) {
        const Surface s = Body(w, h, state);
        const surface::Region shape = ButtonShape(w, h);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            EXPECT_EQ(s.GetPixel(x, y) == kCleared, !shape.Contains(x, y))
                << Name(state) << " " << w << "x" << h << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

// The colour of row y from x = first to x = last, or of the first pixel that differs.
::testing::AssertionResult RowIs(const Surface& s, int y, int first, int last, Colour c) {
  for (int x = first; x <= last; ++x) {
    if (s.GetPixel(x, y) != c) {
      return ::testing::AssertionFailure() << "row " << y << " at x = " << x << " is 0x" << std::hex
                                           << s.GetPixel(x, y) << ", not 0x" << c;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ButtonRowTest, NormalRowsOneAndTheBottomLines) {
  const Surface s = Body(100, 25, N);
  EXPECT_TRUE(RowIs(s, 1, 2, 97, Rgb(255, 255, 255)));
  EXPECT_TRUE(RowIs(s, 2, 1, 98, Rgb(254, 254, 254)));
  EXPECT_TRUE(RowIs(s, 22, 1, 98, Rgb(226, 223, 214)));
  EXPECT_TRUE(RowIs(s, 23, 2, 97, Rgb(214, 208, 197)));
  EXPECT_TRUE(RowIs(s, 0, 3, 96, Rgb(0, 60, 116)));
  EXPECT_TRUE(RowIs(s, 24, 3, 96, Rgb(0, 60, 116)));
}

TEST(ButtonRowTest, SixPixelsHighShowsTheFourInnerLinesInRowsOneToFour) {
  const Surface s = Body(20, 6, ButtonState::kFocused);
  EXPECT_TRUE(RowIs(s, 1, 2, 17, Rgb(206, 231, 255)));
  EXPECT_TRUE(RowIs(s, 2, 1, 18, Rgb(189, 215, 247)));
  EXPECT_TRUE(RowIs(s, 3, 1, 18, Rgb(140, 174, 231)));
  EXPECT_TRUE(RowIs(s, 4, 2, 17, Rgb(107, 130, 239)));
}

TEST(ButtonRowTest, FivePixelsHighLeavesOnlyTheLines) {
  // Row 2 is both the second top line and the first bottom line; the later one wins.
  const Surface s = Body(20, 5, N);
  EXPECT_TRUE(RowIs(s, 1, 2, 17, Rgb(255, 255, 255)));
  EXPECT_TRUE(RowIs(s, 2, 1, 18, Rgb(226, 223, 214)));
  EXPECT_TRUE(RowIs(s, 3, 2, 17, Rgb(214, 208, 197)));
}

TEST(ButtonRowTest, PressedAndDisabledDrawNoInnerLines) {
  for (const auto& [state, fill] : {std::pair{ButtonState::kPressed, Rgb(231, 227, 222)},
                                    {ButtonState::kDisabled, Rgb(245, 244, 234)}}) {
    const Surface s = Body(100, 25, state);
    EXPECT_TRUE(RowIs(s, 1, 2, 97, fill)) << Name(state);
    EXPECT_TRUE(RowIs(s, 2, 1, 98, fill)) << Name(state);
    EXPECT_TRUE(RowIs(s, 12, 1, 98, fill)) << Name(state);
    EXPECT_TRUE(RowIs(s, 22, 1, 98, fill)) << Name(state);
    EXPECT_TRUE(RowIs(s, 23, 2, 97, fill)) << Name(state);
  }
}

struct GradientCase {
  int top, bottom;
  std::vector<int> reds_from_top;  // red of rows 0 .. 5; -1 for untouched
};

void PrintTo(const GradientCase& c, std::ostream* os) {
  *os << "top " << c.top << ", bottom " << c.bottom;
}

class DrawGradientTest : public ::testing::TestWithParam<GradientCase> {};

TEST_P(DrawGradientTest, DrawsOneLineMoreThanTheHeightStartingBelowTheRectangle) {
  const GradientCase& c = GetParam();
  Surface s;
  s.SetBackColour(kCleared);
  s.Resize(3, 6);
  DrawGradient(s, {0, c.top, 2, c.bottom}, Rgb(100, 0, 0), Rgb(90, 0, 0));
  std::vector<int> reds;
  for (int y = 0; y < 6; ++y) {
    EXPECT_EQ(s.GetPixel(2, y), kCleared) << "the right column is outside";
    reds.push_back(s.GetPixel(0, y) == kCleared ? -1 : surface::RedOf(s.GetPixel(0, y)));
  }
  EXPECT_EQ(reds, c.reds_from_top);
}

INSTANTIATE_TEST_SUITE_P(Heights, DrawGradientTest,
                         ::testing::Values(GradientCase{1, 5, {-1, 100, 98, 95, 92, 90}},
                                           GradientCase{2, 3, {-1, -1, 100, 90, -1, -1}},
                                           GradientCase{2, 2, {-1, -1, -1, -1, -1, -1}},
                                           GradientCase{3, 1, {-1, -1, -1, -1, -1, -1}}),
                         [](const auto& row) {
                           return "Top" + std::to_string(row.param.top) + "Bottom" +
                                  std::to_string(row.param.bottom);
                         });

// Draws nothing and records what it was asked to draw.
class RecordingText : public surface::TextRenderer {
 public:
  void DrawText(Surface&, std::string_view text, const surface::Rect& rect, Colour colour,
                const surface::FontDescription& font, const surface::DeviceScale& scale) override {
    texts.emplace_back(text);
    rects.push_back(rect);
    colours.push_back(colour);
    fonts.push_back(font);
    scales.push_back(scale);
  }
  std::vector<std::string> texts;
  std::vector<surface::Rect> rects;
  std::vector<Colour> colours;
  std::vector<surface::FontDescription> fonts;
  std::vector<surface::DeviceScale> scales;
};

TEST(ButtonCaptionTest, ColourFollowsEnabledNotTheStateAndTheRectangleIsTheInnerArea) {
  RecordingText text;
  Surface s(100, 25);
  ButtonLook look;
  look.caption = "&Apply";
  look.fore_colour = Rgb(0, 0, 255);
  look.enabled = false;
  PaintButton(s, ButtonState::kNormal, look, &text);
  look.enabled = true;
  PaintButton(s, ButtonState::kDisabled, look, &text);
  EXPECT_EQ(text.colours, (std::vector<Colour>{Rgb(161, 161, 146), Rgb(0, 0, 255)}));
  EXPECT_EQ(text.rects.front(), (surface::Rect{3, 3, 97, 22}));
  EXPECT_EQ(text.texts.front(), "&Apply");
}

TEST(ButtonCaptionTest, CharactersTheAnsiCodePageLacksBecomeQuestionMarks) {
  EXPECT_EQ(AnsiText("分割するﾌｧｲﾙ..."), "分割するﾌｧｲﾙ...");
  EXPECT_EQ(AnsiText("Café €5 😀"), "Caf? ?5 ?");
  EXPECT_EQ(AnsiText("&OK"), "&OK");
}

struct FocusCase {
  ButtonState state;
  bool has_focus;
  bool focus_rect;
  bool dotted;
};

void PrintTo(const FocusCase& c, std::ostream* os) {
  *os << Name(c.state) << (c.has_focus ? " with focus" : "")
      << (c.focus_rect ? "" : " no FocusRect");
}

class FocusRectTest : public ::testing::TestWithParam<FocusCase> {};

TEST_P(FocusRectTest, DrawnOnlyWhenFocusedWithFocusRectInFocusedHotOrPressed) {
  const FocusCase& c = GetParam();
  Surface plain(40, 20);
  PaintBody(plain, c.state);
  Surface s(40, 20);
  ButtonLook look;
  look.focus_rect = c.focus_rect;
  look.has_focus = c.has_focus;
  PaintButton(s, c.state, look, nullptr);
  // The dots on the outline x = 3 .. 36, y = 3 .. 16 invert the first and last corners and
  // leave every other pixel
  EXPECT_EQ(s.GetPixel(3, 3) == (plain.GetPixel(3, 3) ^ 0xFFFFFFu), c.dotted);
  EXPECT_EQ(s.GetPixel(36, 16) == (plain.GetPixel(36, 16) ^ 0xFFFFFFu), c.dotted);
  EXPECT_EQ(s.GetPixel(4, 3), plain.GetPixel(4, 3));
  EXPECT_EQ(s.GetPixel(37, 16), plain.GetPixel(37, 16));
}

INSTANTIATE_TEST_SUITE_P(States, FocusRectTest,
                         ::testing::Values(FocusCase{ButtonState::kFocused, true, true, true},
                                           FocusCase{ButtonState::kHot, true, true, true},
                                           FocusCase{ButtonState::kPressed, true, true, true},
                                           FocusCase{ButtonState::kNormal, true, true, false},
                                           FocusCase{ButtonState::kDisabled, true, true, false},
                                           FocusCase{ButtonState::kFocused, false, true, false},
                                           FocusCase{ButtonState::kPressed, true, false, false}),
                         [](const auto& row) {
                           return std::string(Name(row.param.state)) +
                                  (row.param.has_focus ? "WithFocus" : "") +
                                  (row.param.focus_rect ? "" : "NoFocusRect");
                         });

// The button at a scale, one row a scale and size: device pixels, and the lines they draw.
struct ScaleCase {
  double ratio;
  int w, h;  // device pixels
  int line;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
  *os << c.ratio << "x " << c.w << "x" << c.h;
}

const ScaleCase kScales[] = {
    {1.5, 170, 38, 2},  // the 113 x 25 button at 144 dpi
    {2, 226, 50, 2},    // and at 192 dpi
    {2.5, 283, 63, 3},
    {1.5, 171, 37, 2},  // device sizes that are no whole number of lines
};

// Which pixel of a 96-dpi picture a device pixel shows, along one axis: the three lines at each
// edge are `t` device pixels each, the face between is drawn pixel for pixel.
int PixelOf(int device, int size, int t) {
  if (device < 3 * t) {
    return device / t;
  }
  if (device >= size - 3 * t) {
    return (size - 6 * t + 6) - 1 - (size - 1 - device) / t;
  }
  return device - 3 * t + 3;
}

class ScaledBodyTest : public ::testing::TestWithParam<ScaleCase> {};

// Every line and corner pixel of the 96-dpi picture is a square of whole device pixels, the same
// width all round, in its own colour; the face between has the 96-dpi face's rows. Only the side
// band, two lines wide, takes its gradient over the device rows, and its two columns at a side
// show the same colours. The shape leaves out exactly the corner squares the picture leaves.
TEST_P(ScaledBodyTest, LinesAreWholeDevicePixelsOfOneWidthAndTheRestIsThe96DpiPicture) {
  const ScaleCase& c = GetParam();
  const surface::DeviceScale scale = surface::DeviceScale::FromRatio(c.ratio);
  const int t = scale.Line();
  ASSERT_EQ(t, c.line);
  // The 96-dpi picture with the same face: three pixels at each edge where the device has three
  // lines.
  const int w96 = c.w - 6 * t + 6;
  const int h96 = c.h - 6 * t + 6;
  for (int i = 0; i < 5; ++i) {
    const auto state = static_cast<ButtonState>(i);
    SCOPED_TRACE(Name(state));
    Surface s;
    s.SetBackColour(kCleared);
    s.Resize(c.w, c.h);
    PaintBody(s, state, scale);
    const Surface at96 = Body(w96, h96, state);
    const surface::Region shape = ButtonShape(c.w, c.h, t);
    const StateColours& colours = ButtonColours(state);
    for (int y = 0; y < c.h; ++y) {
      const bool face_row = y >= 3 * t && y < c.h - 3 * t;
      for (int x = 0; x < c.w; ++x) {
        const Colour got = s.GetPixel(x, y);
        ASSERT_EQ(got == kCleared, !shape.Contains(x, y)) << x << "," << y;
        const bool band_column = (x >= t && x < 3 * t) || (x >= c.w - 3 * t && x < c.w - t);
        if (face_row && band_column && !colours.has_solid_face) {
          // Side band: one colour across its columns on both sides
          ASSERT_EQ(got, s.GetPixel(t, y)) << x << "," << y;
          ASSERT_EQ(got, s.GetPixel(c.w - 2 * t, y)) << x << "," << y;
          continue;
        }
        ASSERT_EQ(got, at96.GetPixel(PixelOf(x, c.w, t), PixelOf(y, c.h, t))) << x << "," << y;
      }
    }
    if (!colours.has_solid_face) {
      // The band runs from its top colour down to its bottom colour over the device rows
      EXPECT_EQ(s.GetPixel(t, 3 * t), colours.band_top);
      EXPECT_NE(s.GetPixel(t, 3 * t), s.GetPixel(t, c.h - 3 * t - 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledBodyTest, ::testing::ValuesIn(kScales), [](const auto& row) {
  return "At" + std::to_string(static_cast<int>(row.param.ratio * 100)) + "Percent" +
         std::to_string(row.param.w) + "x" + std::to_string(row.param.h);
});

// The dots of the focus rectangle at a scale: squares a line wide, as far apart as they are wide,
// on the outline three lines in, whatever the device size; inverted, as at 96 dpi.
TEST_P(ScaledBodyTest, FocusDotsAreWholeSquaresALineWideAndEvenlySpaced) {
  const ScaleCase& c = GetParam();
  const surface::DeviceScale scale = surface::DeviceScale::FromRatio(c.ratio);
  const int t = scale.Line();
  Surface plain(c.w, c.h);
  PaintBody(plain, ButtonState::kFocused, scale);
  Surface s(c.w, c.h);
  ButtonLook look;
  look.has_focus = true;
  PaintButton(s, ButtonState::kFocused, look, nullptr, scale);
  // The grid of dots from the caption rectangle's corner, cut to whole dots
  const surface::Rect r = CaptionRect(c.w, c.h, scale);
  ASSERT_EQ(r, (surface::Rect{3 * t, 3 * t, c.w - 3 * t, c.h - 3 * t}));
  const int columns = r.Width() / t;
  const int rows = r.Height() / t;
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const int i = (x - r.left) / t;
      const int j = (y - r.top) / t;
      const bool on_grid = x >= r.left && y >= r.top && i < columns && j < rows;
      const bool on_outline = on_grid && (i == 0 || j == 0 || i == columns - 1 || j == rows - 1);
      const bool dot = on_outline && (i + j) % 2 == 0;
      ASSERT_EQ(s.GetPixel(x, y), dot ? plain.GetPixel(x, y) ^ 0xFFFFFFu : plain.GetPixel(x, y))
          << x << "," << y;
    }
  }
}

// The caption is drawn at the scale, in the caption rectangle three lines in.
TEST(ButtonCaptionTest, TheTextRendererDrawsAtTheScaleOfThePicture) {
  RecordingText text;
  Surface s(226, 50);
  ButtonLook look;
  look.caption = "終了";
  PaintButton(s, ButtonState::kNormal, look, &text, surface::DeviceScale::FromDpi(192));
  ASSERT_EQ(text.rects.size(), 1u);
  EXPECT_EQ(text.rects.front(), (surface::Rect{6, 6, 220, 44}));
  EXPECT_EQ(text.scales.front(), surface::DeviceScale::FromDpi(192));
}

}  // namespace
}  // namespace orindel::controls
