#pragma once

#include "toolkit/win32/accessible_object.h"

namespace orindel::controls {

class XpButtonWindow;

// What a screen reader finds of an XpButtonWindow: a push button named by its caption as drawn
// (the access-key ampersands processed), focused, pressed and unavailable as it shows them, whose
// default action clicks it as its access key does. The system's own objects give a window of our
// class no role or name, and the one of the system's button class cannot be had under Wine.
class XpButtonAccessible : public win32::AccessibleObject {
 public:
  explicit XpButtonAccessible(XpButtonWindow& button);

 protected:
  LONG Role() const override { return ROLE_SYSTEM_PUSHBUTTON; }
  std::wstring Name() const override;
  LONG State() const override;
  std::wstring DefaultAction() const override;
  HRESULT DoDefaultAction() override;
  std::wstring KeyboardShortcut() const override;

 private:
  XpButtonWindow& button_;
};

}  // namespace orindel::controls
