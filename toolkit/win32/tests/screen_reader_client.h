#pragma once

#include <windows.h>
//
#include <oleacc.h>

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/win32/wide_text.h"

// A screen reader's side of the accessibility objects, for the Windows tests that read the
// controls as one does (with a ComScope for the test's thread): the object the system hands out
// for a window, and its role, state and texts as a reader asks them.
namespace orindel::win32::testing {

struct Released {
  void operator()(IAccessible* object) const { object->Release(); }
};
using Object = std::unique_ptr<IAccessible, Released>;

// What a screen reader gets for the client area of `window`.
inline Object ObjectOf(HWND window) {
  void* object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible), &object))) {
    return nullptr;
  }
  return Object(static_cast<IAccessible*>(object));
}

inline VARIANT Self() {
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

inline LONG RoleOf(IAccessible* object) {
  VARIANT role;
  ::VariantInit(&role);
  return SUCCEEDED(object->get_accRole(Self(), &role)) && role.vt == VT_I4 ? role.lVal : -1;
}

inline LONG StateOf(IAccessible* object) {
  VARIANT state;
  ::VariantInit(&state);
  return SUCCEEDED(object->get_accState(Self(), &state)) && state.vt == VT_I4 ? state.lVal : -1;
}

// One of the object's texts (its name, value, shortcut, default action), empty when it has none.
inline std::string TextOf(HRESULT (IAccessible::*get)(VARIANT, BSTR*), IAccessible* object) {
  BSTR text = nullptr;
  if (FAILED((object->*get)(Self(), &text)) || text == nullptr) {
    return {};
  }
  std::string utf8 = Utf8FromWide(std::wstring_view(text, ::SysStringLen(text)));
  ::SysFreeString(text);
  return utf8;
}

}  // namespace orindel::win32::testing
