#pragma once

// The functions of the common controls that the window uses, by the system's names, from
// comctl32.dll in the system's folder. That library is no KnownDLL: imported, it would be looked
// for in the program's folder first, before the program has run at all. Loaded here it is the
// system's version 5 one, with the classic controls the window takes as they are.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

namespace orindel::win32 {

// Registers the controls of `classes`; false where the library is missing.
bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes);
BOOL SetWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);
BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace orindel::win32
