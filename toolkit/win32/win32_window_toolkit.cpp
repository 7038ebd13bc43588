#include "toolkit/win32/win32_window_toolkit.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "toolkit/handoff.h"
#include "toolkit/win32/com_scope.h"
#include "toolkit/win32/common_controls.h"
#include "toolkit/win32/instance_mutex.h"
#include "toolkit/win32/message_box_font.h"
#include "toolkit/win32/message_pump.h"
#include "toolkit/win32/reflected_messages.h"
#include "toolkit/win32/wide_text.h"

namespace orindel::win32 {

namespace {

HWND CreateChild(const wchar_t* window_class, DWORD style, DWORD ex_style, HWND parent,
                 const Bounds& b) {
  return ::CreateWindowExW(ex_style, window_class, L"", WS_CHILD | WS_VISIBLE | style, b.left,
                           b.top, b.width, b.height, parent, nullptr, ::GetModuleHandleW(nullptr),
                           nullptr);
}

// A window's text as UTF-8.
std::string TextOf(const wchar_t* text) {
  return Utf8FromWide(text);
}

}  // namespace

// --- Win32Label

Win32Label::Win32Label(HWND parent, const Bounds& bounds, const Options& options)
    : options_(options) {
  // The text is data, never a caption with an access key: "&" shows as it is.
  DWORD style = SS_NOPREFIX;
  switch (options.alignment) {
    case Alignment::kLeft:
      // A path loses its middle on one line; any other text stays on one line, cut at the edge.
      style |= options.fit == Fit::kElideMiddle ? SS_LEFT | SS_PATHELLIPSIS : SS_LEFTNOWORDWRAP;
      break;
    case Alignment::kCentre:
      style |= SS_CENTER;
      break;
    case Alignment::kRight:
      style |= SS_RIGHT;
      break;
  }
  if (options.border) {
    style |= WS_BORDER;
  }
  window_ = CreateChild(L"STATIC", style, 0, parent, bounds);
  if (window_ == nullptr) {
    return;
  }
  if (!options.transparent) {
    back_brush_.Reset(::CreateSolidBrush(ColourRef(options.back_colour)));
  }
  if (options.font != nullptr) {
    ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(options.font), FALSE);
  }
  win32::SetWindowSubclass(window_, Proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

Win32Label::~Win32Label() {
  if (window_ != nullptr) {
    win32::RemoveWindowSubclass(window_, Proc, 0);
    ::DestroyWindow(window_);
  }
}

void Win32Label::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  if (window_ == nullptr) {
    return;
  }
  const std::wstring text = WideFromUtf8(caption_);
  if (options_.fit == Fit::kSizeToText) {
    HDC dc = ::GetDC(window_);
    HGDIOBJ old = options_.font != nullptr ? ::SelectObject(dc, options_.font) : nullptr;
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    if (old != nullptr) {
      ::SelectObject(dc, old);
    }
    ::ReleaseDC(window_, dc);
    // The outer size: the text and whatever border the label has.
    RECT outer{0, 0, size.cx, std::max<LONG>(size.cy, metrics.tmHeight)};
    ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE)));
    ::SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The new size comes before the new text, and the whole label is painted again after both: the
  // system's label paints a new text at once in the size it has, and a resize keeps the pixels
  // that lie within both sizes, so pieces of the old digits would stay ("00" for 10) or the new
  // ones be cut away, leaving the label blank.
  ::SetWindowTextW(window_, text.c_str());
  ::InvalidateRect(window_, nullptr, TRUE);
}

void Win32Label::Relayout(const Bounds& bounds, HFONT font) {
  if (window_ == nullptr) {
    return;
  }
  options_.font = font;
  ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SetWindowPos(window_, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // The caption again, fitted and painted in the new font.
  SetCaption(caption_);
}

LRESULT CALLBACK Win32Label::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                  UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<Win32Label*>(data);
  switch (message) {
    case kReflectedBase + WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      ::SetTextColor(dc, ColourRef(self->options_.text_colour));
      ::SetBkMode(dc, TRANSPARENT);
      // No brush of its own: the container paints the label's background with its picture.
      return reinterpret_cast<LRESULT>(self->back_brush_.get());
    }
    case WM_NCDESTROY:
      win32::RemoveWindowSubclass(window, Proc, id);
      self->window_ = nullptr;
      break;
    default:
      break;
  }
  return win32::DefSubclassProc(window, message, wparam, lparam);
}

