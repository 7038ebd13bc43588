#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <string>

#include "controls/xp_button/xp_button.h"
#include "toolkit/qt/qt_text_renderer.h"
#include "toolkit/qt/surface_qt.h"
#include "toolkit/surface/property_store.h"

class QShortcut;

namespace orindel::controls {

// XpButton in a Qt window. The widget only turns Qt's events into the button's notifications
// and shows the retained image; it never paints in response to a repaint request. Sizes are in
// pixels; the image is in device pixels, drawn again when the device pixel ratio changes.
class XpButtonWidget : public QWidget, private XpButtonHost, private XpButtonEvents {
  Q_OBJECT

 public:
  explicit XpButtonWidget(QWidget* parent = nullptr);
  ~XpButtonWidget() override;

  // A new button placed on its window: the default caption from the captions of the window's
  // buttons, in the order the window holds them, and the widget's objectName.
  void InitNew();
  // The stored properties; the button starts watching its window's activation here, so it must
  // already stand in that window.
  void Load(const surface::PropertyStore& store);
  void Save(surface::PropertyStore& store) const;

  XpButton& Button() { return button_; }
  const XpButton& Button() const { return button_; }

  // The container shows this button as its default button.
  void SetDisplayAsDefault(bool value);

 signals:
  // The button's events Click, DblClick, MouseMove and FormActivate.
  void clicked();
  void doubleClicked();
  void mouseMoved(int x, int y);
  void formActivated(bool active);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // The pointer's place as a move notification, for the times Qt sends none.
  void PointerAt(QPointF position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class ActivationWatcher;

  // The focus flag let go when the window's focus went elsewhere unannounced.
  void LoseFocusMovedWhileInactive();

  // XpButtonHost
  int ClientWidth() const override { return width(); }
  int ClientHeight() const override { return height(); }
  surface::Resolution DrawingResolution() const override { return qt::ResolutionOf(*this); }
  int Width() const override;
  int Height() const override;
  void SetWidth(int pixels) override;
  void SetHeight(int pixels) override;
  void ShowImage(const surface::Surface& image) override;
  void SetWindowShape(const surface::Region& shape) override;
  void SetWindowEnabled(bool enabled) override;
  void SetAccessKey(const std::string& key) override;
  void PropertyChanged(std::string_view) override {}
  bool AmbientDisplayAsDefault() const override { return display_as_default_; }
  bool RunMode() const override { return true; }
  void RequestLeaveNotification() override { leave_requested_ = true; }
  void InstallHooks() override;
  void RemoveHooks() override;
  void MoveFocus(FocusDirection direction) override;
  void RunPendingEvents() override;
  surface::TextRenderer* Text() override { return &text_; }
  bool ClientOriginOnScreen(int& x, int& y) const override;
  bool SetCursorPos(int x, int y) override;

  // XpButtonEvents
  void Click() override { emit clicked(); }
  void DblClick() override { emit doubleClicked(); }
  void MouseMove(MouseButtons, Modifiers, int x, int y) override { emit mouseMoved(x, y); }
  void FormActivate(bool active) override { emit formActivated(active); }

  qt::QtTextRenderer text_;
  XpButton button_;
  QImage image_;
  QShortcut* access_key_ = nullptr;
  std::unique_ptr<ActivationWatcher> watcher_;
  bool hooked_ = false;
  bool leave_requested_ = false;
  bool display_as_default_ = false;
};

}  // namespace orindel::controls
