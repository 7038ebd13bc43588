#pragma once

#include <string>

#include "toolkit/surface/device_scale.h"

namespace orindel::surface {

// A font as a control stores it: the face name the layout gives (not the one a machine has), the
// size in points and the usual attributes.
struct FontDescription {
  std::string name = "Verdana";
  double size = 8.25;
  int weight = 400;  // 400 regular, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  int charset = 0;  // 128 is Shift-JIS

  friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

// The character height the font is drawn at, in whole device pixels: its size in points at
// 96 dpi rounded to whole pixels, as the system's fonts are, and that height scaled. 9.75 points
// are 13 pixels at 96 dpi, 20 at 1.5 and 26 at 2.
int FontPixelHeight(const FontDescription& font, const DeviceScale& scale = {});

}  // namespace orindel::surface
