#include "toolkit/win32/gdi_text_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "toolkit/surface/surface.h"
#include "toolkit/win32/wide_text.h"

namespace orindel::win32 {
namespace {

using surface::Colour;
using surface::FontDescription;
using surface::Rect;
using surface::Surface;

FontDescription Font(std::string name, double size, int weight = 400) {
  FontDescription f;
  f.name = std::move(name);
  f.size = size;
  f.weight = weight;
  f.charset = 128;
  return f;
}

// The layout's fonts as GDI is asked for them: the name in UTF-16 as written, the height in
// pixels at 96 dpi.
TEST(LogFontOf, AsksForTheLayoutsFontsByTheirOwnNames) {
  struct Row {
    FontDescription font;
    std::wstring face;
    LONG height;
  };
  const Row rows[] = {
      {Font("ＭＳ Ｐゴシック", 9.75), L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF", -13},
      {Font("ＭＳ Ｐゴシック", 20.25, 700), L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF", -27},
      {Font("ＭＳ ゴシック", 9.75), L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF", -13},
      {Font("Verdana", 8.25), L"Verdana", -11},
  };
  for (const Row& row : rows) {
    const LOGFONTW log = LogFontOf(row.font);
    EXPECT_EQ(std::wstring(log.lfFaceName), row.face) << row.font.name;
    EXPECT_EQ(log.lfHeight, row.height) << row.font.name;
    EXPECT_EQ(log.lfWeight, row.font.weight) << row.font.name;
    EXPECT_EQ(log.lfCharSet, 128) << row.font.name;
  }
}

// The system answers to the Japanese name: the font it gives is the one asked for (or what it has
// put in its place under that name), not a fallback of another name.
TEST(FontCache, GivesTheFontOfTheJapaneseName) {
  FontCache fonts;
  HFONT font = fonts.Get(Font("ＭＳ Ｐゴシック", 9.75));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(fonts.Get(Font("ＭＳ Ｐゴシック", 9.75)), font) << "made once";
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(dc, LF_FACESIZE, face);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  EXPECT_EQ(Utf8FromWide(face), "ＭＳ Ｐゴシック");
}

// A face the system lacks still gives a font that draws digits, marks and Japanese alike: what
// the system puts in its place may hold Japanese glyphs alone.
TEST(FontCache, AFaceTheSystemLacksStillDrawsEveryKindOfText) {
  FontCache fonts;
  HFONT font = fonts.Get(Font("Orindel No Such Face", 9.75));
  ASSERT_NE(font, nullptr);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  const wchar_t sample[] = L"Z:\\2.bin 分割 ﾌｧｲﾙ";
  WORD glyphs[std::size(sample) - 1] = {};
  ::GetGlyphIndicesW(dc, sample, static_cast<int>(std::size(glyphs)), glyphs,
                     GGI_MARK_NONEXISTING_GLYPHS);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  for (std::size_t i = 0; i < std::size(glyphs); ++i) {
    EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph for character " << i;
  }
}

constexpr Colour kGround = surface::Rgb(0x12, 0x9A, 0xCE);

Surface Ground(int width, int height) {
  Surface s(width, height);
  s.SetBackColour(kGround);
  s.Clear();
  return s;
}

// The pixels that differ from the ground, as a rectangle; empty when none do.
Rect Inked(const Surface& s) {
  Rect r{s.Width(), s.Height(), 0, 0};
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      if (s.GetPixel(x, y) != kGround) {
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
             std::max(r.bottom, y + 1)};
      }
    }
  }
  return r;
}

// Text draws its glyphs in the colour given, red in the low byte as everywhere, centred in the
// rectangle and cut at it, with no background: every other pixel keeps its colour.
TEST(GdiTextRenderer, DrawsGlyphsOnlyCentredAndClipped) {
  GdiTextRenderer text;
  Surface s = Ground(120, 40);
  const Rect rect{10, 5, 110, 35};
  text.DrawText(s, "分割実行", rect, surface::Rgb(255, 0, 0), Font("ＭＳ Ｐゴシック", 9.75));
  const Rect ink = Inked(s);
  ASSERT_FALSE(ink.Empty()) << "nothing drawn";
  EXPECT_GE(ink.left, rect.left);
  EXPECT_LE(ink.right, rect.right);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, (rect.left + rect.right) / 2.0, 2.0);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (rect.top + rect.bottom) / 2.0, 3.0);
  bool pure_red = false;
  for (int y = ink.top; y < ink.bottom; ++y) {
    for (int x = ink.left; x < ink.right; ++x) {
      const Colour c = s.GetPixel(x, y);
      pure_red = pure_red || c == surface::Rgb(255, 0, 0);
      // A glyph's edge blends the colour with the ground; nothing else comes in.
      EXPECT_GE(surface::RedOf(c), surface::RedOf(kGround) - 1) << x << "," << y;
      EXPECT_LE(surface::BlueOf(c), surface::BlueOf(kGround) + 1) << x << "," << y;
    }
  }
  EXPECT_TRUE(pure_red) << "no pixel in the text's own colour";

