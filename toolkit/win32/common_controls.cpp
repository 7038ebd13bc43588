#include "toolkit/win32/common_controls.h"

#include "base/system_library.h"

namespace orindel::win32 {

namespace {

constexpr const wchar_t* kLibrary = L"comctl32.dll";

struct Functions {
  decltype(&::InitCommonControlsEx) init = nullptr;
  decltype(&::SetWindowSubclass) set_subclass = nullptr;
  decltype(&::RemoveWindowSubclass) remove_subclass = nullptr;
  decltype(&::DefSubclassProc) def_subclass_proc = nullptr;
};

template <typename F>
void Take(F*& slot, const char* name) {
  slot = SystemFunction<F>(kLibrary, name);
}

const Functions& Loaded() {
  static const Functions functions = [] {
    Functions f;
    Take(f.init, "InitCommonControlsEx");
    Take(f.set_subclass, "SetWindowSubclass");
    Take(f.remove_subclass, "RemoveWindowSubclass");
    Take(f.def_subclass_proc, "DefSubclassProc");
    return f;
  }();
  return functions;
}

}  // namespace

bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes) {
  return Loaded().init != nullptr && Loaded().init(classes) != FALSE;
}

BOOL SetWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
  return Loaded().set_subclass != nullptr ? Loaded().set_subclass(window, proc, id, data) : FALSE;
}

BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id) {
  return Loaded().remove_subclass != nullptr ? Loaded().remove_subclass(window, proc, id) : FALSE;
}

LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Only a window that was subclassed, with the library there, comes here; any other gets the
  // default.
  return Loaded().def_subclass_proc != nullptr
             ? Loaded().def_subclass_proc(window, message, wparam, lparam)
             : ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace orindel::win32
