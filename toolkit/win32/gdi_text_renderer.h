#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "toolkit/surface/device_scale.h"
#include "toolkit/surface/font_description.h"
#include "toolkit/surface/text_renderer.h"

namespace orindel::win32 {

// The font the layout names, as GDI is asked for it: the face name in UTF-16 (a Japanese name
// reaches CreateFontIndirectW as it is written, and the system's replacements find the font), the
// size in points at 96 dpi as a character height in whole pixels, scaled for a window at another
// DPI (FontPixelHeight), weight, charset and attributes.
LOGFONTW LogFontOf(const surface::FontDescription& font, const surface::DeviceScale& scale = {});

// The fonts of a window, made once for each description and scale and deleted with the cache.
class FontCache {
 public:
  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  ~FontCache();
  // Null when GDI has no font to give.
  HFONT Get(const surface::FontDescription& font, const surface::DeviceScale& scale = {});

 private:
  struct Entry {
    surface::FontDescription font;
    surface::DeviceScale scale;
    HFONT handle;
  };
  std::vector<Entry> fonts_;
};

// Draws text with GDI onto a Surface: the part of the surface under the text goes into a bitmap
// GDI can draw on and comes back after DrawTextW. Only the glyphs are antialiased; the underline
// of a prefixed character is GDI's own.
class GdiTextRenderer final : public surface::TextRenderer {
 public:
  using surface::TextRenderer::DrawText;
  void DrawText(surface::Surface& s, std::string_view text, const surface::Rect& rect,
                surface::Colour colour, const surface::FontDescription& font,
                const surface::DeviceScale& scale) override;

 private:
  FontCache fonts_;
};

}  // namespace orindel::win32
