#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/surface/colour.h"
#include "toolkit/surface/device_scale.h"
#include "toolkit/surface/surface.h"

// The drawing of ShadowFrame: stateless routines over a Surface. Coordinates and sizes are 16-bit
// numbers, as the frame computes them; colours are used as plain 0x00BBGGRR values, system-colour
// references included.
namespace orindel::controls {

using surface::Colour;

// The nine properties the picture depends on, with the defaults of a new frame (the two colours
// are the container's background, which a new frame reads when it is placed).
struct FrameProperties {
  std::int32_t frame_style = 1;  // 0 rounded, 1 square, other: background only
  std::int16_t shadow_opacity = 50;
  bool show_shadow = true;
  std::int16_t shadow_depth = 5;
  Colour fill_colour = 0;
  Colour back_colour = 0;
  std::int32_t back_colour_is = 0;  // 0: the container's background, else BackColour
  Colour border_colour = 0;
  std::int16_t corner_depth = 10;
};

// Where the frame stands: its size in twips, the screen's horizontal twips per pixel (which serves
// for heights too) and the container's background colour.
struct FrameGeometry {
  double width_twips = 0;
  double height_twips = 0;
  double twips_per_pixel = 15;
  Colour ambient_back_colour = 0;
};

struct ColourChannels {
  std::int32_t red = 0;
  std::int32_t green = 0;
  std::int32_t blue = 0;
};

// Channels by integer division truncating toward zero on the signed value, so a colour with the
// high bit set splits into other channels than its low bytes.
ColourChannels SplitColour(Colour c);

// The colour k steps of n from a toward b; each channel's step is divided before it is
// multiplied, so step n need not land on b. n must not be 0.
Colour StepColour(Colour a, Colour b, int n, int k);

// Twips to pixels through 16-bit integers and a single-precision quotient, halves to even;
// nothing when a value leaves the 16-bit range.
std::optional<std::int16_t> TwipsToPixels(double twips, double twips_per_pixel);

// The pixel above (0), right of (1), below (2) or left of (3) (x, y); 0 for another direction.
Colour NeighbourPixel(const surface::Surface& s, int x, int y, int direction);

// Fills the background-coloured gaps that consecutive rounded rings leave in the curved parts of
// the shadow with the mean of the four neighbours, reading pixels already rewritten.
void SmoothShadowCorners(surface::Surface& s, int width, int height, int corner_depth,
                         int shadow_depth);

// The whole picture onto `s`, which has the frame's pixel size. False when the frame cannot be
// painted (a size beyond 16 bits, a shadow depth below 1); the background is then cleared and
// nothing more is drawn.
//
// At another scale the surface and the geometry count device pixels, and the properties keep
// their 96-dpi meaning: the body's outline is a line of the scale (scale.Line() device pixels,
// inside the body), the shadow is ShadowDepth lines of the scale wide with one ring to a device
// pixel, each a step closer to the background, and the corner ellipses are scaled as lengths.
bool DrawFrame(surface::Surface& s, const FrameProperties& p, const FrameGeometry& g,
               const surface::DeviceScale& scale = {});

}  // namespace orindel::controls
