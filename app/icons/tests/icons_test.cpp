// The committed icons against the window's drawing: each file read back by Qt's own image readers
// must hold, pixel for pixel, what ScissorsIcon() draws at its size. When the drawing changes,
// `orindel_write_icons app/icons` renews them.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <set>

#include "app/icons/icon_file.h"
#include "ui/qt/scissors_icon.h"

namespace orindel::icons {
namespace {

const QString kFolder = QStringLiteral(ORINDEL_ICONS_DIR);

// The first pixel where two images differ, as text, or an empty string when they are alike.
std::string FirstDifference(const QImage& actual, const QImage& expected) {
  if (actual.size() != expected.size()) {
    return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height());
  }
  const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
  const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != e.pixel(x, y)) {
        char text[80];
        std::snprintf(text, sizeof text, "pixel (%d, %d) is #%08x, the drawing's #%08x", x, y,
                      a.pixel(x, y), e.pixel(x, y));
        return text;
      }
    }
  }
  return {};
}

class HicolorIconTest : public ::testing::TestWithParam<int> {};

TEST_P(HicolorIconTest, IsTheDrawingAtItsSize) {
  const int size = GetParam();
  const QString path = kFolder + "/" + HicolorPath(size);
  QImage image;
  ASSERT_TRUE(image.load(path, "PNG")) << path.toStdString();
  EXPECT_EQ(FirstDifference(image, orindel::ui::ScissorsIcon(size)), "")
      << path.toStdString() << " is not the drawing; run orindel_write_icons app/icons";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HicolorIconTest, ::testing::ValuesIn(kIconSizes),
                         [](const auto& size) { return "px" + std::to_string(size.param); });

TEST(WindowsIconTest, HoldsTheDrawingAtEverySizeOnce) {
  const QString path = kFolder + "/orindel.ico";
  QImageReader reader(path, "ico");
  ASSERT_TRUE(reader.canRead()) << path.toStdString() << ": " << reader.errorString().toStdString();
  ASSERT_EQ(reader.imageCount(), static_cast<int>(kIconSizes.size()));
  std::set<int> sizes;
  for (int i = 0; i < reader.imageCount(); ++i) {
    ASSERT_TRUE(reader.jumpToImage(i));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << "image " << i << ": " << reader.errorString().toStdString();
    ASSERT_EQ(image.width(), image.height());
    sizes.insert(image.width());
    EXPECT_EQ(FirstDifference(image, orindel::ui::ScissorsIcon(image.width())), "")
        << "the " << image.width() << "-pixel image is not the drawing; run orindel_write_icons "
        << "app/icons";
  }
  EXPECT_EQ(sizes, std::set<int>(kIconSizes.begin(), kIconSizes.end()));
}

// The file as written now is the file committed: the layout of the directory and the bitmaps too,
// which the reader above forgives (a mask that hides pixels, a wrong count of planes).
TEST(WindowsIconTest, IsWhatTheWriterMakesOfTheDrawing) {
  std::array<QImage, kIconSizes.size()> images;
  for (std::size_t i = 0; i < images.size(); ++i) {
    images[i] = orindel::ui::ScissorsIcon(kIconSizes[i]);
  }
  QFile file(kFolder + "/orindel.ico");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray committed = file.readAll();
  const QByteArray written = IcoFile(images);
  ASSERT_EQ(committed.size(), written.size());
  EXPECT_TRUE(committed == written) << "run orindel_write_icons app/icons";
}

}  // namespace
}  // namespace orindel::icons
