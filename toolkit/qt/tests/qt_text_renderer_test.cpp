#include "toolkit/qt/qt_text_renderer.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <string>

#include "toolkit/qt/surface_qt.h"
#include "toolkit/surface/surface.h"

namespace orindel::qt {
namespace {

using surface::Rgb;
using surface::Surface;

constexpr surface::Colour kFace = Rgb(252, 252, 251);

surface::FontDescription Font(const char* name, double size = 9.75) {
  surface::FontDescription font;
  font.name = name;
  font.size = size;
  return font;
}

Surface Draw(const std::string& text, surface::Rect rect, surface::Colour colour = 0,
             const surface::FontDescription& font = Font("ＭＳ Ｐゴシック")) {
  Surface s;
  s.SetBackColour(kFace);
  s.Resize(100, 25);
  QtTextRenderer renderer;
  renderer.DrawText(s, text, rect, colour, font);
  return s;
}

// The bounds of the pixels that differ from the face, as a rectangle.
surface::Rect Inked(const Surface& s) {
  surface::Rect r{s.Width(), s.Height(), 0, 0};
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      if (s.GetPixel(x, y) != kFace) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
    }
  }
  return r;
}

bool SamePixels(const Surface& a, const Surface& b) {
  return std::equal(a.Bits(), a.Bits() + a.Width() * a.Height(), b.Bits());
}

TEST(FontSubstitutionTest, LayoutFontsReachTheFontsThisMachineHas) {
  const struct {
    const char* layout;
    const char* machine;
  } cases[] = {{"ＭＳ Ｐゴシック", "IPAPGothic"},
               {"ＭＳ ゴシック", "IPAGothic"},
               {"Verdana", "DejaVu Sans"}};
  for (const auto& c : cases) {
    const QFont font = ToQFont(Font(c.layout));
    EXPECT_EQ(font.family().toStdString(), c.layout) << "the code keeps the layout's name";
    EXPECT_EQ(QFontInfo(font).family().toStdString(), c.machine) << c.layout;
  }
  EXPECT_EQ(ToQFont(Font("Verdana", 8.25)).pixelSize(), 11);
  EXPECT_EQ(ToQFont(Font("Verdana", 9.75)).pixelSize(), 13);
}

TEST(QtTextRendererTest, CentresTheLineAndLeavesEveryPixelOutsideAlone) {
  const surface::Rect rect{3, 3, 97, 22};
  const Surface s = Draw("分割実行", rect);
  const surface::Rect ink = Inked(s);
  ASSERT_FALSE(ink.Empty());
  EXPECT_LE(std::abs((ink.left - rect.left) - (rect.right - ink.right)), 2);
  EXPECT_LE(std::abs((ink.top - rect.top) - (rect.bottom - ink.bottom)), 3);
  EXPECT_GE(ink.left, rect.left);
  EXPECT_LE(ink.right, rect.right);
  for (int i = 0; i < s.Width() * s.Height(); ++i) {
    ASSERT_EQ(s.Bits()[i] >> 24, 0u) << "pixels stay 0x00BBGGRR";
  }
}

TEST(QtTextRendererTest, ClipsALongLineAtTheRectangle) {
  // Two rectangles about the same centre place the line alike; the narrow one keeps its part.
  const std::string line = "A caption far wider than the button it is on";
  const Surface wide = Draw(line, {3, 3, 97, 22});
  const Surface narrow = Draw(line, {30, 3, 70, 22});
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= 30 && x < 70 && y >= 3 && y < 22;
      EXPECT_EQ(narrow.GetPixel(x, y), inside ? wide.GetPixel(x, y) : kFace) << x << "," << y;
    }
  }
}

TEST(QtTextRendererTest, FullyCoveredGlyphPixelsHaveTheTextColour) {
  // The vertical stroke of "I" in a bold face covers whole pixels.
  surface::FontDescription bold = Font("Verdana", 12);
  bold.weight = 700;
  const Surface s = Draw("IIII", {3, 3, 97, 22}, Rgb(161, 161, 146), bold);
  int exact = 0;
  for (int i = 0; i < s.Width() * s.Height(); ++i) {
    const surface::Colour c = s.Bits()[i];
    exact += c == Rgb(161, 161, 146);
    // Every glyph pixel lies between the face and the text colour
    EXPECT_GE(surface::RedOf(c), 161);
  }
  EXPECT_GT(exact, 4);
}

