#pragma once

#include "toolkit/surface/font_description.h"

namespace orindel::controls::testing {

// The font the layout gives the window's buttons: 9.75-point MS P Gothic, Shift JIS.
inline surface::FontDescription LayoutFont() {
  surface::FontDescription font;
  font.name = "ＭＳ Ｐゴシック";
  font.size = 9.75;
  font.charset = 128;
  return font;
}

}  // namespace orindel::controls::testing
