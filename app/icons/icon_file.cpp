#include "app/icons/icon_file.h"

#include <QBuffer>
#include <cstdint>

namespace orindel::icons {
namespace {

void PutU16(QByteArray& out, std::uint16_t value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>(value >> 8));
}

void PutU32(QByteArray& out, std::uint32_t value) {
  PutU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

// A device-independent bitmap as an icon holds it: the header says twice the height, for the
// colour rows and the mask below them; rows run bottom up, colours as blue, green, red, alpha; the
// mask, one bit a pixel with rows padded to 32 bits, is all clear, as the image is opaque.
QByteArray Bitmap(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int side = image.width();
  const int mask_row = ((side + 31) / 32) * 4;
  QByteArray out;
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(side));
  PutU32(out, static_cast<std::uint32_t>(side * 2));
  PutU16(out, 1);   // planes
  PutU16(out, 32);  // bits a pixel
  PutU32(out, 0);   // no compression
  PutU32(out, static_cast<std::uint32_t>(side * side * 4 + mask_row * side));
  for (int i = 0; i < 4; ++i) {
    PutU32(out, 0);  // resolution and palette: none
  }
  for (int y = side - 1; y >= 0; --y) {
    for (int x = 0; x < side; ++x) {
      const QRgb pixel = image.pixel(x, y);
      out.append(static_cast<char>(qBlue(pixel)));
      out.append(static_cast<char>(qGreen(pixel)));
      out.append(static_cast<char>(qRed(pixel)));
      out.append(static_cast<char>(qAlpha(pixel)));
    }
  }
  out.append(QByteArray(static_cast<qsizetype>(mask_row) * side, '\0'));
  return out;
}

QByteArray Png(const QImage& image) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImage opaque = image.convertToFormat(QImage::Format_ARGB32);
  // The resolution the PNG records is 96 dpi, whatever screen the writer runs on.
  constexpr int kDotsPerMeter = 3780;
  opaque.setDotsPerMeterX(kDotsPerMeter);
  opaque.setDotsPerMeterY(kDotsPerMeter);
  opaque.save(&buffer, "PNG");
  return out;
}

}  // namespace

QByteArray IcoFile(const std::array<QImage, kIconSizes.size()>& images) {
  std::array<QByteArray, kIconSizes.size()> bodies;
  for (std::size_t i = 0; i < images.size(); ++i) {
    bodies[i] = images[i].width() >= 256 ? Png(images[i]) : Bitmap(images[i]);
  }
  QByteArray out;
  PutU16(out, 0);  // reserved
  PutU16(out, 1);  // an icon, not a cursor
  PutU16(out, static_cast<std::uint16_t>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int side = images[i].width();
    // A side of 256 is written as 0: the byte holds no more.
    out.append(static_cast<char>(side >= 256 ? 0 : side));
    out.append(static_cast<char>(side >= 256 ? 0 : side));
    out.append('\0');  // no palette
    out.append('\0');  // reserved
    PutU16(out, 1);    // planes
    PutU16(out, 32);   // bits a pixel
    PutU32(out, static_cast<std::uint32_t>(bodies[i].size()));
    PutU32(out, offset);
    offset += static_cast<std::uint32_t>(bodies[i].size());
  }
  for (const QByteArray& body : bodies) {
    out.append(body);
  }
  return out;
}

QString HicolorPath(int size) {
  return QStringLiteral("hicolor/%1x%1/apps/orindel.png").arg(size);
}

}  // namespace orindel::icons
