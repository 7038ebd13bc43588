/*
 * Drives a real button widget in a shown window with synthetic pointer, key, leave and activation
 * events, and checks what comes out: the button's state, its signals and its drawn picture. The
 * fixture builds a new window, button and click spy for each test, so counts start at zero. Input
 * sent straight to a widget has taken effect by the next line, while activation and posted keys
 * need the event queue to run first. Activation in the setup also gives the button the focus, and
 * some tests start from that.
 */
#include "controls/xp_button/qt/xp_button_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "controls/xp_button/tests/layout_font.h"
#include "toolkit/qt/surface_qt.h"

namespace orindel::controls {
namespace {

// A window holding one button, "&Apply" in the layout's font, shown and active. Activation and
// posted events are delivered by running the event queue once, which waits for nothing.
class ButtonWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(300, 120);
    button_ = new XpButtonWidget(&window_);
    button_->setGeometry(12, 12, 113, 25);
    surface::MemoryPropertyStore store;
    // The ampersand makes A the access key, which the Alt+A test relies on.
    store.Set("caption", std::string("&Apply"));
    store.Set("font", testing::LayoutFont());
    button_->Load(store);
    window_.show();
    Activate(window_);
    clicks_ = std::make_unique<QSignalSpy>(button_, &XpButtonWidget::clicked);
  }

  static void Activate(QWidget& w) {
    w.activateWindow();
    QCoreApplication::processEvents();
    // A failure here returns from this helper only; the calling test runs on with the window
    // inactive.
    ASSERT_TRUE(w.isActiveWindow());
  }

  // A pointer move as the window system delivers it. QTest::mouseMove moves the screen's
  // pointer instead, which sends nothing when the pointer already stands there.
  void MoveTo(QWidget* w, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton,
                     QGuiApplication::mouseButtons(), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
  }

  ButtonState State() const { return button_->Button().CurrentState(); }

  QWidget window_;
  // Owned by window_, its parent. A test that deletes the button itself sets this to null.
  XpButtonWidget* button_ = nullptr;
  std::unique_ptr<QSignalSpy> clicks_;
};

TEST_F(ButtonWindowTest, ClickOverTheButtonRaisesClick) {
  MoveTo(button_, QPoint(50, 12));
  EXPECT_EQ(State(), ButtonState::kHot);
  QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(50, 12));
  EXPECT_EQ(State(), ButtonState::kPressed);
  EXPECT_TRUE(button_->hasFocus());
  QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(50, 12));
  EXPECT_EQ(State(), ButtonState::kHot);
  EXPECT_EQ(clicks_->count(), 1);
}

// A modal dialog that closes over a still pointer: the pointer left the button when the dialog
// came, and no move follows when it goes. The click made then counts, told by the Enter that Qt
// sends, or by the press alone.
TEST_F(ButtonWindowTest, AClickWithoutAMoveAfterADialogCounts) {
  for (const bool entered : {true, false}) {
    SCOPED_TRACE(entered ? "with an Enter" : "the press alone");
    MoveTo(button_, QPoint(50, 12));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button_, &leave);
    ASSERT_FALSE(button_->Button().MouseInside());
    if (entered) {
      // The widget turns an Enter into a move at the Enter's own position, so the button is hot
      // before any press.
      QEnterEvent enter(QPointF(50, 12), QPointF(50, 12),
                        QPointF(button_->mapToGlobal(QPoint(50, 12))));
      QCoreApplication::sendEvent(button_, &enter);
      EXPECT_EQ(State(), ButtonState::kHot);
    }
    const auto before = clicks_->count();
    // Without the Enter, the widget finds the pointer outside and reports a move to (50, 12)
    // first, with the left button not yet held, and only then the press.
    QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(50, 12));
    QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_EQ(clicks_->count(), before + 1);
  }
}

TEST_F(ButtonWindowTest, SpaceBarPressesAndClicksOnRelease) {
  button_->setFocus();
  EXPECT_EQ(State(), ButtonState::kFocused);
  QTest::keyPress(button_, Qt::Key_Space);
  EXPECT_EQ(State(), ButtonState::kPressed);
  // The repeats of a held key do not release it
  QTest::keyRelease(button_, Qt::Key_Space, {}, -1);
  QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
  QCoreApplication::sendEvent(button_, &repeat);
  EXPECT_EQ(clicks_->count(), 1);
  EXPECT_EQ(State(), ButtonState::kFocused);
}

