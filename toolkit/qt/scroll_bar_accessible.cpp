#include "toolkit/qt/scroll_bar_accessible.h"

#include <QAccessible>

namespace orindel::qt {

namespace {

// The mark ReadMirrored leaves on a bar for the factory to find.
constexpr char kMirrored[] = "orindel_mirrored";

QAccessibleInterface* MirroredScrollBarFactory(const QString&, QObject* object) {
  auto* bar = qobject_cast<QScrollBar*>(object);
  if (bar != nullptr && bar->property(kMirrored).toBool()) {
    return new MirroredScrollBarAccessible(bar);
  }
  return nullptr;
}

}  // namespace

MirroredScrollBarAccessible::MirroredScrollBarAccessible(QScrollBar* bar)
    : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

void* MirroredScrollBarAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ValueInterface) {
    return static_cast<QAccessibleValueInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QString MirroredScrollBarAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) {
    return QString::number(currentValue().toInt());
  }
  return QAccessibleWidget::text(t);
}

// The top of Qt's bar is its smallest position and stands for the largest value.
QVariant MirroredScrollBarAccessible::currentValue() const {
  return bar()->minimum() + bar()->maximum() - bar()->value();
}

void MirroredScrollBarAccessible::setCurrentValue(const QVariant& value) {
  const int wanted = value.toInt();
  if (wanted >= bar()->minimum() && wanted <= bar()->maximum()) {
    bar()->setValue(bar()->minimum() + bar()->maximum() - wanted);
  }
}

QVariant MirroredScrollBarAccessible::maximumValue() const {
  return bar()->maximum();
}

QVariant MirroredScrollBarAccessible::minimumValue() const {
  return bar()->minimum();
}

QVariant MirroredScrollBarAccessible::minimumStepSize() const {
  return bar()->singleStep();
}

void ReadMirrored(QScrollBar* bar) {
  static const bool installed = [] {
    QAccessible::installFactory(&MirroredScrollBarFactory);
    return true;
  }();
  (void)installed;
  bar->setProperty(kMirrored, true);
  // Qt makes a widget's interface the first time anything asks, a change of its name or value
  // among them, and keeps it: one made before the mark would read the position.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(bar);
  if (made != nullptr && dynamic_cast<MirroredScrollBarAccessible*>(made) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

}  // namespace orindel::qt
