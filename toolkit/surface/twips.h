#pragma once

#include <cmath>

// The layout's unit, the twip (1/1440 inch), 15 to the pixel at the 96 dpi the window is drawn
// at. Everything past the layout table and the controls' own size rules speaks pixels; this is
// the one conversion between the two.
namespace orindel::surface {

inline constexpr int kTwipsPerPixel = 15;

// To the nearest whole pixel.
inline int TwipsToPixels(double twips) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

constexpr int PixelsToTwips(int pixels) {
  return pixels * kTwipsPerPixel;
}

}  // namespace orindel::surface
