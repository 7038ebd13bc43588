#include "controls/xp_button/qt/xp_button_widget.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <cmath>
#include <vector>

#include "controls/xp_button/qt/xp_button_accessible.h"
#include "toolkit/qt/surface_qt.h"

namespace orindel::controls {

namespace {

MouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::kLeft;
    case Qt::RightButton:
      return MouseButton::kRight;
    case Qt::MiddleButton:
      return MouseButton::kMiddle;
    default:
      return MouseButton::kOther;
  }
}

MouseButtons ButtonsOf(Qt::MouseButtons buttons) {
  return {(buttons & Qt::LeftButton) != 0, (buttons & Qt::RightButton) != 0,
          (buttons & Qt::MiddleButton) != 0};
}

Modifiers ModifiersOf(Qt::KeyboardModifiers modifiers) {
  return {(modifiers & Qt::ShiftModifier) != 0, (modifiers & Qt::ControlModifier) != 0,
          (modifiers & Qt::AltModifier) != 0};
}

Key KeyOf(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::kEnter;
    case Qt::Key_Space:
      return Key::kSpace;
    case Qt::Key_Left:
      return Key::kLeft;
    case Qt::Key_Up:
      return Key::kUp;
    case Qt::Key_Right:
      return Key::kRight;
    case Qt::Key_Down:
      return Key::kDown;
    default:
      return Key::kOther;
  }
}

}  // namespace

// Passes the activation and deactivation of the button's window on to the button. One per
// button, so any button can end in any order: deleting a watcher takes only its own filter away.
class XpButtonWidget::ActivationWatcher : public QObject {
 public:
  explicit ActivationWatcher(XpButtonWidget& widget) : widget_(widget) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) {
      widget_.LoseFocusMovedWhileInactive();
      widget_.button_.FormActivated(true);
    } else if (event->type() == QEvent::WindowDeactivate) {
      widget_.button_.FormActivated(false);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  XpButtonWidget& widget_;
};

XpButtonWidget::XpButtonWidget(QWidget* parent)
    : QWidget(parent), button_(*this, static_cast<XpButtonEvents*>(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // The retained image covers every pixel of the window shape.
  setAttribute(Qt::WA_OpaquePaintEvent);
  InstallXpButtonAccessible();
}

XpButtonWidget::~XpButtonWidget() {
  button_.Terminate();
}

void XpButtonWidget::InitNew() {
  std::vector<std::string> captions;
  for (const XpButtonWidget* other : window()->findChildren<XpButtonWidget*>()) {
    captions.push_back(other == this ? std::string() : other->button_.Caption());
  }
  if (window() == this) {
    captions.push_back({});
  }
  button_.InitNew(captions, objectName().toStdString());
}

void XpButtonWidget::Load(const surface::PropertyStore& store) {
  button_.Load(store);
}

void XpButtonWidget::Save(surface::PropertyStore& store) const {
  button_.Save(store);
}

void XpButtonWidget::SetDisplayAsDefault(bool value) {
  display_as_default_ = value;
  button_.AmbientChanged("DisplayAsDefault");
}

bool XpButtonWidget::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The picture is drawn for the pixels of the screen it is on, not scaled from another's.
  if (qt::MayChangeDevicePixelRatio(*event) && !image_.isNull() &&
      image_.devicePixelRatio() != devicePixelRatioF()) {
    button_.Redraw(button_.CurrentState());
  }
  return handled;
}

void XpButtonWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // After a size was raised the image keeps its old size until the next redraw.
  const surface::Resolution device = DrawingResolution();
  if (image_.size() != QSize(device.DevicePixels(width()), device.DevicePixels(height()))) {
    painter.fillRect(rect(), palette().window());
  }
  painter.drawImage(0, 0, image_);
}

// A window that appears or vanishes under a still pointer (a dialog that closes) makes the system
// send the window beneath a mouse move, so a button knows the pointer is inside before it is
// pressed. Qt sends an Enter then and no move; the Enter, and the press itself, say where the
// pointer is instead.
void XpButtonWidget::PointerAt(QPointF position, Qt::MouseButtons buttons,
                               Qt::KeyboardModifiers modifiers) {
  const QPoint at = position.toPoint();
  button_.MouseMove(ButtonsOf(buttons), ModifiersOf(modifiers), at.x(), at.y());
}

void XpButtonWidget::mousePressEvent(QMouseEvent* event) {
  if (!button_.MouseInside()) {
    PointerAt(event->position(), event->buttons() & ~event->button(), event->modifiers());
  }
  button_.MouseDown(ButtonOf(event->button()));
}

void XpButtonWidget::mouseMoveEvent(QMouseEvent* event) {
  PointerAt(event->position(), event->buttons(), event->modifiers());
}

void XpButtonWidget::enterEvent(QEnterEvent* event) {
  PointerAt(event->position(), QGuiApplication::mouseButtons(),
            QGuiApplication::keyboardModifiers());
}

void XpButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
  button_.MouseUp(ButtonOf(event->button()));
}

