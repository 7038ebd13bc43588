#include "toolkit/qt/qt_text_renderer.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "toolkit/qt/surface_qt.h"
#include "toolkit/surface/surface.h"

namespace orindel::qt {

namespace {

// 96 dpi, so that point sizes come out in the system's pixels whatever the screen says; the
// font's pixel height carries the scale.
constexpr int kDotsPerMeter = 3780;

}  // namespace

void QtTextRenderer::DrawText(surface::Surface& s, std::string_view text, const surface::Rect& rect,
                              surface::Colour colour, const surface::FontDescription& description,
                              const surface::DeviceScale& scale) {
  const surface::Rect clip{std::max(rect.left, 0), std::max(rect.top, 0),
                           std::min(rect.right, s.Width()), std::min(rect.bottom, s.Height())};
  if (clip.Empty()) {
    return;
  }
  const surface::PrefixText prefixed = surface::ProcessPrefix(text);
  const QString shown =
      QString::fromUtf8(prefixed.text.data(), static_cast<qsizetype>(prefixed.text.size()));

  // Qt blends into RGBX pixels only when X is opaque; the surface keeps it 0.
  std::uint32_t* bits = s.Bits();
  const auto for_clip = [&](auto&& f) {
    for (int y = clip.top; y < clip.bottom; ++y) {
      for (int x = clip.left; x < clip.right; ++x) {
        f(bits[y * s.Width() + x]);
      }
    }
  };
  for_clip([](std::uint32_t& p) { p |= 0xFF000000u; });
  {
    QImage image(reinterpret_cast<uchar*>(bits), s.Width(), s.Height(),
                 static_cast<qsizetype>(s.Width()) * 4, QImage::Format_RGBX8888);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    QPainter painter(&image);
    painter.setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()));
    const QFont font = ToQFont(description, scale);
    painter.setFont(font);
    const QColor pen = ToQColor(colour);
    painter.setPen(pen);
    const QFontMetrics metrics(font, &image);

    // Centred both ways as the system centres: whole pixels, the spare pixel to the right and
    // below, one line of the font's full height.
    const int width = metrics.horizontalAdvance(shown);
    const int x = rect.left + (rect.Width() - width) / 2;
    const int top = rect.top + (rect.Height() - metrics.height()) / 2;
    const int baseline = top + metrics.ascent();

    // Caption
    painter.drawText(QPoint(x, baseline), shown);

    // Access key underline
    if (prefixed.underline_offset != std::string::npos) {
      const QString before = QString::fromUtf8(prefixed.text.data(),
                                               static_cast<qsizetype>(prefixed.underline_offset));
      const QString marked = QString::fromUtf8(prefixed.text.data() + prefixed.underline_offset,
                                               static_cast<qsizetype>(prefixed.underline_length));
      const int ux = x + metrics.horizontalAdvance(before);
      const int thickness = std::max(scale.Line(), static_cast<int>(metrics.lineWidth()));
      painter.fillRect(QRect(ux, baseline + metrics.underlinePos(),
                             metrics.horizontalAdvance(marked), thickness),
                       pen);
    }
  }
  for_clip([](std::uint32_t& p) { p &= 0x00FFFFFFu; });
}

}  // namespace orindel::qt
