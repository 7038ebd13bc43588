#pragma once

#include <windows.h>

namespace orindel::win32 {

// The window procedure of a window that an object of type T owns: the object comes as
// CreateWindowExW's last argument, is noted in the window's user data and in its `window`
// member at WM_NCCREATE, and `handle` takes every message from then on. Before that, and once
// the object has cleared the user data, the default procedure does.
template <typename T>
LRESULT DispatchToOwner(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                        HWND T::*window_member, LRESULT (T::*handle)(UINT, WPARAM, LPARAM)) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    created->*window_member = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<T*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) {
    return ::DefWindowProcW(window, message, wparam, lparam);
  }
  return (self->*handle)(message, wparam, lparam);
}

}  // namespace orindel::win32
