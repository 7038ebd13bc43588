/*
 * Tests what a screen reader learns from the button and can do to it, through Qt's accessibility
 * interface. The fixture shows a real window with one button and counts its clicked signals. The
 * tests change the caption, focus, pointer or enabled state, then query the interface or ask it
 * for a press, and compare the answer or the click count.
 */
#include "controls/xp_button/qt/xp_button_accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>

#include "controls/xp_button/qt/xp_button_widget.h"

namespace orindel::controls {
namespace {

// A shown, active window holding one button with the caption the test gives it.
class XpButtonAccessibleTest : public ::testing::Test {
 protected:
  // Focus is reported only in an active window, hence the assertion. The spy comes last, so it
  // counts nothing from the set-up.
  void SetUp() override {
    window_.resize(300, 120);
    button_ = new XpButtonWidget(&window_);
    button_->setGeometry(12, 12, 113, 25);
    Load("&Apply");
    window_.show();
    window_.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window_.isActiveWindow());
    clicks_ = std::make_unique<QSignalSpy>(button_, &XpButtonWidget::clicked);
  }

  void Load(const std::string& caption) {
    surface::MemoryPropertyStore store;
    store.Set("caption", caption);
    button_->Load(store);
  }

  QAccessibleInterface* Accessible() const {
    // Qt owns and caches the interface, so callers must not delete it.
    return QAccessible::queryAccessibleInterface(button_);
  }

  // The press a screen reader asks for, and the events that carry it out.
  void PressThroughTheScreenReader() {
    QAccessibleActionInterface* actions = Accessible()->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::sendPostedEvents();
  }

  // The window owns the button as its child. Members are destroyed in reverse order, so the spy
  // goes before the button it watches.
  QWidget window_;
  XpButtonWidget* button_ = nullptr;
  std::unique_ptr<QSignalSpy> clicks_;
};

TEST_F(XpButtonAccessibleTest, IsAPushButtonNamedByItsCaptionAsDrawn) {
  // A single & marks the access key and is dropped, while && stands for one &. In "&&&A" the first
  // two give & and the third marks the A, leaving "&A"; the & at the end of "End&" marks nothing
  // and disappears.
  const struct {
    const char* caption;
    const char* name;
  } rows[] = {
      {"&Apply", "Apply"}, {"A&&B", "A&B"},          {"&&&A", "&A"},
      {"End&", "End"},     {"分割実行", "分割実行"}, {"保存ﾌｫﾙﾀﾞ...", "保存ﾌｫﾙﾀﾞ..."},
  };
  for (const auto& row : rows) {
    Load(row.caption);
    QAccessibleInterface* accessible = Accessible();
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button) << row.caption;
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), row.name) << row.caption;
  }
}

// Focused while it has the keyboard focus, pressed while it shows the press, unavailable while
// disabled.
TEST_F(XpButtonAccessibleTest, StatesFollowTheFocusThePressAndEnabled) {
  QAccessibleInterface* accessible = Accessible();
  button_->clearFocus();
  EXPECT_FALSE(accessible->state().focused);
  button_->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(accessible->state().focused);
  EXPECT_TRUE(accessible->state().focusable);

  const QPoint inside(50, 12);
  // The button shows a press only while the pointer is over it, so a move with no button held
  // comes first.
  QMouseEvent move(QEvent::MouseMove, QPointF(inside), QPointF(button_->mapToGlobal(inside)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(button_, &move);
  QTest::mousePress(button_, Qt::LeftButton, {}, inside);
  EXPECT_TRUE(accessible->state().pressed);
  QTest::mouseRelease(button_, Qt::LeftButton, {}, inside);
  EXPECT_FALSE(accessible->state().pressed);
  EXPECT_FALSE(accessible->state().disabled);

  // The enabled state is changed on the inner button, not the widget, and the interface must still
  // report it.
  button_->Button().SetEnabled(false);
  EXPECT_TRUE(accessible->state().disabled);
  button_->Button().SetEnabled(true);
  EXPECT_FALSE(accessible->state().disabled);
}

// The press clicks once, as the access key does, and only a button that takes input: not a
// disabled one, nor one in a disabled window or under a modal dialog.
TEST_F(XpButtonAccessibleTest, PressClicksAButtonThatTakesInput) {
  QAccessibleActionInterface* actions = Accessible()->actionInterface();
  ASSERT_NE(actions, nullptr);
  EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
  // The binding comes from the & before the A in the fixture's "&Apply".
  EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
            QStringList{"Alt+A"});

  PressThroughTheScreenReader();
  EXPECT_EQ(clicks_->count(), 1);

  button_->Button().SetEnabled(false);
  PressThroughTheScreenReader();
  EXPECT_EQ(clicks_->count(), 1) << "a disabled button";
  button_->Button().SetEnabled(true);

  // The button's own enabled state stays true here; only its parent refuses input.
  window_.setEnabled(false);
  PressThroughTheScreenReader();
  EXPECT_EQ(clicks_->count(), 1) << "a button in a disabled window";
  window_.setEnabled(true);

  {
    QWidget box(&window_, Qt::Dialog);
    // Set before show(), since Qt does not apply a change of modality to a visible window. The box
    // closes at the end of this block.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    PressThroughTheScreenReader();
    EXPECT_EQ(clicks_->count(), 1) << "a button under a message box";
  }

  PressThroughTheScreenReader();
  // Exactly two: the refused presses were dropped, not kept to fire once input is allowed again.
  EXPECT_EQ(clicks_->count(), 2);
}

}  // namespace
}  // namespace orindel::controls
