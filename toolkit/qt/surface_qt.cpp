/*
 * Copies surface pixels, colours, regions and font descriptions into their Qt counterparts, and
 * reads a widget's pixel ratio back as a scale. The functions keep no state of their own; only the
 * font substitutions change something process-wide, and ToQFont puts them in place before it
 * builds a font.
 */
#include "toolkit/qt/surface_qt.h"

#include <QEvent>
#include <QString>
#include <mutex>

namespace orindel::qt {

QImage ToQImage(const surface::Surface& s, const surface::DeviceScale& scale) {
  QImage image(s.Width(), s.Height(), QImage::Format_RGBX8888);
  const std::uint32_t* from = s.Bits();
  for (int y = 0; y < s.Height(); ++y) {
    auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < s.Width(); ++x) {
      // 0x00BBGGRR is R, G, B, X in memory on a little-endian machine; X must be opaque.
      to[x] = from[y * s.Width() + x] | 0xFF000000u;
    }
  }
  // Only changes the size a painter gives the picture, not its pixels: 200 x 50 at ratio 2 covers
  // 100 x 25.
  image.setDevicePixelRatio(scale.Ratio());
  return image;
}

surface::Resolution ResolutionOf(const QWidget& widget) {
  return {surface::DeviceScale::FromRatio(widget.devicePixelRatioF()), false};
}

bool MayChangeDevicePixelRatio(const QEvent& event) {
  switch (event.type()) {
    case QEvent::ScreenChangeInternal:
    case QEvent::Show:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    case QEvent::DevicePixelRatioChange:
#endif
      return true;
    default:
      return false;
  }
}

QColor ToQColor(surface::Colour c) {
  return QColor(surface::RedOf(c), surface::GreenOf(c), surface::BlueOf(c));
}

// Alpha is dropped, so a translucent colour comes back as its plain red, green and blue.
surface::Colour ToColour(const QColor& c) {
  return surface::Rgb(c.red(), c.green(), c.blue());
}

QRegion ToQRegion(const surface::Region& region) {
  QRegion out;
  for (const surface::Rect& span : region.Spans()) {
    // QRect takes a width and height, not a right and bottom edge: a span from 3 to 97 passes 94.
    out += QRect(span.left, span.top, span.Width(), span.Height());
  }
  return out;
}

void InstallFontSubstitutions() {
  static std::once_flag once;
  std::call_once(once, [] {
    QFont::insertSubstitution(QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QString::fromUtf8("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
  });
}

QFont ToQFont(const surface::FontDescription& description, const surface::DeviceScale& scale) {
  InstallFontSubstitutions();
  QFont font(QString::fromStdString(description.name));
  // Pixels, not points, keep Qt's own dpi out of the size: 9.75 points gives 13, or 26 at 192 dpi.
  font.setPixelSize(surface::FontPixelHeight(description, scale));
  font.setWeight(static_cast<QFont::Weight>(description.weight));
  font.setItalic(description.italic);
  font.setUnderline(description.underline);
  font.setStrikeOut(description.strikethrough);
  return font;
}

}  // namespace orindel::qt