void XpButtonWidget::mouseDoubleClickEvent(QMouseEvent*) {
  // Qt's double-click takes the place of the second press, as the system's does.
  button_.DblClick();
}

void XpButtonWidget::keyPressEvent(QKeyEvent* event) {
  const Key key = KeyOf(event->key());
  if (key == Key::kOther || (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
    QWidget::keyPressEvent(event);
    return;
  }
  button_.KeyDown(key);
}

void XpButtonWidget::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats its presses, but only the last release counts.
  if (event->isAutoRepeat()) {
    return;
  }
  const Key key = KeyOf(event->key());
  if (key == Key::kOther) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  button_.KeyUp(key);
}

// The system keeps the focus on the button while its window is inactive, so Qt's taking the focus
// away on deactivation and giving it back on activation are not focus changes; the window's
// activation reaches the button through its window instead. The first focus a window gives on
// activation is one.
void XpButtonWidget::focusInEvent(QFocusEvent* event) {
  if (event->reason() != Qt::ActiveWindowFocusReason || !button_.HasFocus()) {
    button_.FocusIn();
  }
}

void XpButtonWidget::focusOutEvent(QFocusEvent* event) {
  if (event->reason() != Qt::ActiveWindowFocusReason) {
    button_.FocusOut();
  }
}

// Qt moves the focus of an inactive window without a word to the widgets: a control given the
// focus while a message box holds the activation, or the next one taking it from a button
// disabled then, only hears of it when the window is active again. The button that had it asks
// its window then, and after its own window was disabled.
void XpButtonWidget::LoseFocusMovedWhileInactive() {
  if (button_.HasFocus() && window()->focusWidget() != this) {
    button_.FocusOut();
  }
}

void XpButtonWidget::leaveEvent(QEvent*) {
  // One notification per request, and only while the button watches its window.
  if (hooked_ && leave_requested_) {
    leave_requested_ = false;
    button_.MouseLeave();
  }
}

void XpButtonWidget::resizeEvent(QResizeEvent*) {
  button_.Resize();
}

void XpButtonWidget::changeEvent(QEvent* event) {
  // Enabled set on the widget itself rather than through the property. A disabled parent only
  // keeps input away; it does not change the property.
  const bool own = !testAttribute(Qt::WA_ForceDisabled);
  if (event->type() == QEvent::EnabledChange && own != button_.Enabled()) {
    button_.SetEnabled(own);
  }
  QWidget::changeEvent(event);
}

int XpButtonWidget::Width() const {
  return width();
}

int XpButtonWidget::Height() const {
  return height();
}

void XpButtonWidget::SetWidth(int pixels) {
  resize(pixels, height());
}

void XpButtonWidget::SetHeight(int pixels) {
  resize(width(), pixels);
}

void XpButtonWidget::ShowImage(const surface::Surface& image) {
  image_ = qt::ToQImage(image, DrawingResolution().scale);
  update();
}

void XpButtonWidget::SetWindowShape(const surface::Region& shape) {
  setMask(qt::ToQRegion(shape));
}

void XpButtonWidget::SetWindowEnabled(bool enabled) {
  setEnabled(enabled);
  LoseFocusMovedWhileInactive();
}

void XpButtonWidget::SetAccessKey(const std::string& key) {
  if (key.empty()) {
    delete access_key_;
    access_key_ = nullptr;
    return;
  }
  if (access_key_ == nullptr) {
    access_key_ = new QShortcut(this);
    access_key_->setContext(Qt::WindowShortcut);
    connect(access_key_, &QShortcut::activated, this, [this] { button_.AccessKeyPress(); });
    connect(access_key_, &QShortcut::activatedAmbiguously, this,
            [this] { button_.AccessKeyPress(); });
  }
  access_key_->setKey(QKeySequence(QStringLiteral("Alt+") + QString::fromStdString(key).toUpper()));
}

void XpButtonWidget::InstallHooks() {
  hooked_ = true;
  watcher_ = std::make_unique<ActivationWatcher>(*this);
  window()->installEventFilter(watcher_.get());
}

void XpButtonWidget::RemoveHooks() {
  hooked_ = false;
  watcher_.reset();
}

void XpButtonWidget::MoveFocus(FocusDirection direction) {
  // Posted, not sent: the keystroke arrives later as ordinary input and moves the focus as Tab
  // and Shift+Tab do.
  const bool back = direction == FocusDirection::kPrevious;
  QCoreApplication::postEvent(this,
                              new QKeyEvent(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                                            back ? Qt::ShiftModifier : Qt::NoModifier));
}

void XpButtonWidget::RunPendingEvents() {
  QCoreApplication::processEvents();
}

bool XpButtonWidget::ClientOriginOnScreen(int& x, int& y) const {
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  x = origin.x();
  y = origin.y();
  return true;
}

bool XpButtonWidget::SetCursorPos(int x, int y) {
  QCursor::setPos(x, y);
  return true;
}

}  // namespace orindel::controls