  // A rectangle smaller than the text cuts it.
  Surface cut = Ground(120, 40);
  text.DrawText(cut, "分割するﾌｧｲﾙ...", {40, 5, 60, 35}, 0, Font("ＭＳ Ｐゴシック", 9.75));
  const Rect cut_ink = Inked(cut);
  EXPECT_GE(cut_ink.left, 40);
  EXPECT_LE(cut_ink.right, 60);
}

// Ampersands follow the shared rules: "&&" draws one, "&x" underlines x, and one at the very end
// is dropped (the system's own DrawText would draw that one).
TEST(GdiTextRenderer, MarksAndDropsAmpersandsByTheSharedRules) {
  GdiTextRenderer text;
  const FontDescription font = Font("ＭＳ Ｐゴシック", 9.75);
  auto draw = [&](const std::string& caption) {
    Surface s = Ground(80, 30);
    text.DrawText(s, caption, {0, 0, 80, 30}, 0, font);
    return s;
  };
  auto same = [](const Surface& a, const Surface& b) {
    return std::equal(a.Bits(), a.Bits() + a.Width() * a.Height(), b.Bits());
  };
  EXPECT_TRUE(same(draw("OK&"), draw("OK"))) << "the ampersand at the end is drawn";
  EXPECT_FALSE(same(draw("&OK"), draw("OK"))) << "no underline under O";
  EXPECT_TRUE(same(draw("&&"), draw("&&&"))) << "a doubled ampersand is not one drawn";
  const Rect plain = Inked(draw("OK"));
  const Rect marked = Inked(draw("&OK"));
  EXPECT_GT(marked.bottom, plain.bottom) << "the mark is not below the text";
}

// A window at another DPI asks for the font at its height scaled from the 96-dpi one.
TEST(LogFontOf, AtAnotherDpiAsksForTheScaledHeight) {
  struct Row {
    double points;
    int dpi;
    LONG height;
  };
  for (const Row& row : {Row{9.75, 144, -20}, Row{9.75, 192, -26}, Row{20.25, 144, -41}}) {
    EXPECT_EQ(LogFontOf(Font("ＭＳ Ｐゴシック", row.points), surface::DeviceScale::FromDpi(row.dpi))
                  .lfHeight,
              row.height)
        << row.points << " at " << row.dpi;
  }
  FontCache fonts;
  EXPECT_NE(fonts.Get(Font("ＭＳ Ｐゴシック", 9.75)),
            fonts.Get(Font("ＭＳ Ｐゴシック", 9.75), surface::DeviceScale::FromDpi(192)))
      << "one font for both heights";
}

// Of the 2 x 2 blocks on even coordinates that hold some ink, the share whose four pixels are
// one colour: 1 for a picture drawn at half the size and doubled.
double UniformInkedBlocks(const Surface& s) {
  int inked = 0;
  int uniform = 0;
  for (int y = 0; y + 1 < s.Height(); y += 2) {
    for (int x = 0; x + 1 < s.Width(); x += 2) {
      const Colour c = s.GetPixel(x, y);
      const bool same =
          s.GetPixel(x + 1, y) == c && s.GetPixel(x, y + 1) == c && s.GetPixel(x + 1, y + 1) == c;
      const bool ink = c != kGround || !same;
      inked += ink;
      uniform += ink && same;
    }
  }
  return inked == 0 ? 1.0 : static_cast<double>(uniform) / inked;
}

// At 144 and 192 dpi the caption is drawn with the font at its scaled height: the pixels of the
// font of that height at 96 dpi, not the 96-dpi caption made larger.
TEST(GdiTextRenderer, AtAnotherDpiDrawsTheFontAtItsScaledHeight) {
  struct Row {
    int dpi;
    double points_of_that_height;
  };
  GdiTextRenderer text;
  for (const Row& row : {Row{144, 15}, Row{192, 19.5}}) {
    const surface::DeviceScale scale = surface::DeviceScale::FromDpi(row.dpi);
    const int w = scale.Length(113);
    const int h = scale.Length(25);
    const int inset = 3 * scale.Line();
    const Rect rect{inset, inset, w - inset, h - inset};
    for (const char* caption : {"分割実行", "保存ﾌｫﾙﾀﾞ..."}) {
      Surface scaled = Ground(w, h);
      text.DrawText(scaled, caption, rect, 0, Font("ＭＳ Ｐゴシック", 9.75), scale);
      Surface large = Ground(w, h);
      text.DrawText(large, caption, rect, 0, Font("ＭＳ Ｐゴシック", row.points_of_that_height));
      EXPECT_TRUE(std::equal(scaled.Bits(), scaled.Bits() + w * h, large.Bits()))
          << caption << " at " << row.dpi;
      EXPECT_FALSE(Inked(scaled).Empty()) << caption << " at " << row.dpi;
      if (row.dpi == 192) {
        EXPECT_LT(UniformInkedBlocks(scaled), 0.5) << caption;
      }
    }
  }
}

}  // namespace
}  // namespace orindel::win32
