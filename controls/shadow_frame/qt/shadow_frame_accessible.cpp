/*
 * Gives Qt's accessibility layer a pane interface for each shadow frame widget, through a factory
 * that the widget's constructor has registered.
 */
#include "controls/shadow_frame/qt/shadow_frame_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "controls/shadow_frame/qt/shadow_frame_widget.h"

namespace orindel::controls {

namespace {

QAccessibleInterface* ShadowFrameFactory(const QString&, QObject* object) {
  if (auto* frame = qobject_cast<ShadowFrameWidget*>(object)) {
    return new QAccessibleWidget(frame, QAccessible::Pane);
  }
  // Null leaves an object of another class to Qt's other factories.
  return nullptr;
}

}  // namespace

void InstallShadowFrameAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(&ShadowFrameFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace orindel::controls
