#pragma once

#include <cstdint>

namespace orindel::surface {

// A colour as the Windows colour value 0x00BBGGRR: red in the low byte. A value with the high bit
// set is a reference to a system colour; the surface does not translate it and keeps only its
// three low bytes, as a device context does with a value it does not know.
using Colour = std::uint32_t;

// What GetPixel answers for a pixel outside the surface.
inline constexpr Colour kInvalidColour = 0xFFFFFFFFu;

constexpr Colour Rgb(int red, int green, int blue) {
  return static_cast<Colour>(red & 0xFF) | (static_cast<Colour>(green & 0xFF) << 8) |
         (static_cast<Colour>(blue & 0xFF) << 16);
}
constexpr int RedOf(Colour c) {
  return static_cast<int>(c & 0xFFu);
}
constexpr int GreenOf(Colour c) {
  return static_cast<int>((c >> 8) & 0xFFu);
}
constexpr int BlueOf(Colour c) {
  return static_cast<int>((c >> 16) & 0xFFu);
}

}  // namespace orindel::surface