// --- Win32ScrollBar

Win32ScrollBar::Win32ScrollBar(HWND parent, const Bounds& bounds, int min, int max, int value)
    : min_(min), max_(max) {
  window_ = CreateChild(L"SCROLLBAR", SBS_VERT | WS_TABSTOP, 0, parent, bounds);
  if (window_ == nullptr) {
    return;
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  info.nMin = std::min(min, max);
  info.nMax = std::max(min, max);
  info.nPage = 0;  // no thumb size: every position from nMin to nMax can be reached
  info.nPos = Mirrored(std::clamp(value, info.nMin, info.nMax));
  ::SetScrollInfo(window_, SB_CTL, &info, TRUE);
  win32::SetWindowSubclass(window_, Proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

Win32ScrollBar::~Win32ScrollBar() {
  if (window_ != nullptr) {
    win32::RemoveWindowSubclass(window_, Proc, 0);
    ::DestroyWindow(window_);
  }
}

int Win32ScrollBar::Value() const {
  return Mirrored(::GetScrollPos(window_, SB_CTL));
}

bool Win32ScrollBar::SetValue(int value) {
  if (value < std::min(min_, max_) || value > std::max(min_, max_)) {
    return false;
  }
  MoveTo(Mirrored(value));
  return true;
}

bool Win32ScrollBar::Enabled() const {
  return ::IsWindowEnabled(window_) != FALSE;
}

void Win32ScrollBar::SetEnabled(bool enabled) {
  ::EnableWindow(window_, enabled ? TRUE : FALSE);
}

void Win32ScrollBar::MoveTo(int position) {
  position = std::clamp(position, std::min(min_, max_), std::max(min_, max_));
  if (position == ::GetScrollPos(window_, SB_CTL)) {
    return;
  }
  ::SetScrollPos(window_, SB_CTL, position, TRUE);
  if (on_change) {
    on_change();
  }
}

void Win32ScrollBar::Wheeled(int delta) {
  if (!Enabled()) {
    return;
  }
  // A notch of the wheel is one step, as an arrow is, the wheel turned away from the user moving
  // the thumb up; a finer wheel's parts add up to notches.
  wheel_ += delta;
  while (wheel_ >= WHEEL_DELTA) {
    wheel_ -= WHEEL_DELTA;
    Scrolled(SB_LINEUP);
  }
  while (wheel_ <= -WHEEL_DELTA) {
    wheel_ += WHEEL_DELTA;
    Scrolled(SB_LINEDOWN);
  }
}

bool Win32ScrollBar::TakeWheel(WPARAM wparam, LPARAM lparam) {
  RECT bar{};
  ::GetWindowRect(window_, &bar);
  if (!::PtInRect(&bar, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)})) {
    return false;
  }
  Wheeled(GET_WHEEL_DELTA_WPARAM(wparam));
  return true;
}

void Win32ScrollBar::Scrolled(int code) {
  const int position = ::GetScrollPos(window_, SB_CTL);
  // The arrow and page steps are 1.
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
      MoveTo(position - 1);
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      MoveTo(position + 1);
      break;
    case SB_TOP:
      MoveTo(std::min(min_, max_));
      break;
    case SB_BOTTOM:
      MoveTo(std::max(min_, max_));
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The value follows the thumb while it is dragged.
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_TRACKPOS;
      if (::GetScrollInfo(window_, SB_CTL, &info)) {
        MoveTo(info.nTrackPos);
      }
      break;
    }
    default:
      break;
  }
}

LRESULT CALLBACK Win32ScrollBar::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<Win32ScrollBar*>(data);
  switch (message) {
    case kReflectedBase + WM_VSCROLL:
      self->Scrolled(LOWORD(wparam));
      return 0;
    case WM_MOUSEWHEEL:
      self->Wheeled(GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    case WM_NCDESTROY:
      win32::RemoveWindowSubclass(window, Proc, id);
      self->window_ = nullptr;
      break;
    default:
      break;
  }
  return win32::DefSubclassProc(window, message, wparam, lparam);
}

