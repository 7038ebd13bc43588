#include "controls/xp_button/qt/xp_button_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QMetaObject>
#include <QPointer>

#include "controls/xp_button/qt/xp_button_widget.h"
#include "controls/xp_button/xp_button.h"
#include "toolkit/surface/text_renderer.h"

namespace orindel::controls {

XpButtonAccessible::XpButtonAccessible(XpButtonWidget* button)
    : QAccessibleWidget(button, QAccessible::Button) {}

XpButtonWidget* XpButtonAccessible::button() const {
  return static_cast<XpButtonWidget*>(widget());
}

QString XpButtonAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
    // The caption as the button draws it: "&&" is one "&", and the mark of the access key goes.
    return QString::fromStdString(surface::ProcessPrefix(button()->Button().Caption()).text);
  }
  return QAccessibleWidget::text(t);
}

QAccessible::State XpButtonAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.pressed = button()->Button().CurrentState() == ButtonState::kPressed;
  return state;
}

QStringList XpButtonAccessible::actionNames() const {
  return QStringList(pressAction()) + QAccessibleWidget::actionNames();
}

void XpButtonAccessible::doAction(const QString& action_name) {
  if (action_name != pressAction()) {
    QAccessibleWidget::doAction(action_name);
    return;
  }
  // Later, from the event loop: the click may open a chooser or run a whole split, and the
  // screen reader waits for this call to return. A button disabled by then, or whose window is
  // disabled or held by a modal dialog (a message box, a chooser), takes no press, as it takes no
  // input.
  QPointer<XpButtonWidget> target = button();
  QMetaObject::invokeMethod(
      target,
      [target] {
        const QWidget* modal = QApplication::activeModalWidget();
        if (target != nullptr && target->isEnabled() &&
            (modal == nullptr || modal == target->window())) {
          target->Button().AccessKeyPress();
        }
      },
      Qt::QueuedConnection);
}

QStringList XpButtonAccessible::keyBindingsForAction(const QString& action_name) const {
  const std::string key = GetAccessKey(button()->Button().Caption());
  if (action_name != pressAction() || key.empty()) {
    return QAccessibleWidget::keyBindingsForAction(action_name);
  }
  return {QStringLiteral("Alt+") + QString::fromStdString(key).toUpper()};
}

namespace {

QAccessibleInterface* XpButtonFactory(const QString&, QObject* object) {
  if (auto* button = qobject_cast<XpButtonWidget*>(object)) {
    return new XpButtonAccessible(button);
  }
  return nullptr;
}

}  // namespace

void InstallXpButtonAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(&XpButtonFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace orindel::controls
