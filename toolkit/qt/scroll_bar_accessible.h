#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace orindel::qt {

// What a screen reader finds of a bar whose Min lies above its Max (QtScrollBar): a scroll bar
// whose value is the one the bar stands for, not the mirrored position Qt's bar holds. With Min 99
// and Max 2 its value runs from 2 to 99, and setting it moves the bar as the arrows do, with its
// Change event.
class MirroredScrollBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit MirroredScrollBarAccessible(QScrollBar* bar);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text t) const override;

  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

 private:
  QScrollBar* bar() const { return static_cast<QScrollBar*>(widget()); }
};

// Makes Qt's accessibility find MirroredScrollBarAccessible for `bar`, whose position is the value
// mirrored.
void ReadMirrored(QScrollBar* bar);

}  // namespace orindel::qt
