#include "controls/xp_button/win32/xp_button_accessible.h"

#include <cwctype>

#include "controls/xp_button/win32/xp_button_window.h"
#include "toolkit/surface/text_renderer.h"
#include "toolkit/win32/wide_text.h"

namespace orindel::controls {

XpButtonAccessible::XpButtonAccessible(XpButtonWindow& button)
    : AccessibleObject(button.window()), button_(button) {}

std::wstring XpButtonAccessible::Name() const {
  // The caption as the button draws it: "&&" is one "&", and the mark of the access key goes.
  return win32::WideFromUtf8(surface::ProcessPrefix(button_.Button().Caption()).text);
}

LONG XpButtonAccessible::State() const {
  LONG state = AccessibleObject::State();
  if (button_.Button().CurrentState() == ButtonState::kPressed) {
    state |= STATE_SYSTEM_PRESSED;
  }
  return state;
}

std::wstring XpButtonAccessible::DefaultAction() const {
  return L"押す";
}

HRESULT XpButtonAccessible::DoDefaultAction() {
  // A button disabled, or in a window that a message box or a chooser holds disabled, takes no
  // press, as it takes no input.
  if (!::IsWindowEnabled(window()) || !::IsWindowEnabled(::GetAncestor(window(), GA_ROOT))) {
    return E_FAIL;
  }
  // Later, from the message loop, as the system's own buttons take it: the click may open a
  // chooser or run a whole split, and the screen reader waits for this call to return. The
  // button answers BM_CLICK as its access key.
  return ::PostMessageW(window(), BM_CLICK, 0, 0) ? S_OK : E_FAIL;
}

std::wstring XpButtonAccessible::KeyboardShortcut() const {
  std::wstring key = win32::WideFromUtf8(GetAccessKey(button_.Button().Caption()));
  if (key.empty()) {
    return {};
  }
  for (wchar_t& c : key) {
    c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  }
  return L"Alt+" + key;
}

}  // namespace orindel::controls
