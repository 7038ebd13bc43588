#include "controls/shadow_frame/frame_painter.h"

#include <array>
#include <cmath>
#include <limits>

namespace orindel::controls {

namespace {

std::optional<std::int16_t> ToInt16(double v) {
  const double rounded = std::nearbyint(v);  // halves to even
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
        rounded <= std::numeric_limits<std::int16_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(rounded);
}

Colour PackChannels(std::int32_t red, std::int32_t green, std::int32_t blue) {
  return static_cast<Colour>(red + 256 * green + 65536 * blue);
}

// Rounded or square, as the style says, with corners `corner_depth` device pixels across.
void Shape(surface::Surface& s, const FrameProperties& p, int corner_depth, int left, int top,
           int right, int bottom) {
  if (p.frame_style == 0) {
    s.RoundRect(left, top, right, bottom, corner_depth, corner_depth);
  } else {
    s.Rectangle(left, top, right, bottom);
  }
}

// The colour of ring k of n rings, where the 96-dpi picture has `depth` rings: the same greys
// from the shadow colour to the outermost ring's, in finer steps. Each channel's 96-dpi step is
// divided first, as StepColour divides it, so with as many rings as at 96 dpi this is
// StepColour(a, b, depth, k) and the outermost ring keeps its colour at every scale.
Colour RingColour(Colour a, Colour b, int depth, int n, int k) {
  const ColourChannels ca = SplitColour(a);
  const ColourChannels cb = SplitColour(b);
  const auto step = [depth, n, k](std::int32_t from, std::int32_t to) {
    const std::int64_t span = static_cast<std::int64_t>((from - to) / depth) * depth;
    return static_cast<std::int32_t>(from - span * k / n);
  };
  return PackChannels(step(ca.red, cb.red), step(ca.green, cb.green), step(ca.blue, cb.blue));
}

}  // namespace

ColourChannels SplitColour(Colour c) {
  const auto v = static_cast<std::int32_t>(c);
  return {v & 255, (v / 256) & 255, (v / 65536) & 255};
}

Colour StepColour(Colour a, Colour b, int n, int k) {
  const ColourChannels ca = SplitColour(a);
  const ColourChannels cb = SplitColour(b);
  const auto step = [n, k](std::int32_t from, std::int32_t to) {
    return from - ((from - to) / n) * k;
  };
  return PackChannels(step(ca.red, cb.red), step(ca.green, cb.green), step(ca.blue, cb.blue));
}

std::optional<std::int16_t> TwipsToPixels(double twips, double twips_per_pixel) {
  const std::optional<std::int16_t> whole = ToInt16(twips);
  if (!whole) {
    return std::nullopt;
  }
  const float quotient = static_cast<float>(*whole) / static_cast<float>(twips_per_pixel);
  return ToInt16(static_cast<double>(quotient));
}

Colour NeighbourPixel(const surface::Surface& s, int x, int y, int direction) {
  switch (direction) {
    case 0:
      return s.GetPixel(x, y - 1);
    case 1:
      return s.GetPixel(x + 1, y);
    case 2:
      return s.GetPixel(x, y + 1);
    case 3:
      return s.GetPixel(x - 1, y);
    default:
      return 0;
  }
}

void SmoothShadowCorners(surface::Surface& s, int width, int height, int corner_depth,
                         int shadow_depth) {
  const int w = width;
  const int h = height;
  const int c = corner_depth;
  const int d = shadow_depth;
  const Colour background = s.BackColour();
  struct Area {
    int x_first, x_last, y_first, y_last;
  };
  const std::array<Area, 3> areas = {{
      {w - 2 * c, w - 3, h - 2 * c, h - 3},  // bottom-right corner
      {w - 2 * c, w - 3, d, 4 * d},          // top end of the right-hand band
      {d, 4 * d, h - 2 * c, h - 3},          // left end of the bottom band
  }};
  for (const Area& area : areas) {
    for (int x = area.x_first; x <= area.x_last; ++x) {
      for (int y = area.y_first; y <= area.y_last; ++y) {
        if (s.GetPixel(x, y) != background) {
          continue;
        }
        double red = 0;
        double green = 0;
        double blue = 0;
        for (int direction = 0; direction < 4; ++direction) {
          const ColourChannels n = SplitColour(NeighbourPixel(s, x, y, direction));
          red += n.red;
          green += n.green;
          blue += n.blue;
        }
        s.SetPixelV(x, y,
                    PackChannels(static_cast<std::int32_t>(std::nearbyint(red / 4)),
                                 static_cast<std::int32_t>(std::nearbyint(green / 4)),
                                 static_cast<std::int32_t>(std::nearbyint(blue / 4))));
      }
    }
  }
}

bool DrawFrame(surface::Surface& s, const FrameProperties& p, const FrameGeometry& g,
               const surface::DeviceScale& scale) {
  // Background
  const Colour back = p.back_colour_is != 0 ? p.back_colour : g.ambient_back_colour;
  s.SetBackColour(back);
  s.Clear();
  if (p.frame_style != 0 && p.frame_style != 1) {
    return true;
  }
  const std::optional<std::int16_t> w = TwipsToPixels(g.width_twips, g.twips_per_pixel);
  const std::optional<std::int16_t> h = TwipsToPixels(g.height_twips, g.twips_per_pixel);
  if (!w || !h || (p.show_shadow && p.shadow_depth < 1)) {
    return false;
  }
  // The depths in device pixels; at a scale of 1 the properties as they are.
  const int depth = p.shadow_depth;
  const int d = scale.Line(depth);
  const int c = scale.IsOne() ? p.corner_depth : scale.Length(p.corner_depth);
  const int outline = scale.Line();
  if (p.show_shadow) {
    // Shadow rings, the smallest and darkest first, each a pixel larger and a step lighter
    const Colour shadow = StepColour(0, back, 100, 100 - p.shadow_opacity);
    s.SetFillMode(surface::FillMode::kHollow);
    s.SetPenWidth(1);
    for (int i = 0; i <= d; ++i) {
      s.SetPenColour(RingColour(shadow, back, depth, d, i));
      Shape(s, p, c, 2 * d - i, 2 * d - i, *w - d + i, *h - d + i);
    }
    // Gaps between the curved parts of the rings
    if (p.frame_style == 0) {
      SmoothShadowCorners(s, *w, *h, c, d);
    }
    // Body over ring 0 and the left and top parts of the others
    s.SetFillMode(surface::FillMode::kSolid);
    s.SetFillColour(p.fill_colour);
    s.SetPenColour(p.border_colour);
    s.SetPenWidth(outline);
    Shape(s, p, c, 0, 0, *w - d, *h - d);
  } else {
    // Body over the whole frame
    s.SetFillMode(surface::FillMode::kSolid);
    s.SetFillColour(p.fill_colour);
    s.SetPenColour(p.border_colour);
    s.SetPenWidth(outline);
    Shape(s, p, c, 0, 0, *w, *h);
  }
  return true;
}

}  // namespace orindel::controls