TEST_F(ButtonWindowTest, EnterClicksAtOnce) {
  button_->setFocus();
  QTest::keyClick(button_, Qt::Key_Return);
  EXPECT_EQ(clicks_->count(), 1);
  EXPECT_EQ(State(), ButtonState::kFocused);
}

TEST_F(ButtonWindowTest, AccessKeyClicks) {
  // Sent to the window, not the button: the access key is a window-wide shortcut, so it works
  // wherever the focus is in the active window.
  QTest::keyClick(&window_, Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(clicks_->count(), 1);
}

TEST_F(ButtonWindowTest, LeavingShowsFocusedOrNormal) {
  // The window gave its first control the focus when it was activated.
  ASSERT_TRUE(button_->hasFocus());
  // One event object serves both sends, since sendEvent does not take ownership. The widget passes
  // on one Leave per request, so a move comes before each send.
  QEvent leave(QEvent::Leave);
  MoveTo(button_, QPoint(50, 12));
  EXPECT_EQ(State(), ButtonState::kHot);
  QCoreApplication::sendEvent(button_, &leave);
  EXPECT_EQ(State(), ButtonState::kFocused);
  // The focus goes for a reason other than window activation, so the widget reports the loss to
  // the button, and the next Leave ends in normal instead of focused.
  button_->clearFocus();
  MoveTo(button_, QPoint(50, 12));
  EXPECT_EQ(State(), ButtonState::kHot);
  QCoreApplication::sendEvent(button_, &leave);
  EXPECT_EQ(State(), ButtonState::kNormal);
  EXPECT_FALSE(button_->Button().MouseInside());
}

TEST_F(ButtonWindowTest, DeactivationCancelsAPressAndReportsIt) {
  // Made after the setup's activation, so that one is not counted: the two expected signals are 0
  // for losing the activation and 1 for getting it back.
  QSignalSpy activations(button_, &XpButtonWidget::formActivated);
  MoveTo(button_, QPoint(50, 12));
  QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(50, 12));
  QWidget other;
  other.show();
  Activate(other);
  EXPECT_EQ(State(), ButtonState::kNormal);
  QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(50, 12));
  EXPECT_EQ(clicks_->count(), 0);
  Activate(window_);
  ASSERT_EQ(activations.count(), 2);
  EXPECT_EQ(activations.at(0).at(0).toInt(), 0);
  EXPECT_EQ(activations.at(1).at(0).toInt(), 1);
}

TEST_F(ButtonWindowTest, TheFocusStaysWithTheButtonWhileTheWindowIsInactive) {
  ASSERT_EQ(State(), ButtonState::kFocused);
  QWidget other;
  other.show();
  Activate(other);
  EXPECT_EQ(State(), ButtonState::kNormal);
  // Qt does take the focus from the widget here, but with the window-activation reason, which the
  // widget keeps from the button.
  EXPECT_TRUE(button_->Button().HasFocus());
  Activate(window_);
  EXPECT_EQ(State(), ButtonState::kFocused);
}

TEST_F(ButtonWindowTest, EnabledFollowsTheWidgetButNotADisabledParent) {
  button_->setEnabled(false);
  EXPECT_FALSE(button_->Button().Enabled());
  EXPECT_EQ(State(), ButtonState::kDisabled);
  button_->setEnabled(true);
  EXPECT_TRUE(button_->Button().Enabled());

  auto* panel = new QWidget(&window_);
  auto* inner = new XpButtonWidget(panel);
  inner->Load(surface::MemoryPropertyStore{});
  panel->setEnabled(false);
  // Qt marks only a widget disabled by its own setEnabled as force-disabled. The inner button
  // lacks that mark, so its property stays true though the panel keeps input away.
  EXPECT_TRUE(inner->Button().Enabled());
  panel->setEnabled(true);
  EXPECT_TRUE(inner->isEnabled());
}

