// The button on screens of three device pixel ratios, 1, 1.5 and 2, as the offscreen platform
// makes them from toolkit/qt/tests/three_screens.json: its picture is drawn for each screen's
// pixels, its shape and its hit-testing stay in the window's pixels.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "controls/xp_button/qt/xp_button_widget.h"
#include "controls/xp_button/tests/layout_font.h"
#include "controls/xp_button/xp_button_painter.h"
#include "toolkit/qt/qt_text_renderer.h"
#include "toolkit/qt/surface_qt.h"
#include "toolkit/qt/tests/three_screens.h"

namespace orindel::controls {
namespace {

using qt::testing::Screens;
using testing::LayoutFont;

// A window holding the quit button, 77 x 25 at (12, 12), shown and active.
class ButtonOnScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Screens().size(), 3u) << "the tests' screens are not configured";
    window_.resize(200, 60);
    button_ = new XpButtonWidget(&window_);
    button_->setGeometry(12, 12, 77, 25);
    surface::MemoryPropertyStore store;
    store.Set("caption", std::string("終了"));
    store.Set("font", LayoutFont());
    button_->Load(store);
    window_.show();
    window_.activateWindow();
    QCoreApplication::processEvents();
  }

  // Moves the window onto `screen`; its widgets keep their sizes in the window's pixels.
  void PutOn(QScreen* screen) {
    window_.windowHandle()->setScreen(screen);
    window_.move(screen->geometry().topLeft() + QPoint(20, 20));
    QCoreApplication::processEvents();
    ASSERT_EQ(button_->devicePixelRatioF(), screen->devicePixelRatio());
  }

  // What the painter draws for the button's state at that ratio, with no button.
  surface::Surface Expected(double ratio) {
    const surface::DeviceScale scale = surface::DeviceScale::FromRatio(ratio);
    surface::Surface s(scale.Length(77), scale.Length(25));
    ButtonLook look;
    look.caption = "終了";
    look.font = LayoutFont();
    look.has_focus = button_->Button().HasFocus();
    PaintButton(s, button_->Button().CurrentState(), look, &text_, scale);
    return s;
  }

  QWidget window_;
  XpButtonWidget* button_ = nullptr;
  qt::QtTextRenderer text_;
};

// On every screen, and after every move between them, the picture is the painter's at that
// screen's ratio, the widget shows it pixel for pixel, and the shape is the same logical one.
TEST_F(ButtonOnScreensTest, DrawsForThePixelsOfTheScreenItIsOn) {
  const QRegion logical_shape = qt::ToQRegion(ButtonShape(77, 25));
  for (QScreen* screen : {Screens()[0], Screens()[2], Screens()[1], Screens()[0]}) {
    PutOn(screen);
    const double ratio = screen->devicePixelRatio();
    SCOPED_TRACE(ratio);
    const surface::Surface& image = button_->Button().Image();
    const surface::Surface expected = Expected(ratio);
    ASSERT_EQ(image.Width(), static_cast<int>(std::lround(77 * ratio)));
    ASSERT_EQ(image.Height(), static_cast<int>(std::lround(25 * ratio)));
    ASSERT_TRUE(
        std::equal(image.Bits(), image.Bits() + image.Width() * image.Height(), expected.Bits()));
    EXPECT_EQ(button_->mask(), logical_shape);

    const QImage shown = button_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.width(), image.Width());
    ASSERT_EQ(shown.height(), image.Height());
    // Every pixel but the corner squares, which the shape leaves to the window beneath
    const int t = surface::DeviceScale::FromRatio(ratio).Line();
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        const bool corner = (x < t || x >= image.Width() - t) && (y < t || y >= image.Height() - t);
        if (!corner) {
          ASSERT_EQ(qt::ToColour(QColor(shown.pixel(x, y))), image.GetPixel(x, y)) << x << "," << y;
        }
      }
    }
  }
}

// The pointer's place is in the window's pixels at every ratio: both edges count as inside, and
// a click in the button's last logical column is a click.
TEST_F(ButtonOnScreensTest, HitTestingCountsTheWindowsPixels) {
  QSignalSpy clicks(button_, &XpButtonWidget::clicked);
  for (QScreen* screen : Screens()) {
    PutOn(screen);
    SCOPED_TRACE(screen->devicePixelRatio());
    const auto move = [this](QPoint p) {
      QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(button_->mapToGlobal(p)),
                        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(button_, &event);
    };
    move(QPoint(78, 12));
    EXPECT_FALSE(button_->Button().MouseInside());
    move(QPoint(77, 25));
    EXPECT_TRUE(button_->Button().MouseInside());
    EXPECT_EQ(button_->Button().CurrentState(), ButtonState::kHot);
    const auto before = clicks.count();
    QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(76, 24));
    EXPECT_EQ(button_->Button().CurrentState(), ButtonState::kPressed);
    QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(76, 24));
    EXPECT_EQ(clicks.count(), before + 1);
  }
}

// The window's four captions fit their buttons at every scale: drawn with room to spare around
// the caption rectangle they are the same pixels, and nothing falls outside it.
TEST(ButtonCaptionFitTest, TheLayoutsCaptionsFitTheirButtonsAtEveryScale) {
  struct Placed {
    const char* caption;
    int w, h;
  };
  const Placed buttons[] = {{"分割するﾌｧｲﾙ...", 113, 25},
                            {"保存ﾌｫﾙﾀﾞ...", 113, 25},
                            {"分割実行", 113, 65},
                            {"終了", 77, 25}};
  constexpr surface::Colour kFace = surface::Rgb(252, 252, 251);
  constexpr int kRoom = 20;
  qt::QtTextRenderer text;
  for (const int dpi : {96, 120, 144, 168, 192}) {
    const surface::DeviceScale scale = surface::DeviceScale::FromDpi(dpi);
    for (const Placed& b : buttons) {
      SCOPED_TRACE(std::string(b.caption) + " at " + std::to_string(dpi) + " dpi");
      const int w = scale.Length(b.w);
      const int h = scale.Length(b.h);
      const surface::Rect rect = CaptionRect(w, h, scale);
      surface::Surface tight;
      tight.SetBackColour(kFace);
      tight.Resize(w, h);
      text.DrawText(tight, AnsiText(b.caption), rect, 0, LayoutFont(), scale);
      surface::Surface roomy;
      roomy.SetBackColour(kFace);
      roomy.Resize(w + 2 * kRoom, h + 2 * kRoom);
      text.DrawText(roomy, AnsiText(b.caption),
                    {rect.left, rect.top, rect.right + 2 * kRoom, rect.bottom + 2 * kRoom}, 0,
                    LayoutFont(), scale);
      int ink = 0;
      for (int y = 0; y < roomy.Height(); ++y) {
        for (int x = 0; x < roomy.Width(); ++x) {
          const surface::Colour c = roomy.GetPixel(x, y);
          const bool inside = rect.Contains(x - kRoom, y - kRoom);
          ink += c != kFace;
          ASSERT_EQ(c, inside ? tight.GetPixel(x - kRoom, y - kRoom) : kFace) << x << "," << y;
        }
      }
      EXPECT_GT(ink, 0);
    }
  }
}

}  // namespace
}  // namespace orindel::controls
