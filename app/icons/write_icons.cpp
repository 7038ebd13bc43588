// Writes the program's icon at every size from the window's own drawing into a folder:
// orindel.ico for the Windows programs and hicolor/NxN/apps/orindel.png for the desktop.
// `orindel_write_icons app/icons` renews the committed ones after the drawing changes.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "app/icons/icon_file.h"
#include "ui/qt/scissors_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orindel_write_icons FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  std::array<QImage, orindel::icons::kIconSizes.size()> images;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = orindel::icons::kIconSizes[i];
    images[i] = orindel::ui::ScissorsIcon(size);
    // 96 dpi in the PNG, whatever screen this runs on, so that a second run writes the same bytes.
    images[i].setDotsPerMeterX(3780);
    images[i].setDotsPerMeterY(3780);
    const QString path = folder.filePath(orindel::icons::HicolorPath(size));
    if (!QDir().mkpath(QFileInfo(path).path()) || !images[i].save(path, "PNG")) {
      std::fprintf(stderr, "orindel_write_icons: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  QFile ico(folder.filePath(QStringLiteral("orindel.ico")));
  const QByteArray bytes = orindel::icons::IcoFile(images);
  if (!ico.open(QIODevice::WriteOnly) || ico.write(bytes) != bytes.size() || !ico.flush()) {
    std::fprintf(stderr, "orindel_write_icons: cannot write %s\n", qPrintable(ico.fileName()));
    return 1;
  }
  return 0;
}
