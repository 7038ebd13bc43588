/*
 * Checks the frame widget from the outside, in a real window: what a grab of it shows is compared
 * with the picture the frame retains and with a child's own image. A second test changes the
 * window's palette and follows the colour through the widget's change event into a repainted
 * picture. Both share a fixture that loads the frame before the window is shown.
 */
#include "controls/shadow_frame/qt/shadow_frame_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "controls/shadow_frame/tests/layout_store.h"
#include "controls/xp_button/qt/xp_button_widget.h"
#include "toolkit/qt/surface_qt.h"

namespace orindel::controls {
namespace {

constexpr Colour kWindowGrey = 0x00E0E0E0;

// The main window's frame: 525 x 289 pixels at (12, 12) in a window of grey 0x00E0E0E0, loaded
// from the layout's two stored values.
class FrameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QPalette palette = window_.palette();
    palette.setColor(QPalette::Window, qt::ToQColor(kWindowGrey));
    window_.setPalette(palette);
    window_.resize(545, 312);
    frame_ = new ShadowFrameWidget(&window_);
    frame_->setGeometry(12, 12, 525, 289);
    frame_->Load(testing::LayoutStore());
    window_.show();
  }

  QImage Shown() const { return frame_->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  QWidget window_;
  ShadowFrameWidget* frame_ = nullptr;
};

TEST_F(FrameWindowTest, TheWidgetShowsThePictureAndChildrenDrawAboveIt) {
  auto* button = new XpButtonWidget(frame_);
  button->setGeometry(12, 12, 113, 25);
  button->Load(surface::MemoryPropertyStore{});
  // A child added after its parent was shown stays hidden until it is shown itself.
  button->show();
  const QImage shown = Shown();
  const surface::Surface& picture = frame_->Frame().Image();
  const QRect child = button->geometry();
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Colour on_screen = qt::ToColour(QColor(shown.pixel(x, y)));
      if (child.contains(x, y)) {
        // Inside the button's shape the button's own image shows
        const int bx = x - child.left();
        const int by = y - child.top();
        // Pixels in the button's rectangle but outside its mask are not compared with anything.
        if (button->mask().contains(QPoint(bx, by))) {
          ASSERT_EQ(on_screen, button->Button().Image().GetPixel(bx, by)) << x << "," << y;
        }
      } else {
        ASSERT_EQ(on_screen, picture.GetPixel(x, y)) << x << "," << y;
      }
    }
  }
  // The shadow's greys, 115 next to the body to 220 at the edge
  EXPECT_EQ(qt::ToColour(QColor(shown.pixel(517, 150))), 0x00737373u);
  // Columns 517 to 524 are rings 1 to 8. With background 224 and opacity 50 the shadow colour is
  // 224 / 100 * 50 = 100 in whole numbers, and a ring's step is 124 / 8 = 15, giving 115 for ring
  // 1 and 220 for ring 8, not 224.
  EXPECT_EQ(qt::ToColour(QColor(shown.pixel(524, 150))), 0x00DCDCDCu);
}

TEST_F(FrameWindowTest, BackgroundFollowsTheContainersColour) {
  // With 0 the painter takes the container's colour instead of BackColour. The top right pixel
  // shows it because the shadow starts lower down.
  frame_->Frame().SetBackColourIs(0);
  EXPECT_EQ(frame_->Frame().Image().GetPixel(524, 0), kWindowGrey);
  QPalette palette = window_.palette();
  palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  window_.setPalette(palette);
  EXPECT_EQ(frame_->Frame().Image().GetPixel(524, 0), 0x00C0C0C0u);
  EXPECT_EQ(qt::ToColour(QColor(Shown().pixel(524, 0))), 0x00C0C0C0u);
}

}  // namespace
}  // namespace orindel::controls
