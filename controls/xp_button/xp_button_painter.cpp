#include "controls/xp_button/xp_button_painter.h"

#include <algorithm>
#include <cmath>

#include "base/code_page.h"
#include "base/utf8.h"

namespace orindel::controls {

using surface::Rect;
using surface::Rgb;
using surface::Surface;

namespace {

// The three channels of a packed colour as the painter splits it.
struct Channels {
  int r, g, b;
};
Channels Split(Colour c) {
  return {static_cast<int>(c & 0xFFu), static_cast<int>((c / 256u) & 0xFFu),
          static_cast<int>((c & 0xFF0000u) / 65536u)};
}

// Nearest integer, halves to even: the current rounding mode is round-to-nearest.
int RoundHalfEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace

const StateColours& ButtonColours(ButtonState state) {
  // One row a state, in the order of ButtonState. The corners and the border are the same blue in
  // every state that can be used; the inner lines and the band tell the states apart.
  static const StateColours table[] = {
      // Disabled
      {.border = Rgb(201, 199, 186),
       .corner_end = Rgb(196, 177, 140),
       .corner_edge = Rgb(206, 199, 189),
       .corner_inner = Rgb(196, 177, 140),
       .solid_face = Rgb(245, 244, 234),
       .has_solid_face = true},
      // Normal
      {.border = Rgb(0, 60, 116),
       .corner_end = Rgb(33, 85, 132),
       .corner_edge = Rgb(123, 150, 173),
       .corner_inner = Rgb(82, 125, 165),
       .band_top = Rgb(252, 252, 251),
       .band_bottom = Rgb(236, 235, 230),
       .inner_top_1 = Rgb(255, 255, 255),
       .inner_top_2 = Rgb(254, 254, 254),
       .inner_bottom_3 = Rgb(226, 223, 214),
       .inner_bottom_2 = Rgb(214, 208, 197)},
      // Focused
      {.border = Rgb(0, 60, 116),
       .corner_end = Rgb(33, 85, 132),
       .corner_edge = Rgb(123, 150, 173),
       .corner_inner = Rgb(82, 125, 165),
       .band_top = Rgb(189, 211, 247),
       .band_bottom = Rgb(140, 174, 231),
       .inner_top_1 = Rgb(206, 231, 255),
       .inner_top_2 = Rgb(189, 215, 247),
       .inner_bottom_3 = Rgb(140, 174, 231),
       .inner_bottom_2 = Rgb(107, 130, 239)},
      // Hot
      {.border = Rgb(0, 60, 116),
       .corner_end = Rgb(33, 85, 132),
       .corner_edge = Rgb(123, 150, 173),
       .corner_inner = Rgb(82, 125, 165),
       .band_top = Rgb(225, 223, 156),
       .band_bottom = Rgb(255, 182, 48),
       .inner_top_1 = Rgb(255, 243, 206),
       .inner_top_2 = Rgb(255, 219, 140),
       .inner_bottom_3 = Rgb(255, 178, 49),
       .inner_bottom_2 = Rgb(230, 150, 0)},
      // Pressed
      {.border = Rgb(0, 60, 116),
       .corner_end = Rgb(33, 85, 132),
       .corner_edge = Rgb(123, 150, 173),
       .corner_inner = Rgb(82, 125, 165),
       .solid_face = Rgb(231, 227, 222),
       .has_solid_face = true},
  };
  return table[static_cast<std::size_t>(state)];
}

void DrawLine(Surface& s, int x1, int y1, int x2, int y2, Colour colour) {
  const Colour previous = s.PenColour();
  s.SetPenColour(colour);
  s.MoveToEx(x1, y1);
  s.LineTo(x2, y2);
  s.SetPenColour(previous);
}

void FillSolid(Surface& s, const Rect& rect, Colour colour) {
  s.FillRect(rect, colour);
}

void DrawGradient(Surface& s, const Rect& rect, Colour top, Colour bottom) {
  const int n = rect.bottom - rect.top;
  if (n <= 0) {
    return;
  }
  const Channels t = Split(top);
  const Channels b = Split(bottom);
  // Steps are held in single precision, as the colours were first computed; the products are
  // then rounded half to even, which decides lines such as 202.5 -> 202.
  const float step_r = static_cast<float>(t.r - b.r) / static_cast<float>(n);
  const float step_g = static_cast<float>(t.g - b.g) / static_cast<float>(n);
  const float step_b = static_cast<float>(t.b - b.b) / static_cast<float>(n);
  for (int i = 0; i <= n; ++i) {
    const double k = static_cast<double>(i);
    const Colour c = Rgb(RoundHalfEven(b.r + k * static_cast<double>(step_r)),
                         RoundHalfEven(b.g + k * static_cast<double>(step_g)),
                         RoundHalfEven(b.b + k * static_cast<double>(step_b)));
    const int y = rect.bottom - i;
    DrawLine(s, rect.left, y, rect.right, y, c);
  }
}

namespace {

// Where the lines of the 96-dpi picture fall on a surface at a scale: line k in from the near
// edge (left or top) starts at k lines, line k in from the far edge at the size less k lines, so
// the lines along every edge have the same width and the face between takes what is left.
struct Lines {
  int t;  // device pixels to a line
  int w, h;
  int Near(int k) const { return k * t; }
  int FarX(int k) const { return w - k * t; }
  int FarY(int k) const { return h - k * t; }
};

// A horizontal line from x1 towards x2 in the row band that starts at y, a line wide; at one
// pixel to a line it is DrawLine itself.
void HLine(Surface& s, const Lines& l, int x1, int y, int x2, Colour colour) {
  for (int r = 0; r < l.t; ++r) {
    DrawLine(s, x1, y + r, x2, y + r, colour);
  }
}

// A vertical line from y1 towards y2 in the column band that starts at x.
void VLine(Surface& s, const Lines& l, int x, int y1, int y2, Colour colour) {
  for (int r = 0; r < l.t; ++r) {
    DrawLine(s, x + r, y1, x + r, y2, colour);
  }
}

// One pixel of the 96-dpi picture: a square a line wide.
void Dot(Surface& s, const Lines& l, int x, int y, Colour colour) {
  if (l.t == 1) {
    s.SetPixel(x, y, colour);
  } else {
    s.FillRect({x, y, x + l.t, y + l.t}, colour);
  }
}

}  // namespace

void PaintBody(Surface& s, ButtonState state, const surface::DeviceScale& scale) {
  const StateColours& c = ButtonColours(state);
  const Lines l{scale.Line(), s.Width(), s.Height()};

  s.Clear();

  // Border
  HLine(s, l, l.Near(3), l.Near(0), l.FarX(3), c.border);
  VLine(s, l, l.Near(0), l.Near(3), l.FarY(3), c.border);
  HLine(s, l, l.Near(3), l.FarY(1), l.FarX(3), c.border);
  VLine(s, l, l.FarX(1), l.Near(3), l.FarY(3), c.border);

  if (c.has_solid_face) {
    // Solid face, no inner lines
    FillSolid(s, {l.Near(1), l.Near(1), l.FarX(1), l.FarY(1)}, c.solid_face);
  } else {
    // Side band; the face covers all of it but two columns at each side
    DrawGradient(s, {l.Near(1), l.Near(3), l.FarX(1), l.FarY(2)}, c.band_top, c.band_bottom);
    // Face
    DrawGradient(s, {l.Near(3), l.Near(3), l.FarX(3), l.FarY(3)}, kFaceTop, kFaceBottom);
    // Inner lines, which tell the state
    HLine(s, l, l.Near(1), l.Near(1), l.FarX(0), c.inner_top_1);
    HLine(s, l, l.Near(1), l.Near(2), l.FarX(0), c.inner_top_2);
    HLine(s, l, l.Near(1), l.FarY(3), l.FarX(0), c.inner_bottom_3);
    HLine(s, l, l.Near(2), l.FarY(2), l.FarX(1), c.inner_bottom_2);
  }

  const Colour e = c.corner_edge;
  const Colour n = c.corner_end;
  const Colour i = c.corner_inner;
  // Top-left corner
  Dot(s, l, l.Near(0), l.Near(1), e);
  Dot(s, l, l.Near(0), l.Near(2), n);
  Dot(s, l, l.Near(1), l.Near(0), e);
  Dot(s, l, l.Near(1), l.Near(1), i);
  Dot(s, l, l.Near(2), l.Near(0), n);
  // Top-right corner
  Dot(s, l, l.FarX(1), l.Near(1), e);
  Dot(s, l, l.FarX(1), l.Near(2), n);
  Dot(s, l, l.FarX(2), l.Near(0), e);
  Dot(s, l, l.FarX(2), l.Near(1), i);
  Dot(s, l, l.FarX(3), l.Near(0), n);
  // Bottom-left corner
  Dot(s, l, l.Near(0), l.FarY(2), e);
  Dot(s, l, l.Near(0), l.FarY(3), n);
  Dot(s, l, l.Near(1), l.FarY(1), e);
  Dot(s, l, l.Near(1), l.FarY(2), i);
  Dot(s, l, l.Near(2), l.FarY(1), n);
  // Bottom-right corner
  Dot(s, l, l.FarX(1), l.FarY(2), e);
  Dot(s, l, l.FarX(1), l.FarY(3), n);
  Dot(s, l, l.FarX(2), l.FarY(1), e);
  Dot(s, l, l.FarX(2), l.FarY(2), i);
  Dot(s, l, l.FarX(3), l.FarY(1), n);
}

surface::Region ButtonShape(int width, int height, int corner) {
  if (corner <= 1) {
    return surface::Region::RoundRectRegion(0, 0, width + 1, height + 1, 3, 3);
  }
  return surface::Region::CornersCut(width, height, corner);
}

Rect CaptionRect(int width, int height, const surface::DeviceScale& scale) {
  const int inset = 3 * scale.Line();
  return {inset, inset, width - inset, height - inset};
}

Colour CaptionColour(bool enabled, Colour fore_colour) {
  return enabled ? fore_colour : kDisabledCaption;
}

std::string AnsiText(std::string_view caption) {
  std::string out;
  std::size_t i = 0;
  while (i < caption.size()) {
    // A byte that starts no character cannot be drawn either.
    const std::size_t length = std::max<std::size_t>(Utf8CharacterLength(caption.substr(i)), 1);
    const std::string_view character = caption.substr(i, length);
    out += EncodeCp932(character) ? std::string(character) : std::string("?");
    i += length;
  }
  return out;
}

void PaintCaption(Surface& s, surface::TextRenderer& text, std::string_view caption,
                  const surface::FontDescription& font, Colour colour,
                  const surface::DeviceScale& scale) {
  text.DrawText(s, AnsiText(caption), CaptionRect(s.Width(), s.Height(), scale), colour, font,
                scale);
}

bool ShowsFocusRect(ButtonState state, bool has_focus, bool focus_rect) {
  return has_focus && focus_rect &&
         (state == ButtonState::kFocused || state == ButtonState::kHot ||
          state == ButtonState::kPressed);
}

void PaintFocusRect(Surface& s, const surface::DeviceScale& scale) {
  // Drawn by inverting, so the dots show on any face whatever the drawing colour; the system sets
  // it to black first, which the surface's inversion does not need. Where the rectangle is no
  // whole number of dots, the surface leaves the last part of one off on the right or bottom.
  s.DrawFocusRect(CaptionRect(s.Width(), s.Height(), scale), scale.Line());
}

void PaintButton(Surface& s, ButtonState state, const ButtonLook& look, surface::TextRenderer* text,
                 const surface::DeviceScale& scale) {
  PaintBody(s, state, scale);
  if (text != nullptr) {
    PaintCaption(s, *text, look.caption, look.font, CaptionColour(look.enabled, look.fore_colour),
                 scale);
  }
  if (ShowsFocusRect(state, look.has_focus, look.focus_rect)) {
    PaintFocusRect(s, scale);
  }
}

}  // namespace orindel::controls
