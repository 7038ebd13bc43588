// The frame on screens of three device pixel ratios, 1, 1.5 and 2, as the offscreen platform
// makes them from toolkit/qt/tests/three_screens.json: its picture is painted for each screen's
// pixels and shown pixel for pixel.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/shadow_frame/frame_painter.h"
#include "controls/shadow_frame/qt/shadow_frame_widget.h"
#include "controls/shadow_frame/tests/layout_store.h"
#include "toolkit/qt/surface_qt.h"
#include "toolkit/qt/tests/three_screens.h"

namespace orindel::controls {
namespace {

using qt::testing::Screens;

constexpr Colour kWindowGrey = 0x00E0E0E0;

// The main window's frame, 525 x 289 at (12, 12), loaded from the layout's two stored values.
TEST(FrameOnScreensTest, PaintsForThePixelsOfTheScreenItIsOn) {
  ASSERT_EQ(Screens().size(), 3u) << "the tests' screens are not configured";
  QWidget window;
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, qt::ToQColor(kWindowGrey));
  window.setPalette(palette);
  window.resize(545, 312);
  // The window owns the frame as its child and deletes it, so the test does not.
  auto* frame = new ShadowFrameWidget(&window);
  frame->setGeometry(12, 12, 525, 289);
  frame->Load(testing::LayoutStore());
  window.show();
  QCoreApplication::processEvents();
  // The frame keeps its size in logical pixels on each screen, so a fresh picture has to come from
  // the change of ratio that the widget's event() notices, not from a new size.
  for (QScreen* screen : {Screens()[2], Screens()[0], Screens()[1]}) {
    window.windowHandle()->setScreen(screen);
    window.move(screen->geometry().topLeft() + QPoint(20, 20));
    // The screen change reaches the widget as events, so they must be delivered before the ratio
    // and the picture are looked at.
    QCoreApplication::processEvents();
    const double ratio = screen->devicePixelRatio();
    SCOPED_TRACE(ratio);
    ASSERT_EQ(frame->devicePixelRatioF(), ratio);
    const surface::DeviceScale scale = surface::DeviceScale::FromRatio(ratio);
    const surface::Surface& picture = frame->Frame().Image();
    ASSERT_EQ(picture.Width(), scale.Length(525));
    ASSERT_EQ(picture.Height(), scale.Length(289));
    surface::Surface expected(picture.Width(), picture.Height());
    // The reference is painted directly, without the widget. Its size is given as device pixels
    // times 15 twips, which the painter divides by 15 again, so a width of 1050 comes back as
    // 1050.
    DrawFrame(expected, frame->Frame().Properties(),
              {picture.Width() * 15.0, picture.Height() * 15.0, 15, kWindowGrey}, scale);
    ASSERT_TRUE(std::equal(picture.Bits(), picture.Bits() + picture.Width() * picture.Height(),
                           expected.Bits()));
    // The grab is in device pixels as well, so a picture stretched from another ratio would fail
    // the comparison of single pixels below even where its size was right.
    const QImage shown = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.width(), picture.Width());
    ASSERT_EQ(shown.height(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) {
        ASSERT_EQ(qt::ToColour(QColor(shown.pixel(x, y))), picture.GetPixel(x, y)) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace orindel::controls
