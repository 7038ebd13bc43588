#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>

namespace orindel::controls {

class XpButtonWidget;

// What a screen reader finds of an XpButtonWidget: a push button named by its caption as drawn
// (the access-key ampersands processed), focused, pressed and unavailable as it shows them, whose
// press clicks it as its access key does.
class XpButtonAccessible : public QAccessibleWidget {
 public:
  explicit XpButtonAccessible(XpButtonWidget* button);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& action_name) override;
  QStringList keyBindingsForAction(const QString& action_name) const override;

 private:
  XpButtonWidget* button() const;
};

// Makes Qt's accessibility find XpButtonAccessible for every XpButtonWidget. Once per process is
// enough; a later call changes nothing.
void InstallXpButtonAccessible();

}  // namespace orindel::controls
