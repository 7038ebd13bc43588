#pragma once

#include <windows.h>

// Windows tells a control's parent what happens to the control (a scroll bar's arrows, a static's
// colours, a list's notices). A container sends each such message back to the control it is
// about, as kReflectedBase + the message, so that every control answers for itself whatever
// container it stands in.
namespace orindel::win32 {

inline constexpr UINT kReflectedBase = WM_APP + 0x1C00;

// For WM_COMMAND from a control, WM_NOTIFY, WM_HSCROLL and WM_VSCROLL from a scroll-bar control
// and the WM_CTLCOLOR messages: true, with the control's answer in `result`. False for every other
// message, and for those that come from no control.
bool ReflectToControl(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);

}  // namespace orindel::win32