// --- Win32ListView

Win32ListView::Win32ListView(HWND parent, const Bounds& bounds, HFONT font) {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
  win32::InitCommonControlsEx(&classes);
  window_ = CreateChild(
      WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP,
      WS_EX_CLIENTEDGE, parent, bounds);
  if (window_ == nullptr) {
    return;
  }
  ::SendMessageW(window_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  if (font != nullptr) {
    ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  win32::SetWindowSubclass(window_, Proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

Win32ListView::~Win32ListView() {
  if (window_ != nullptr && ::IsWindow(window_)) {
    win32::RemoveWindowSubclass(window_, Proc, 0);
    ::DestroyWindow(window_);
  }
}

namespace {

// Posted by HoldRedraw: the rows are in, the list may paint again.
constexpr UINT kRedrawAgain = WM_APP + 0x201;

}  // namespace

// A list that redraws paints itself again for every row it is given, its header with it: filling
// 99 rows took over a second under Wine, with the list blank meanwhile, and every step of the
// count a third of a second at 40 rows. Held off, the rows go in at once and paint once.
void Win32ListView::HoldRedraw() {
  if (redraw_held_ || window_ == nullptr) {
    return;
  }
  ::SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
  redraw_held_ = ::PostMessageW(window_, kRedrawAgain, 0, 0) != FALSE;
  if (!redraw_held_) {
    ::SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
  }
}

LRESULT CALLBACK Win32ListView::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                     UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<Win32ListView*>(data);
  switch (message) {
    case kRedrawAgain:
      self->redraw_held_ = false;
      ::SendMessageW(window, WM_SETREDRAW, TRUE, 0);
      ::RedrawWindow(window, nullptr, nullptr,
                     RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
      return 0;
    case WM_NCDESTROY:
      win32::RemoveWindowSubclass(window, Proc, id);
      self->window_ = nullptr;
      break;
    default:
      break;
  }
  return win32::DefSubclassProc(window, message, wparam, lparam);
}

void Win32ListView::AddColumn(std::string key, std::string header, int width,
                              toolkit::ColumnAlignment alignment) {
  std::wstring text = WideFromUtf8(header);
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  // The system's list always shows its first column left-aligned, as the layout has it.
  column.fmt = alignment == toolkit::ColumnAlignment::kRight ? LVCFMT_RIGHT : LVCFMT_LEFT;
  column.cx = ::MulDiv(width, dpi_, 96);
  column.pszText = text.data();
  column.iSubItem = ColumnCount();
  if (::SendMessageW(window_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(ColumnCount()),
                     reinterpret_cast<LPARAM>(&column)) >= 0) {
    keys_.push_back(std::move(key));
  }
}

void Win32ListView::SetDpi(int dpi, HFONT font) {
  dpi = dpi > 0 ? dpi : 96;
  if (window_ == nullptr) {
    dpi_ = dpi;
    return;
  }
  if (font != nullptr) {
    ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  // From the widths shown, which the user may have dragged, taken back to 96 dpi first: a width
  // comes back to what it was when the DPI does.
  for (int column = 0; column < ColumnCount(); ++column) {
    const int shown = static_cast<int>(::SendMessageW(window_, LVM_GETCOLUMNWIDTH, column, 0));
    ::SendMessageW(window_, LVM_SETCOLUMNWIDTH, column,
                   ::MulDiv(::MulDiv(shown, 96, dpi_), dpi, 96));
  }
  dpi_ = dpi;
}

std::string Win32ListView::ColumnKey(int index) const {
  if (index < 1 || index > ColumnCount()) {
    return {};
  }
  return keys_[static_cast<std::size_t>(index - 1)];
}

void Win32ListView::ClearRows() {
  HoldRedraw();
  ::SendMessageW(window_, LVM_DELETEALLITEMS, 0, 0);
}

int Win32ListView::AddRow(std::string text) {
  HoldRedraw();
  std::wstring wide = WideFromUtf8(text);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = RowCount();
  item.pszText = wide.data();
  const LRESULT index =
      ::SendMessageW(window_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return index < 0 ? 0 : static_cast<int>(index) + 1;
}

void Win32ListView::SetSubItem(int row, int sub_item, std::string text) {
  if (row < 1 || row > RowCount() || sub_item < 1 || sub_item >= ColumnCount()) {
    return;
  }
  HoldRedraw();
  std::wstring wide = WideFromUtf8(text);
  LVITEMW item{};
  item.iSubItem = sub_item;
  item.pszText = wide.data();
  ::SendMessageW(window_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row - 1),
                 reinterpret_cast<LPARAM>(&item));
}

int Win32ListView::RowCount() const {
  return static_cast<int>(::SendMessageW(window_, LVM_GETITEMCOUNT, 0, 0));
}

std::string Win32ListView::Text(int row, int column) const {
  wchar_t buffer[1024] = {};
  LVITEMW item{};
  item.iSubItem = column - 1;
  item.pszText = buffer;
  item.cchTextMax = static_cast<int>(std::size(buffer));
  ::SendMessageW(window_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row - 1),
                 reinterpret_cast<LPARAM>(&item));
  return TextOf(buffer);
}

std::string Win32ListView::Header(int column) const {
  wchar_t buffer[256] = {};
  LVCOLUMNW info{};
  info.mask = LVCF_TEXT;
  info.pszText = buffer;
  info.cchTextMax = static_cast<int>(std::size(buffer));
  if (!::SendMessageW(window_, LVM_GETCOLUMNW, static_cast<WPARAM>(column - 1),
                      reinterpret_cast<LPARAM>(&info))) {
    return {};
  }
  return TextOf(buffer);
}

int Win32ListView::ColumnWidth(int column) const {
  return static_cast<int>(
      ::SendMessageW(window_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column - 1), 0));
}

toolkit::ColumnAlignment Win32ListView::Alignment(int column) const {
  LVCOLUMNW info{};
  info.mask = LVCF_FMT;
  ::SendMessageW(window_, LVM_GETCOLUMNW, static_cast<WPARAM>(column - 1),
                 reinterpret_cast<LPARAM>(&info));
  return (info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? toolkit::ColumnAlignment::kRight
                                                         : toolkit::ColumnAlignment::kLeft;
}

// --- Win32Form

toolkit::Size Win32Form::OuterSize() const {
  RECT r{};
  ::GetWindowRect(window_, &r);
  return {r.right - r.left, r.bottom - r.top};
}

void Win32Form::Move(int left, int top) {
  ::SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::Unload() {
  ::SendMessageW(window_, WM_CLOSE, 0, 0);
}

void Win32Form::Hide() {
  ::ShowWindow(window_, SW_HIDE);
}

// --- Win32FileDialogs

namespace {

// Room for any path the system holds, long ones included.
constexpr DWORD kPathRoom = 32768;

// Selects the initial folder once the browser is up; the folder is the request's lParam.
int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM data) {
  const auto* folder = reinterpret_cast<const wchar_t*>(data);
  if (message == BFFM_INITIALIZED && folder != nullptr && folder[0] != L'\0') {
    ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

}  // namespace

std::optional<std::string> Win32FileDialogs::OpenFile(const toolkit::OpenFileRequest& request) {
  // One entry of the type list: the description, its pattern, and the list's closing NUL, which
  // c_str() adds.
  std::wstring filter = WideFromUtf8(request.filter_description);
  filter.push_back(L'\0');
  filter += WideFromUtf8(request.filter_pattern);
  filter.push_back(L'\0');
  const std::wstring title = WideFromUtf8(request.title);
  const std::wstring initial = WideFromUtf8(request.initial_folder);
  std::vector<wchar_t> file(kPathRoom, L'\0');

  OPENFILENAMEW request_block{};
  request_block.lStructSize = sizeof request_block;
  request_block.hwndOwner = owner_;
  request_block.hInstance = ::GetModuleHandleW(nullptr);
  request_block.lpstrFilter = filter.c_str();
  request_block.lpstrFile = file.data();
  request_block.nMaxFile = kPathRoom;
  request_block.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
  request_block.lpstrTitle = title.c_str();
  // The dialog does not insist that the file exists: a name typed in is taken as it is, and the
  // preview and the split tell what they make of it. The process's current folder stays where it
  // was, so that the program never keeps a folder the user browsed busy.
  request_block.Flags = OFN_NOCHANGEDIR;
  if (!::GetOpenFileNameW(&request_block)) {
    return std::nullopt;
  }
  return TextOf(file.data());
}

std::optional<std::string> Win32FileDialogs::ChooseFolder(std::string_view title,
                                                          std::string_view initial_folder) {
  const ComScope com;  // the shell's browser needs COM on its thread
  const std::wstring wide_title = WideFromUtf8(title);
  const std::wstring initial = WideFromUtf8(initial_folder);
  BROWSEINFOW info{};
  info.hwndOwner = owner_;
  info.lpszTitle = wide_title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
  PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
  if (chosen == nullptr) {
    return std::nullopt;
  }
  std::vector<wchar_t> path(kPathRoom, L'\0');
  const BOOL ok = ::SHGetPathFromIDListEx(chosen, path.data(), kPathRoom, GPFIDL_DEFAULT);
  ::CoTaskMemFree(chosen);
  // A place that is no folder of the file system has no path to give.
  if (!ok || path[0] == L'\0') {
    return std::nullopt;
  }
  return TextOf(path.data());
}

// --- Win32Application

void ComeForward(HWND window) {
  ::ShowWindow(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);
  ::SetForegroundWindow(window);
}

Win32Application::Win32Application(std::string program_name)
    : program_name_(std::move(program_name)),
      instance_mark_(L"Orindel.Instance." + WideFromUtf8(program_name_)),
      come_forward_message_(::RegisterWindowMessageW(
          (L"Orindel.ComeForward." + WideFromUtf8(program_name_)).c_str())),
      run_tasks_message_(::RegisterWindowMessageW(L"Orindel.RunTasks")) {}

Win32Application::~Win32Application() {
  if (main_window_ != nullptr) {
    win32::RemoveWindowSubclass(main_window_, MainWindowProc, 0);
    ::RemovePropW(main_window_, instance_mark_.c_str());
  }
  if (instance_mutex_ != nullptr) {
    ::CloseHandle(instance_mutex_);
  }
}

void Win32Application::SetMainWindow(HWND window) {
  main_window_ = window;
  ::SetPropW(window, instance_mark_.c_str(), reinterpret_cast<HANDLE>(1));
  win32::SetWindowSubclass(window, MainWindowProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK Win32Application::MainWindowProc(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam, UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<Win32Application*>(data);
  if (message == self->come_forward_message_ && message != 0) {
    ComeForward(window);
    return 1;
  }
  if (message == self->run_tasks_message_ && message != 0) {
    self->RunPostedTasks();
    return 0;
  }
  switch (message) {
    case WM_SETCURSOR:
      // Every control passes the question to its parent first, so the window answers for all of
      // them while it is busy.
      if (self->busy_) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_NCDESTROY:
      win32::RemoveWindowSubclass(window, MainWindowProc, id);
      ::RemovePropW(window, self->instance_mark_.c_str());
      self->main_window_ = nullptr;
      break;
    default:
      break;
  }
  return win32::DefSubclassProc(window, message, wparam, lparam);
}

void Win32Application::SetPointer(toolkit::PointerShape shape) {
  busy_ = shape == toolkit::PointerShape::kBusy;
  ::SetCursor(::LoadCursorW(nullptr, busy_ ? IDC_WAIT : IDC_ARROW));
}

void Win32Application::ShowProgress(std::optional<int> percent) {
  if (run_progress_ != nullptr) {
    run_progress_->Show(percent);
  }
}

void Win32Application::ShowMessage(std::string_view text, toolkit::MessageStyle style,
                                   std::string_view title) {
  const std::wstring wide_text = WideFromUtf8(text);
  const std::wstring wide_title = WideFromUtf8(title);
  const UINT icon = style == toolkit::MessageStyle::kWarning ? MB_ICONWARNING : MB_ICONINFORMATION;
  MessageBoxInFont(main_window_, wide_text.c_str(), wide_title.c_str(), MB_OK | icon,
                   message_font_);
}

void Win32Application::RunPendingEvents() {
  RunPendingMessages();
}

void Win32Application::Post(std::function<void()> task) {
  {
    const std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
  }
  // One message per task, so that none is left behind by a message that ran several.
  ::PostMessageW(main_window_.load(), run_tasks_message_, 0, 0);
}

void Win32Application::RunPostedTasks() {
  std::function<void()> task;
  {
    const std::lock_guard lock(tasks_mutex_);
    if (tasks_.empty()) {
      return;
    }
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
}

void Win32Application::RunEventsUntil(const std::function<bool()>& done) {
  RunMessagesUntil(done);
}

std::string Win32Application::GroupSeparator() const {
  wchar_t separator[8] = {};
  const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, separator,
                                       static_cast<int>(std::size(separator)));
  if (length <= 1) {
    return ",";
  }
  return TextOf(separator);
}

bool Win32Application::PreviousInstanceRunning() {
  if (instance_mutex_ != nullptr) {
    return false;
  }
  const InstanceClaim claim =
      ClaimInstance(L"Local\\Orindel.Instance." + WideFromUtf8(program_name_));
  instance_mutex_ = claim.mutex;
  return claim.another_running;
}

HWND Win32Application::PreviousInstanceWindow() const {
  struct Search {
    const wchar_t* mark;
    HWND found;
  } search{instance_mark_.c_str(), nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        if (process != ::GetCurrentProcessId() && ::GetPropW(window, s->mark) != nullptr) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.found != nullptr) {
    // The system lets only the foreground process hand the foreground on: this start, which the
    // user just made, allows the running instance to take it.
    DWORD process = 0;
    ::GetWindowThreadProcessId(search.found, &process);
    ::AllowSetForegroundWindow(process);
  }
  return search.found;
}

void Win32Application::BringPreviousInstanceForward() {
  HWND running = PreviousInstanceWindow();
  if (running == nullptr) {
    return;
  }
  // Long enough for an instance that is busy, short enough that a start which finds it hung
  // still seems to end at once.
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(running, come_forward_message_, 0, 0, SMTO_ABORTIFHUNG, 500, &answer);
}

bool Win32Application::HandToPreviousInstance(const std::string& path) {
  const std::string message = toolkit::HandoffMessage(path);
  // The receiver takes nothing else: a path the message cannot carry is not sent at all.
  if (!toolkit::ParseHandoff(message)) {
    return false;
  }
  HWND running = PreviousInstanceWindow();
  if (running == nullptr) {
    return false;
  }
  COPYDATASTRUCT data{kHandoffTag, static_cast<DWORD>(message.size()),
                      const_cast<char*>(message.data())};
  // Longer than a come-forward request may take, since the file is lost when the time runs out;
  // an instance that hangs fails at once.
  DWORD_PTR answer = FALSE;
  return ::SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG, 2000, &answer) != 0 &&
         answer == TRUE;
}

std::string Win32Application::ProgramFolder() const {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return {};
    }
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::wstring folder(path.begin(), path.end());
  const std::size_t separator = folder.find_last_of(L"\\/");
  if (separator == std::wstring::npos) {
    return {};
  }
  folder.resize(separator);
  // A drive's root keeps its separator: "C:" alone would name the drive's current folder.
  if (folder.size() == 2 && folder[1] == L':') {
    folder += L'\\';
  }
  return Utf8FromWide(folder);
}

toolkit::Size Win32Application::ScreenSize() const {
  return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

void Win32Application::LeaveToTheNextStart() {
  // A thread held in a call to a disk that does not answer may keep the process from ending; the
  // next start must not take it for a running window, nor a later start bring this hidden one
  // forward in place of that start's window.
  if (instance_mutex_ != nullptr) {
    ::CloseHandle(instance_mutex_);
    instance_mutex_ = nullptr;
  }
  if (HWND window = main_window_.load(); window != nullptr) {
    ::RemovePropW(window, instance_mark_.c_str());
  }
}

void Win32Application::EndProcess() {
  LeaveToTheNextStart();
  std::_Exit(0);
}

}  // namespace orindel::win32