TEST(QtTextRendererTest, PrefixUnderlinesTheMarkedCharacterOnly) {
  const surface::Rect rect{3, 3, 97, 22};
  const Surface marked = Draw("&Apply", rect);
  const Surface plain = Draw("Apply", rect);
  const surface::Rect a = Inked(Draw("A", rect));
  // Only pixels below the glyphs, under the A, differ
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (marked.GetPixel(x, y) != plain.GetPixel(x, y)) {
        EXPECT_GE(y, Inked(plain).bottom - 3) << x << "," << y;
        EXPECT_LT(x, Inked(plain).left + (a.right - a.left) + 1) << x << "," << y;
      }
    }
  }
  EXPECT_FALSE(SamePixels(marked, plain));
}

// Of the 2 x 2 blocks on even coordinates that hold some ink, the share whose four pixels are
// one colour: 1 for a picture drawn at half the size and doubled.
double UniformInkedBlocks(const Surface& s) {
  int inked = 0;
  int uniform = 0;
  for (int y = 0; y + 1 < s.Height(); y += 2) {
    for (int x = 0; x + 1 < s.Width(); x += 2) {
      const surface::Colour c = s.GetPixel(x, y);
      const bool same =
          s.GetPixel(x + 1, y) == c && s.GetPixel(x, y + 1) == c && s.GetPixel(x + 1, y + 1) == c;
      const bool ink = c != kFace || !same;
      inked += ink;
      uniform += ink && same;
    }
  }
  return inked == 0 ? 1.0 : static_cast<double>(uniform) / inked;
}

// At a scale the caption is drawn in device pixels with the font at its scaled height: the same
// pixels as the font of that height at 96 dpi, not the 96-dpi picture made larger.
TEST(QtTextRendererTest, AtAScaleDrawsTheFontAtItsScaledHeight) {
  struct Row {
    int dpi;
    double points_of_that_height;  // a font whose 96-dpi height is the scaled one
  };
  for (const Row& row : {Row{144, 15}, Row{192, 19.5}}) {
    SCOPED_TRACE(row.dpi);
    const surface::DeviceScale scale = surface::DeviceScale::FromDpi(row.dpi);
    const int w = scale.Length(113);
    const int h = scale.Length(25);
    const surface::Rect rect{3 * scale.Line(), 3 * scale.Line(), w - 3 * scale.Line(),
                             h - 3 * scale.Line()};
    for (const char* caption : {"分割実行", "保存ﾌｫﾙﾀﾞ...", "Apply"}) {
      Surface scaled;
      scaled.SetBackColour(kFace);
      scaled.Resize(w, h);
      QtTextRenderer renderer;
      renderer.DrawText(scaled, caption, rect, 0, Font("ＭＳ Ｐゴシック"), scale);
      Surface large;
      large.SetBackColour(kFace);
      large.Resize(w, h);
      renderer.DrawText(large, caption, rect, 0,
                        Font("ＭＳ Ｐゴシック", row.points_of_that_height));
      EXPECT_TRUE(SamePixels(scaled, large)) << caption;
      EXPECT_FALSE(Inked(scaled).Empty()) << caption;
      if (row.dpi == 192) {
        // The 96-dpi caption doubled is all uniform blocks; drawn at the device's size, few are
        Surface at96;
        at96.SetBackColour(kFace);
        at96.Resize(113, 25);
        renderer.DrawText(at96, caption, {3, 3, 110, 22}, 0, Font("ＭＳ Ｐゴシック"));
        Surface doubled(w, h);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            doubled.SetPixel(x, y, at96.GetPixel(x / 2, y / 2));
          }
        }
        EXPECT_EQ(UniformInkedBlocks(doubled), 1.0) << caption;
        EXPECT_LT(UniformInkedBlocks(scaled), 0.5) << caption;
      }
    }
  }
  EXPECT_EQ(ToQFont(Font("ＭＳ Ｐゴシック"), surface::DeviceScale::FromDpi(192)).pixelSize(), 26);
}

// The access key's underline is at least a line of the scale thick.
TEST(QtTextRendererTest, AtAScaleTheUnderlineIsAtLeastALineThick) {
  const surface::DeviceScale scale = surface::DeviceScale::FromDpi(192);
  const surface::Rect rect{6, 6, 220, 44};
  Surface marked;
  marked.SetBackColour(kFace);
  marked.Resize(226, 50);
  Surface plain = marked;
  QtTextRenderer renderer;
  renderer.DrawText(marked, "&Apply", rect, 0, Font("ＭＳ Ｐゴシック"), scale);
  renderer.DrawText(plain, "Apply", rect, 0, Font("ＭＳ Ｐゴシック"), scale);
  int rows = 0;
  for (int y = 0; y < 50; ++y) {
    bool differs = false;
    for (int x = 0; x < 226; ++x) {
      differs = differs || marked.GetPixel(x, y) != plain.GetPixel(x, y);
    }
    rows += differs;
  }
  EXPECT_GE(rows, 2);
}

}  // namespace
}  // namespace orindel::qt
