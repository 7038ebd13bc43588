/*
 * Draws on small surfaces and compares the pixels with pictures written as text, one string to a
 * row, so that a failure shows where the drawing went wrong. Blank prepares a surface, a test
 * draws on it, and Picture turns the pixels back into characters. Lines, shapes and wide pens run
 * as tables of cases, while larger shapes are checked by rule, against a Region or by their
 * symmetry. An expected picture must have exactly the rows and columns of the surface its test
 * makes.
 */
#include "toolkit/surface/surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "toolkit/surface/region.h"

namespace orindel::surface {
namespace {

// The three must differ from one another, since pen, fill and background are told apart by value
// alone.
constexpr Colour kBack = Rgb(255, 255, 255);
constexpr Colour kPen = Rgb(10, 20, 30);
constexpr Colour kFill = Rgb(200, 100, 50);

// The surface as text, one character per pixel: '.' background, 'o' pen, '#' fill, '?' other.
std::vector<std::string> Picture(const Surface& s) {
  std::vector<std::string> rows;
  for (int y = 0; y < s.Height(); ++y) {
    std::string row;
    for (int x = 0; x < s.Width(); ++x) {
      const Colour c = s.GetPixel(x, y);
      // A colour that is none of the three, such as an inverted pixel, becomes '?', so it cannot
      // pass for background in a comparison.
      row += c == kBack ? '.' : c == kPen ? 'o' : c == kFill ? '#' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// The background has to be set before Resize, which fills the new pixels with it. Fill mode and
// pen width keep their defaults, solid and 1, so a test that needs others sets them itself.
Surface Blank(int w, int h) {
  Surface s;
  s.SetBackColour(kBack);
  s.Resize(w, h);
  s.SetPenColour(kPen);
  s.SetFillColour(kFill);
  return s;
}

struct LineCase {
  int x1, y1, x2, y2;
  std::vector<std::string> picture;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter; without it a failing case would be shown as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
}

class LineToTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineToTest, DrawsTheStartPixelAndNotTheEndPixel) {
  const LineCase& c = GetParam();
  Surface s = Blank(5, 3);
  s.MoveToEx(c.x1, c.y1);
  s.LineTo(c.x2, c.y2);
  EXPECT_EQ(Picture(s), c.picture);
}

// A line of no length draws nothing, as its start is also its end. The clipped case steps through
// x = -3 to 8, and only 0 to 4 land on the surface; the pen walks the outside pixels too, so
// clipping does not shift the line.
INSTANTIATE_TEST_SUITE_P(Lines, LineToTest,
                         ::testing::Values(LineCase{0, 1, 4, 1, {".....", "oooo.", "....."}},
                                           LineCase{4, 1, 0, 1, {".....", ".oooo", "....."}},
                                           LineCase{2, 0, 2, 3, {"..o..", "..o..", "..o.."}},
                                           LineCase{2, 2, 2, 0, {".....", "..o..", "..o.."}},
                                           LineCase{1, 1, 1, 1, {".....", ".....", "....."}},
                                           // Clipped at the surface's edge, not refused
                                           LineCase{-3, 0, 9, 0, {"ooooo", ".....", "....."}}),
                         [](const auto& row) {
                           // Test names may hold only letters, digits and underscores, so a minus
                           // sign is written as "m": the line from (-3, 0) to (9, 0) is named
                           // Fromm3_0To9_0.
                           const auto n = [](int v) {
                             return (v < 0 ? "m" : "") + std::to_string(std::abs(v));
                           };
                           const LineCase& c = row.param;
                           return "From" + n(c.x1) + "_" + n(c.y1) + "To" + n(c.x2) + "_" + n(c.y2);
                         });

// Each side leaves its end pixel to the next side, which starts there, and the last side ends on
// the pixel the first one began with. Four sides of three pixels make up the 12 border pixels of
// the 4 x 4 square.
TEST(LineToTest, LinesMeetingEndToEndDrawEveryPixelOnce) {
  Surface s = Blank(4, 4);
  s.MoveToEx(0, 0);
  s.LineTo(3, 0);
  s.LineTo(3, 3);
  s.LineTo(0, 3);
  s.LineTo(0, 0);
  EXPECT_EQ(Picture(s), (std::vector<std::string>{"oooo", "o..o", "o..o", "oooo"}));
}

TEST(FillRectTest, FillsTheHalfOpenRectangleClippedToTheSurface) {
  Surface s = Blank(5, 4);
  s.FillRect({1, 1, 3, 3}, kFill);
  // Covers columns 4 to 8 and rows -2 to 0, of which only the pixel (4, 0) lies on the surface.
  s.FillRect({4, -2, 9, 1}, kFill);
  EXPECT_EQ(Picture(s), (std::vector<std::string>{"....#", ".##..", ".##..", "....."}));
}

struct ShapeCase {
  // Also serves as the test's name, so it must be unique in the table and made of letters, digits
  // or underscores.
  const char* name;
  int left, top, right, bottom, ew, eh;
  FillMode fill;
  std::vector<std::string> picture;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, OutlineWithThePenInsideWithTheFill) {
  const ShapeCase& c = GetParam();
  Surface s = Blank(7, 6);
  s.SetFillMode(c.fill);
  s.RoundRect(c.left, c.top, c.right, c.bottom, c.ew, c.eh);
  EXPECT_EQ(Picture(s), c.picture);
}

// Bounds 1, 1, 6, 5 cover columns 1 to 5 and rows 1 to 4. In OneColumn the first inside column
// would be 4 and the last 2, so the whole row goes to the pen and the solid fill never shows. In
// Round5 the rows stand in by 2, 1 and then 0 pixels from the top, and the same from the bottom.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(ShapeCase{"Solid",
                                1,
                                1,
                                6,
                                5,
                                0,
                                0,
                                FillMode::kSolid,
                                {".......", ".ooooo.", ".o###o.", ".o###o.", ".ooooo.", "......."}},
                      ShapeCase{"Hollow",
                                1,
                                1,
                                6,
                                5,
                                0,
                                0,
                                FillMode::kHollow,
                                {".......", ".ooooo.", ".o...o.", ".o...o.", ".ooooo.", "......."}},
                      ShapeCase{"SwappedBounds",
                                6,
                                5,
                                1,
                                1,
                                0,
                                0,
                                FillMode::kHollow,
                                {".......", ".ooooo.", ".o...o.", ".o...o.", ".ooooo.", "......."}},
                      ShapeCase{"OneColumn",
                                3,
                                1,
                                4,
                                5,
                                0,
                                0,
                                FillMode::kSolid,
                                {".......", "...o...", "...o...", "...o...", "...o...", "......."}},
                      // A 3 x 3 corner ellipse cuts exactly the corner pixel
                      ShapeCase{"Round3",
                                0,
                                0,
                                7,
                                6,
                                3,
                                3,
                                FillMode::kSolid,
                                {".ooooo.", "o#####o", "o#####o", "o#####o", "o#####o", ".ooooo."}},
                      ShapeCase{
                          "Round5",
                          0,
                          0,
                          7,
                          6,
                          5,
                          5,
                          FillMode::kSolid,
                          {"..ooo..", ".o###o.", "o#####o", "o#####o", ".o###o.", "..ooo.."}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RoundRectTest, PaintsTheSamePixelsAsTheRegionOneLargerAndIsSymmetric) {
  // 0 leaves the corners square and 3 cuts one pixel from each. The shape is 25 x 17 pixels, so 21
  // is cut down to 17 in height, and 50 to 25 x 17, which makes the whole shape one ellipse.
  for (const int e : {0, 3, 4, 7, 10, 21, 50}) {
    Surface s = Blank(30, 24);
    s.RoundRect(2, 3, 27, 20, e, e);
    // The region's right and bottom are one more than the drawing's because RoundRectRegion takes
    // one off each before it asks RoundRectRow for the same rows.
    const Region region = Region::RoundRectRegion(2, 3, 28, 21, e, e);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 30; ++x) {
        // Counts as painted whatever is not background, so the solid fill is needed here: with a
        // hollow one the inside would read as outside the shape.
        EXPECT_EQ(s.GetPixel(x, y) != kBack, region.Contains(x, y))
            << "ellipse " << e << " at " << x << "," << y;
        // Mirrored about the shape's centre lines (x = 2 + 26 - x, y = 3 + 19 - y)
        const int mx = 28 - x, my = 22 - y;
        // Column 29 and row 23 mirror to -1, where GetPixel gives kInvalidColour instead of a
        // pixel to compare.
        if (mx >= 0 && mx < 30 && my >= 0 && my < 24) {
          EXPECT_EQ(s.GetPixel(x, y), s.GetPixel(mx, y)) << e << " " << x << "," << y;
          EXPECT_EQ(s.GetPixel(x, y), s.GetPixel(x, my)) << e << " " << x << "," << y;
        }
      }
    }
  }
}

TEST(RoundRectTest, NestedRingsOfConsecutiveSizesLeaveGapsOnlyInTheCurves) {
  // The shadow's rings: each one a pixel larger on every side than the one before.
  Surface s = Blank(40, 40);
  // The rings are drawn from the smallest outwards, so a solid fill would paint each larger ring's
  // inside over the ones before and leave no gaps to find.
  s.SetFillMode(FillMode::kHollow);
  for (int i = 0; i <= 5; ++i) {
    s.RoundRect(10 - i, 10 - i, 30 + i, 30 + i, 10, 10);
  }
  // The straight parts touch: the band from ring 0 to ring 5 is solid there
  for (int x = 5; x <= 9; ++x) {
    // Ring i has its left and top edges at 10 - i, so rings 5 to 1 supply the pixels 5 to 9 one by
    // one.
    EXPECT_NE(s.GetPixel(x, 20), kBack) << x;
    EXPECT_NE(s.GetPixel(20, x), kBack) << x;
  }
  int gaps = 0;
  for (int y = 5; y < 10; ++y) {
    for (int x = 5; x < 10; ++x) {
      // The sum leaves out the six pixels nearest the corner, which lie outside even the largest
      // ring. A true gap is (7, 7): in that row ring 5 draws column 6 and ring 4 columns 8 and 9,
      // while ring 3 only begins at column 11.
      gaps += s.GetPixel(x, y) == kBack && (x - 5) + (y - 5) >= 3;
    }
  }
  EXPECT_GT(gaps, 0);
}

TEST(RegionTest, ButtonShapeIsTheWindowWithoutItsFourExtremeCorners) {
  for (const auto& [w, h] : {std::pair{100, 25}, {6, 6}, {5, 5}, {113, 65}}) {
    const Region region = Region::RoundRectRegion(0, 0, w + 1, h + 1, 3, 3);
    int outside = 0;
    // Starts at -1 and runs through h, as the columns do through w, so that a region reaching one
    // pixel past the window is caught too.
    for (int y = -1; y <= h; ++y) {
      for (int x = -1; x <= w; ++x) {
        const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
        const bool in_window = x >= 0 && y >= 0 && x < w && y < h;
        EXPECT_EQ(region.Contains(x, y), in_window && !corner)
            << w << "x" << h << " " << x << "," << y;
        outside += in_window && !region.Contains(x, y);
      }
    }
    EXPECT_EQ(outside, 4);
  }
}

// A wide pen draws its outline inside the shape, as wide across the straight edges as down them
// and closed round the curves.
struct WidePenCase {
  const char* name;
  int pen, ew;
  std::vector<std::string> picture;
};

void PrintTo(const WidePenCase& c, std::ostream* os) {
  *os << c.name;
}

class WidePenTest : public ::testing::TestWithParam<WidePenCase> {};

TEST_P(WidePenTest, OutlinesThePensWidthInsideTheShape) {
  const WidePenCase& c = GetParam();
  Surface s = Blank(9, 8);
  s.SetPenWidth(c.pen);
  s.RoundRect(0, 0, 9, 8, c.ew, c.ew);
  EXPECT_EQ(Picture(s), c.picture);
}

// In Square2 and Round5 the first two rows are all pen because the row two above lies outside the
// shape and gives an empty span. In Square4 column 4 would remain between the two sides, but each
// of the eight rows is less than four rows from the top or bottom edge, so no inside is left.
INSTANTIATE_TEST_SUITE_P(
    Pens, WidePenTest,
    ::testing::Values(WidePenCase{"Square2",
                                  2,
                                  0,
                                  {"ooooooooo", "ooooooooo", "oo#####oo", "oo#####oo", "oo#####oo",
                                   "oo#####oo", "ooooooooo", "ooooooooo"}},
                      WidePenCase{"Round5",
                                  2,
                                  5,
                                  {"..ooooo..", ".ooooooo.", "oo#####oo", "oo#####oo", "oo#####oo",
                                   "oo#####oo", ".ooooooo.", "..ooooo.."}},
                      // A pen wider than half the shape leaves no inside
                      WidePenCase{"Square4",
                                  4,
                                  0,
                                  {"ooooooooo", "ooooooooo", "ooooooooo", "ooooooooo", "ooooooooo",
                                   "ooooooooo", "ooooooooo", "ooooooooo"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RegionTest, CornersCutByOnePixelAreTheButtonShapeAndByMoreCutSquares) {
  for (const auto& [w, h] : {std::pair{100, 25}, {6, 6}, {5, 5}, {170, 38}}) {
    // Equality compares the lists of spans, so both functions must give the same one-row spans in
    // the same order, not just cover the same pixels.
    EXPECT_EQ(Region::CornersCut(w, h, 1), Region::RoundRectRegion(0, 0, w + 1, h + 1, 3, 3))
        << w << "x" << h;
  }
  // Rows 0, 1, 3 and 4 are within two of an edge and keep only columns 2 and 3; row 2 alone keeps
  // its full width.
  const Region cut = Region::CornersCut(6, 5, 2);
  std::vector<std::string> rows;
  for (int y = 0; y < 5; ++y) {
    std::string row;
    for (int x = 0; x < 6; ++x) {
      row += cut.Contains(x, y) ? '#' : '.';
    }
    rows.push_back(row);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"..##..", "..##..", "######", "..##..", "..##.."}));
}

TEST(PixelTest, ReadsBackWhatWasSetAndRefusesPixelsOutside) {
  Surface s = Blank(3, 2);
  EXPECT_EQ(s.SetPixel(2, 1, Rgb(1, 2, 3)), Rgb(1, 2, 3));
  EXPECT_TRUE(s.SetPixelV(0, 0, Rgb(4, 5, 6)));
  // Red is the lowest byte and blue the third, so Rgb(1, 2, 3) reads back as 0x00030201.
  EXPECT_EQ(s.GetPixel(2, 1), 0x00030201u);
  EXPECT_EQ(s.GetPixel(0, 0), Rgb(4, 5, 6));
  // The refused positions sit just past an edge: x equal to the width, y equal to the height, and
  // -1 on either axis.
  EXPECT_EQ(s.SetPixel(3, 0, kPen), kInvalidColour);
  EXPECT_FALSE(s.SetPixelV(0, -1, kPen));
  EXPECT_EQ(s.GetPixel(-1, 0), kInvalidColour);
  EXPECT_EQ(s.GetPixel(0, 2), kInvalidColour);
}

TEST(PixelTest, ASystemColourReferenceIsDrawnAsItsLowBytes) {
  Surface s = Blank(2, 1);
  s.SetBackColour(0x80000005u);
  // SetBackColour only stores the colour; the pixels stay white until Clear fills them.
  s.Clear();
  EXPECT_EQ(s.GetPixel(1, 0), 0x00000005u);
}

TEST(FocusRectTest, InvertsEveryOtherPixelOfTheBorderAndUndoesItselfWhenDrawnTwice) {
  Surface s = Blank(7, 5);
  // The border is 5 x 4 dots and its top-left pixel has an even sum, 1 + 1, so the top row inverts
  // x = 1, 3 and 5. At y = 2 both side pixels, x = 1 and x = 5, have odd sums and stay as they
  // were.
  s.DrawFocusRect({1, 1, 6, 5});
  const Colour inverted = kBack ^ 0x00FFFFFFu;
  std::vector<std::string> dots;
  for (int y = 0; y < 5; ++y) {
    std::string row;
    for (int x = 0; x < 7; ++x) {
      row += s.GetPixel(x, y) == inverted ? 'x' : '.';
    }
    dots.push_back(row);
  }
  EXPECT_EQ(dots,
            (std::vector<std::string>{".......", ".x.x.x.", ".......", ".x...x.", "..x.x.."}));
  // Inverting twice restores a pixel only if one call inverts it once; a corner handled by both a
  // horizontal and a vertical edge would cancel itself out in the first drawing.
  s.DrawFocusRect({1, 1, 6, 5});
  EXPECT_EQ(Picture(s), Picture(Blank(7, 5)));
}

// Dots two pixels square: whole dots as far apart as they are wide all round, on a rectangle
// cut down to whole dots, and undone by drawing them again.
TEST(FocusRectTest, WideDotsAreWholeSquaresOnAGridFromTheTopLeftCorner) {
  const Colour inverted = kBack ^ 0x00FFFFFFu;
  const std::vector<std::string> expected = {
      "..............", "..............", "..xx..xx..xx..", "..xx..xx..xx..", "..............",
      "..............", "..xx......xx..", "..xx......xx..", "..............", "..............",
      "..xx..xx..xx..", "..xx..xx..xx..", "..............",
  };
  // Both rectangles give five dots each way, since 10 / 2 and 11 / 2 are both 5; the odd pixel on
  // the right and bottom is left untouched. With (2 + 2) / 2 = 2 as the phase, dots 0, 2 and 4 of
  // the top edge are inverted, at x = 2, 6 and 10.
  for (const Rect& rect : {Rect{2, 2, 12, 12}, Rect{2, 2, 13, 13}}) {
    Surface s = Blank(14, 13);
    s.DrawFocusRect(rect, 2);
    std::vector<std::string> dots;
    for (int y = 0; y < 13; ++y) {
      std::string row;
      for (int x = 0; x < 14; ++x) {
        row += s.GetPixel(x, y) == inverted ? 'x' : '.';
      }
      dots.push_back(row);
    }
    EXPECT_EQ(dots, expected) << rect.right << "," << rect.bottom;
    s.DrawFocusRect(rect, 2);
    EXPECT_EQ(Picture(s), Picture(Blank(14, 13)));
  }
}

}  // namespace
}  // namespace orindel::surface
