#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>

namespace orindel::icons {

// The sizes the program's icon is drawn at, in pixels: those Windows picks from for menus, title
// bars, the taskbar and Explorer's views, and the desktop's hicolor theme folders.
inline constexpr std::array<int, 7> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

// A Windows icon file holding `images`, each square, in the order given: every image below 256
// pixels as a 32-bit bitmap with its mask, the 256-pixel one as PNG, as Windows stores them.
QByteArray IcoFile(const std::array<QImage, kIconSizes.size()>& images);

// Where a size's PNG goes under a hicolor theme folder: "hicolor/NxN/apps/orindel.png".
QString HicolorPath(int size);

}  // namespace orindel::icons
