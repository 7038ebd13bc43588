#include "xp_button_painter.h"

#include <algorithm>
#include <cmath>

#include "code_page.h"
#include "utf8.h"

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

void PaintBody(Surface& s, ButtonState state) {
  const StateColours& c = ButtonColours(state);
  const int w = s.Width();
  const int h = s.Height();

  s.Clear();

  // Border
  DrawLine(s, 3, 0, w - 3, 0, c.border);
  DrawLine(s, 0, 3, 0, h - 3, c.border);
  DrawLine(s, 3, h - 1, w - 3, h - 1, c.border);
  DrawLine(s, w - 1, 3, w - 1, h - 3, c.border);

  if (c.has_solid_face) {
    // Solid face, no inner lines
    FillSolid(s, {1, 1, w - 1, h - 1}, c.solid_face);
  } else {
    // Side band; the face covers all of it but two columns at each side
    DrawGradient(s, {1, 3, w - 1, h - 2}, c.band_top, c.band_bottom);
    // Face
    DrawGradient(s, {3, 3, w - 3, h - 3}, kFaceTop, kFaceBottom);
    // Inner lines, which tell the state
    DrawLine(s, 1, 1, w, 1, c.inner_top_1);
    DrawLine(s, 1, 2, w, 2, c.inner_top_2);
    DrawLine(s, 1, h - 3, w, h - 3, c.inner_bottom_3);
    DrawLine(s, 2, h - 2, w - 1, h - 2, c.inner_bottom_2);
  }

  const Colour e = c.corner_edge;
  const Colour n = c.corner_end;
  const Colour i = c.corner_inner;
  // Top-left corner
  s.SetPixel(0, 1, e);
  s.SetPixel(0, 2, n);
  s.SetPixel(1, 0, e);
  s.SetPixel(1, 1, i);
  s.SetPixel(2, 0, n);
  // Top-right corner
  s.SetPixel(w - 1, 1, e);
  s.SetPixel(w - 1, 2, n);
  s.SetPixel(w - 2, 0, e);
  s.SetPixel(w - 2, 1, i);
  s.SetPixel(w - 3, 0, n);
  // Bottom-left corner
  s.SetPixel(0, h - 2, e);
  s.SetPixel(0, h - 3, n);
  s.SetPixel(1, h - 1, e);
  s.SetPixel(1, h - 2, i);
  s.SetPixel(2, h - 1, n);
  // Bottom-right corner
  s.SetPixel(w - 1, h - 2, e);
  s.SetPixel(w - 1, h - 3, n);
  s.SetPixel(w - 2, h - 1, e);
  s.SetPixel(w - 2, h - 2, i);
  s.SetPixel(w - 3, h - 1, n);
}

surface::Region ButtonShape(int width, int height) {
  return surface::Region::RoundRectRegion(0, 0, width + 1, height + 1, 3, 3);
}

Rect CaptionRect(int width, int height) {
  return {3, 3, width - 3, height - 3};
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
                  const surface::FontDescription& font, Colour colour) {
  text.DrawText(s, AnsiText(caption), CaptionRect(s.Width(), s.Height()), colour, font);
}

bool ShowsFocusRect(ButtonState state, bool has_focus, bool focus_rect) {
  return has_focus && focus_rect &&
         (state == ButtonState::kFocused || state == ButtonState::kHot ||
          state == ButtonState::kPressed);
}

void PaintFocusRect(Surface& s) {
  // Drawn by inverting, so the dots show on any face whatever the drawing colour; the system sets
  // it to black first, which the surface's inversion does not need.
  s.DrawFocusRect(CaptionRect(s.Width(), s.Height()));
}

void PaintButton(Surface& s, ButtonState state, const ButtonLook& look,
                 surface::TextRenderer* text) {
  PaintBody(s, state);
  if (text != nullptr) {
    PaintCaption(s, *text, look.caption, look.font, CaptionColour(look.enabled, look.fore_colour));
  }
  if (ShowsFocusRect(state, look.has_focus, look.focus_rect)) {
    PaintFocusRect(s);
  }
}

}  // namespace orindel::controls
