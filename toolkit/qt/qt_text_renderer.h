#pragma once

#include "toolkit/surface/text_renderer.h"

namespace orindel::qt {

// Draws text with QPainter straight onto the Surface's pixels, through a QImage that wraps its
// buffer. Only the glyphs are antialiased; the underline of a prefixed character is a crisp
// rectangle, as the system draws it, never thinner than a line of the scale. Needs a
// QGuiApplication.
class QtTextRenderer final : public surface::TextRenderer {
 public:
  using surface::TextRenderer::DrawText;
  void DrawText(surface::Surface& s, std::string_view text, const surface::Rect& rect,
                surface::Colour colour, const surface::FontDescription& font,
                const surface::DeviceScale& scale) override;
};

}  // namespace orindel::qt
