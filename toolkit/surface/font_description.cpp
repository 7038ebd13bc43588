/*
 * Converts a font's points to device pixels.
 */
#include "toolkit/surface/font_description.h"

#include <cmath>

namespace orindel::surface {

int FontPixelHeight(const FontDescription& font, const DeviceScale& scale) {
  // Rounding before scaling matters: 10 points give 13, then 26 at ratio 2, not 27.
  const auto at_96_dpi = static_cast<int>(std::lround(font.size * 96.0 / 72.0));
  return scale.Length(at_96_dpi);
}

}  // namespace orindel::surface
