#pragma once

#include <windows.h>

namespace orindel::win32 {

// The system's message box, with its text and its buttons in `font` in place of the system's
// message font, which is another face than a window's own; the box is laid out again for its text
// in that font. With no font, the system's box as it is. Returns what MessageBoxW returns.
int MessageBoxInFont(HWND owner, const wchar_t* text, const wchar_t* title, UINT style, HFONT font);

}  // namespace orindel::win32