TEST_F(ButtonWindowTest, EachButtonWatchesTheWindowByItselfAndEndsInAnyOrder) {
  auto* second = new XpButtonWidget(&window_);
  second->setGeometry(12, 48, 113, 25);
  second->Load(surface::MemoryPropertyStore{});
  auto* third = new XpButtonWidget(&window_);
  third->setGeometry(12, 84, 113, 25);
  third->Load(surface::MemoryPropertyStore{});
  QSignalSpy third_activations(third, &XpButtonWidget::formActivated);
  // The middle button goes before the first, so the filters are removed out of the order they were
  // installed in. The third must still hear one deactivation and one activation.
  delete second;
  delete button_;
  button_ = nullptr;
  QWidget other;
  other.show();
  Activate(other);
  Activate(window_);
  EXPECT_EQ(third_activations.count(), 2);
}

TEST_F(ButtonWindowTest, ArrowKeysMoveTheFocusInTabOrder) {
  auto* second = new XpButtonWidget(&window_);
  second->setGeometry(12, 48, 113, 25);
  second->Load(surface::MemoryPropertyStore{});
  // A child made after its window was shown stays hidden until shown itself, and a hidden widget
  // cannot take the focus.
  second->show();
  button_->setFocus();
  QTest::keyClick(button_, Qt::Key_Right);
  // The arrow key only posts a Tab, or a Backtab for Up; the focus moves when the queue runs.
  QCoreApplication::processEvents();
  EXPECT_TRUE(second->hasFocus());
  QTest::keyClick(second, Qt::Key_Up);
  QCoreApplication::processEvents();
  EXPECT_TRUE(button_->hasFocus());
}

TEST_F(ButtonWindowTest, ADisabledCaptionIsGreyWhateverForeColourHolds) {
  // Pure red has green 0 and the disabled caption's grey has 161, so the green channel alone tells
  // which colour was drawn.
  button_->Button().SetForeColour(surface::Rgb(255, 0, 0));
  // The lowest green inside the focus rectangle: the glyphs' own colour where they cover a pixel
  // whole.
  const auto lowest_green = [this] {
    const surface::Surface& image = button_->Button().Image();
    int lowest = 255;
    // For the 113 x 25 picture this scans x from 4 to 108 and y from 4 to 20, which keeps the
    // frame out of the minimum.
    for (int y = 4; y < image.Height() - 4; ++y) {
      for (int x = 4; x < image.Width() - 4; ++x) {
        lowest = std::min(lowest, surface::GreenOf(image.GetPixel(x, y)));
      }
    }
    return lowest;
  };
  EXPECT_EQ(lowest_green(), 0);
  button_->Button().SetEnabled(false);
  EXPECT_EQ(lowest_green(), 161);
  button_->Button().SetEnabled(true);
  EXPECT_EQ(lowest_green(), 0);
}

TEST_F(ButtonWindowTest, TooLowASizeIsRaisedToOneHundredTwips) {
  button_->resize(113, 5);
  // At 96 dpi a pixel is 15 twips, so 100 twips are 6.67 pixels, rounded to 7.
  EXPECT_EQ(button_->height(), 7);
  EXPECT_TRUE(button_->Button().PaintSuspended());
}

TEST_F(ButtonWindowTest, TheWidgetShowsTheRetainedImageInsideItsShape) {
  button_->setFocus();
  MoveTo(button_, QPoint(50, 12));
  // The order matters: the press turns the hot button of the first pass into the pressed one of
  // the second.
  for (const ButtonState expected : {ButtonState::kHot, ButtonState::kPressed}) {
    if (expected == ButtonState::kPressed) {
      QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(50, 12));
    }
    ASSERT_EQ(State(), expected);
    const QImage shown = button_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const surface::Surface& image = button_->Button().Image();
    ASSERT_EQ(shown.width(), image.Width());
    ASSERT_EQ(shown.height(), image.Height());
    const QRegion mask = button_->mask();
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        // The shape leaves out one pixel at each corner: x 0 or 112 with y 0 or 24. Mask and
        // picture share coordinates here because the picture is as large as the widget.
        const bool corner =
            (x == 0 || x == image.Width() - 1) && (y == 0 || y == image.Height() - 1);
        EXPECT_EQ(mask.contains(QPoint(x, y)), !corner) << x << "," << y;
        if (!corner) {
          EXPECT_EQ(qt::ToColour(QColor(shown.pixel(x, y))), image.GetPixel(x, y)) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orindel::controls
