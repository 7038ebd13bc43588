#pragma once

#include <string>
#include <string_view>

#include "controls/xp_button/button_state.h"
#include "toolkit/surface/colour.h"
#include "toolkit/surface/device_scale.h"
#include "toolkit/surface/font_description.h"
#include "toolkit/surface/rect.h"
#include "toolkit/surface/region.h"
#include "toolkit/surface/surface.h"
#include "toolkit/surface/text_renderer.h"

// The drawing of XpButton: stateless routines over a Surface. The button's Redraw runs them in
// order; a picture of any state can be had from PaintButton without a button.
namespace orindel::controls {

using surface::Colour;

// Every colour the body of one state is drawn with. A state with a solid face (Disabled, Pressed)
// draws no band and no inner lines; their entries are 0 there.
struct StateColours {
  Colour border = 0;
  Colour corner_end = 0;    // N
  Colour corner_edge = 0;   // E
  Colour corner_inner = 0;  // I
  Colour solid_face = 0;    // the whole face, where there is one
  bool has_solid_face = false;
  Colour band_top = 0;
  Colour band_bottom = 0;
  Colour inner_top_1 = 0;     // y = 1
  Colour inner_top_2 = 0;     // y = 2
  Colour inner_bottom_3 = 0;  // y = h - 3
  Colour inner_bottom_2 = 0;  // y = h - 2
};

// The colours of `state`, one row of the table every button draws with.
const StateColours& ButtonColours(ButtonState state);

// The face's gradient behind the band and inner lines, the same in every state that has one.
inline constexpr Colour kFaceTop = surface::Rgb(252, 252, 251);
inline constexpr Colour kFaceBottom = surface::Rgb(236, 235, 230);
inline constexpr Colour kDisabledCaption = surface::Rgb(161, 161, 146);

// A one-pixel solid line from (x1, y1) towards (x2, y2) without the end pixel.
void DrawLine(surface::Surface& s, int x1, int y1, int x2, int y2, Colour colour);
// The half-open rectangle.
void FillSolid(surface::Surface& s, const surface::Rect& rect, Colour colour);
// bottom - top + 1 lines from y = bottom (one below the rectangle) in the bottom colour up to
// y = top in the top colour, each x = left .. right - 1; nothing when bottom <= top.
void DrawGradient(surface::Surface& s, const surface::Rect& rect, Colour top, Colour bottom);

// Clears the image and paints border, face and corner pixels of state S at the surface's size.
//
// At another scale the surface holds device pixels and the picture keeps its parts: each line of
// the 96-dpi picture (the border, the inner lines, the band's columns) and each corner pixel is a
// line of the scale, scale.Line() device pixels, counted in from its edge, so a line is one width
// all round the button; the gradients take one colour step a device row over the face between.
void PaintBody(surface::Surface& s, ButtonState state, const surface::DeviceScale& scale = {});

// The window shape: the client area less its four extreme corner pixels, or squares of `corner`
// pixels where the client area counts device pixels at a scale (a Win32 window at its DPI).
surface::Region ButtonShape(int width, int height, int corner = 1);

// The rectangle the caption is centred in and the focus rectangle is drawn on, in the pixels of a
// picture at `scale`: three lines in from every edge.
surface::Rect CaptionRect(int width, int height, const surface::DeviceScale& scale = {});

// The caption colour follows Enabled, not the state drawn.
Colour CaptionColour(bool enabled, Colour fore_colour);

// The caption as the system's ANSI text function receives it: every character that code page 932
// cannot hold becomes "?".
std::string AnsiText(std::string_view caption);

void PaintCaption(surface::Surface& s, surface::TextRenderer& text, std::string_view caption,
                  const surface::FontDescription& font, Colour colour,
                  const surface::DeviceScale& scale = {});

// Only a focused button with FocusRect shows the rectangle, and only in Focused, Hot and Pressed.
bool ShowsFocusRect(ButtonState state, bool has_focus, bool focus_rect);
// Dots a line of the scale square, on the caption rectangle.
void PaintFocusRect(surface::Surface& s, const surface::DeviceScale& scale = {});

// What the button shows in state S with these properties, all steps of a redraw at once.
struct ButtonLook {
  std::string caption;
  surface::FontDescription font;
  Colour fore_colour = 0;
  bool enabled = true;
  bool focus_rect = true;
  bool has_focus = false;
};
void PaintButton(surface::Surface& s, ButtonState state, const ButtonLook& look,
                 surface::TextRenderer* text, const surface::DeviceScale& scale = {});

}  // namespace orindel::controls
