#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "toolkit/surface/colour.h"
#include "toolkit/surface/device_scale.h"
#include "toolkit/surface/font_description.h"
#include "toolkit/surface/rect.h"

namespace orindel::surface {

class Surface;

// Text is the one drawing operation that needs a font engine, so it reaches a surface through
// this interface; toolkit/qt and toolkit/win32 have the implementations the window uses.
class TextRenderer {
 public:
  virtual ~TextRenderer() = default;

  // One line of `text` (UTF-8) in `colour`, centred both ways in `rect` and clipped to it, with no
  // background, after prefix processing (PrefixText). Only the glyphs are antialiased. The
  // surface's pixels are device pixels at `scale`, and the font is drawn at its height there
  // (FontPixelHeight).
  virtual void DrawText(Surface& surface, std::string_view text, const Rect& rect, Colour colour,
                        const FontDescription& font, const DeviceScale& scale) = 0;
  // The same at 96 dpi.
  void DrawText(Surface& surface, std::string_view text, const Rect& rect, Colour colour,
                const FontDescription& font) {
    DrawText(surface, text, rect, colour, font, DeviceScale());
  }
};

// A caption after the ampersand rules of the toolkit's DrawText: "&&" stands for one "&", "&x"
// marks x, and an ampersand at the very end is dropped. When several characters are marked, the
// last one is underlined, as DrawText does, and the first is the access key.
struct PrefixText {
  std::string text;                                  // what is drawn
  std::size_t underline_offset = std::string::npos;  // byte offset in `text`, npos for none
  std::size_t underline_length = 0;                  // bytes of the underlined character
  std::size_t access_offset = std::string::npos;     // the first marked character, likewise
  std::size_t access_length = 0;
};
PrefixText ProcessPrefix(std::string_view caption);

}  // namespace orindel::surface
