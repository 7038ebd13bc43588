#include "ui/win32/win32_main_window.h"

#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "controls/shadow_frame/win32/shadow_frame_window.h"
#include "controls/xp_button/win32/xp_button_window.h"
#include "toolkit/handoff.h"
#include "toolkit/surface/device_scale.h"
#include "toolkit/surface/property_store.h"
#include "toolkit/surface/twips.h"
#include "toolkit/win32/accessible_object.h"
#include "toolkit/win32/owned_window.h"
#include "toolkit/win32/reflected_messages.h"
#include "toolkit/win32/wide_text.h"
#include "ui/layout_values.h"
#include "ui/main_window.h"
#include "ui/window_bindings.h"
#include "words/window_words.h"

namespace orindel::ui {

namespace {

const wchar_t kClass[] = L"Orindel.MainWindow";
// A fixed size with the close box only: no resizing, no minimise or maximise button.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// Tab and the access keys reach the controls inside the frame; files can be dropped.
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;

// A place of the layout, in twips, in device pixels at `dpi`: 1440 twips to the inch, 15 to the
// pixel at 96 dpi. Each edge is rounded once, in the one way the controls round their own sizes,
// so that controls that meet in the layout meet on the screen and none comes to overlap another.
int PixelsAt(int twips, int dpi) {
  return surface::DeviceScale::FromDpi(dpi).Length(twips / double{surface::kTwipsPerPixel});
}

win32::Bounds PixelsOf(const ControlLayout& c, int dpi) {
  const int left = PixelsAt(c.left, dpi);
  const int top = PixelsAt(c.top, dpi);
  return {left, top, PixelsAt(c.left + c.width, dpi) - left, PixelsAt(c.top + c.height, dpi) - top};
}

// The DPI the system draws the window at; 96 where it does not say.
int DpiOf(HWND window) {
  const UINT dpi = window != nullptr ? ::GetDpiForWindow(window) : 0;
  return dpi != 0 ? static_cast<int>(dpi) : 96;
}

win32::Win32Label::Alignment AlignmentOf(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::kRight:
      return win32::Win32Label::Alignment::kRight;
    case TextAlignment::kCentre:
      return win32::Win32Label::Alignment::kCentre;
    case TextAlignment::kLeft:
      break;
  }
  return win32::Win32Label::Alignment::kLeft;
}

}  // namespace

Win32MainWindow::Win32MainWindow(win32::Win32Application& app, toolkit::FileDialogs* dialogs,
                                 HICON icon)
    : app_(app) {
  const WindowLayout& layout = MainWindowLayout();
  back_brush_.Reset(::CreateSolidBrush(win32::ColourRef(layout.back_colour)));
  static const bool registered = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = &Win32MainWindow::Proc;
    c.hInstance = ::GetModuleHandleW(nullptr);
    c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    c.lpszClassName = kClass;
    return ::RegisterClassExW(&c) != 0;
  }();
  (void)registered;
  RECT outer{0, 0, PixelsAt(layout.client_width, 96), PixelsAt(layout.client_height, 96)};
  ::AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
  const std::wstring title = win32::WideFromUtf8(layout.caption);
  ::CreateWindowExW(kExStyle, kClass, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                    ::GetModuleHandleW(nullptr), this);
  // The window opens where the system puts it, on a monitor whose DPI is known only now; start-up
  // centres it afterwards at the size it has at that DPI.
  dpi_ = DpiOf(window_);
  FitClientArea();
  if (icon != nullptr) {
    ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }

  if (dialogs == nullptr) {
    own_dialogs_ = std::make_unique<win32::Win32FileDialogs>(window_);
    dialogs = own_dialogs_.get();
  }
  dialogs_ = dialogs;
  windows_ = MakeControls<HWND>(MainWindowLayout(), window_, *this);
  // What screen readers call the two controls that show no caption; the count bar reads as the
  // count, which the system's object, given the mirrored position, would not say.
  win32::Describe(count_->window(), ROLE_SYSTEM_SCROLLBAR,
                  win32::WideFromUtf8(words::kCountBarName),
                  [bar = count_.get()] { return std::to_wstring(bar->Value()); });
  win32::Describe(list_->window(), ROLE_SYSTEM_LIST, win32::WideFromUtf8(words::kPreviewListName),
                  {}, {.state = {}, .list_rows = true});
  // The labels by their text as it stands (an "&" in a path marks no access key), and the frame
  // as the pane that holds every control, with no name of its own.
  for (const auto& [name, label] : labels_) {
    win32::Describe(label->window(), ROLE_SYSTEM_STATICTEXT, std::nullopt);
  }
  win32::Describe(frame_->window(), ROLE_SYSTEM_PANE, std::nullopt);

  form_ = std::make_unique<win32::Win32Form>(window_);
  Bind(*count_, count_->on_change, *list_, *form_, *dialogs_, app_);
  app_.SetMainWindow(window_);
  // A split's progress reads where the two labels show it.
  run_progress_ = std::make_unique<win32::RunProgress>(window_, frame_->window(), ProgressPlace(),
                                                       win32::WideFromUtf8(words::kProgressName));
  app_.SetRunProgress(run_progress_.get());
  app_.SetMessageFont(
      fonts_.Get(FontOf(MainWindowLayout().font), surface::DeviceScale::FromDpi(dpi_)));
}

Win32MainWindow::~Win32MainWindow() {
  // The controls go before the window they stand in.
  app_.SetRunProgress(nullptr);
  app_.SetMessageFont(nullptr);
  run_progress_.reset();
  Unbind();
  buttons_.clear();
  labels_.clear();
  count_.reset();
  list_.reset();
  frame_.reset();
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
}

void Win32MainWindow::SetTabOrder(const std::vector<HWND>& order) {
  // The system's tab order is the order of the windows among their siblings.
  HWND after = HWND_TOP;
  for (HWND control : order) {
    ::SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control;
  }
}

HWND Win32MainWindow::MakeFrame(const ControlLayout& c, HWND parent) {
  frame_ = std::make_unique<controls::ShadowFrameWindow>(parent, PixelsOf(c, dpi_),
                                                         MainWindowLayout().back_colour);
  frame_->SetDpi(dpi_);
  frame_->Load(StoreOf(c));
  return frame_->window();
}

HWND Win32MainWindow::MakeButton(const ControlLayout& c, HWND parent) {
  auto& button = buttons_[NameOf(c)];
  button = std::make_unique<controls::XpButtonWindow>(parent, PixelsOf(c, dpi_));
  button->SetDpi(dpi_);
  button->Load(StoreOf(c));
  return button->window();
}

HWND Win32MainWindow::MakeLabel(const ControlLayout& c, HWND parent) {
  win32::Win32Label::Options options;
  options.fit = c.elide_middle ? win32::Win32Label::Fit::kElideMiddle
                : c.auto_size  ? win32::Win32Label::Fit::kSizeToText
                               : win32::Win32Label::Fit::kClip;
  options.alignment = AlignmentOf(c.alignment);
  options.border = c.border;
  options.transparent = c.transparent;
  options.text_colour = c.fore_colour.value_or(kColourWindowText);
  options.back_colour = c.back_colour.value_or(kColourWindow);
  options.font = FontAt(c, dpi_);
  auto& label = labels_[NameOf(c)];
  label = std::make_unique<win32::Win32Label>(parent, PixelsOf(c, dpi_), options);
  label->SetCaption(c.text);
  return label->window();
}

HWND Win32MainWindow::MakeScrollBar(const ControlLayout& c, HWND parent) {
  count_ =
      std::make_unique<win32::Win32ScrollBar>(parent, PixelsOf(c, dpi_), c.min, c.max, c.value);
  return count_->window();
}

HWND Win32MainWindow::MakeListView(const ControlLayout& c, HWND parent) {
  list_ = std::make_unique<win32::Win32ListView>(parent, PixelsOf(c, dpi_), FontAt(c, dpi_));
  list_->SetDpi(dpi_, FontAt(c, dpi_));
  return list_->window();
}

HFONT Win32MainWindow::FontAt(const ControlLayout& c, int dpi) {
  return c.font ? fonts_.Get(FontOf(*c.font), surface::DeviceScale::FromDpi(dpi)) : nullptr;
}

int Win32MainWindow::ClientWidth() const {
  return PixelsAt(MainWindowLayout().client_width, dpi_);
}

int Win32MainWindow::ClientHeight() const {
  return PixelsAt(MainWindowLayout().client_height, dpi_);
}

void Win32MainWindow::FitClientArea() {
  // The difference between the client area there is and the one wanted goes on the outer size,
  // whatever the title bar and borders take at this DPI; the top-left corner stays.
  RECT outer{};
  RECT client{};
  ::GetWindowRect(window_, &outer);
  ::GetClientRect(window_, &client);
  const int more_width = ClientWidth() - client.right;
  const int more_height = ClientHeight() - client.bottom;
  if (more_width != 0 || more_height != 0) {
    ::SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left + more_width,
                   outer.bottom - outer.top + more_height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Win32MainWindow::Relayout(int dpi) {
  dpi_ = dpi;
  for (const ControlLayout& c : MainWindowLayout().controls) {
    const std::string name = NameOf(c);
    const win32::Bounds b = PixelsOf(c, dpi_);
    if (c.kind == ControlKind::kLabel) {
      // A label that sizes itself to its text takes the size of its text in the new font.
      labels_.at(name)->Relayout(b, FontAt(c, dpi_));
      continue;
    }
    ::SetWindowPos(Control(name), nullptr, b.left, b.top, b.width, b.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    switch (c.kind) {
      case ControlKind::kShadowFrame:
        frame_->SetDpi(dpi_);
        break;
      case ControlKind::kButton:
        buttons_.at(name)->SetDpi(dpi_);
        break;
      case ControlKind::kListView:
        list_->SetDpi(dpi_, FontAt(c, dpi_));
        break;
      case ControlKind::kLabel:
      case ControlKind::kScrollBar:
        break;
    }
  }
  if (run_progress_ != nullptr) {
    run_progress_->Move(ProgressPlace());
  }
  app_.SetMessageFont(
      fonts_.Get(FontOf(MainWindowLayout().font), surface::DeviceScale::FromDpi(dpi_)));
}

RECT Win32MainWindow::ProgressPlace() const {
  RECT place{};
  for (const WindowLabel which : {WindowLabel::kProgress, WindowLabel::kBusy}) {
    RECT label{};
    HWND control = Control(std::string(LabelControl(which)));
    ::GetWindowRect(control, &label);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&label), 2);
    ::UnionRect(&place, &place, &label);
  }
  return place;
}

HWND Win32MainWindow::Control(const std::string& name) const {
  const auto found = windows_.find(name);
  return found == windows_.end() ? nullptr : found->second;
}

toolkit::Label& Win32MainWindow::LabelNamed(const std::string& name) {
  return *labels_.at(name);
}

controls::XpButton& Win32MainWindow::ButtonNamed(const std::string& name) {
  return buttons_.at(name)->Button();
}

void Win32MainWindow::FocusButton(const std::string& name) {
  ::SetFocus(buttons_.at(name)->window());
}

void Win32MainWindow::OnClick(const std::string& name, std::function<void()> click) {
  buttons_.at(name)->on_click = std::move(click);
}

void Win32MainWindow::Show(int how) {
  ::ShowWindow(window_, how);
  ::UpdateWindow(window_);
  // The focus starts on the first control of the tab order that takes it.
  if (HWND first = ::GetNextDlgTabItem(window_, nullptr, FALSE)) {
    ::SetFocus(first);
  }
}

void Win32MainWindow::Dropped(HDROP drop) {
  // The shell hands over files of this machine only; the window's rule takes what it can split.
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<DraggedPath> paths;
  for (UINT i = 0; i < count; ++i) {
    std::wstring path(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    path.resize(::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
    paths.push_back({win32::Utf8FromWide(path), true});
  }
  ::DragFinish(drop);
  behaviour_->OnDropped(paths);
}

LRESULT Win32MainWindow::HandedOver(const COPYDATASTRUCT* data) {
  // Any program of the desktop may send this; only a whole handoff is taken. A window that a
  // message box or a chooser of its own has disabled takes no drop either: the later start then
  // only brings it forward.
  if (data == nullptr || data->dwData != win32::kHandoffTag ||
      (data->lpData == nullptr && data->cbData != 0) || !::IsWindowEnabled(window_)) {
    return FALSE;
  }
  std::optional<std::string> path =
      toolkit::ParseHandoff(std::string_view(static_cast<const char*>(data->lpData), data->cbData));
  if (!path) {
    return FALSE;
  }
  // Forward while the sender, which allowed it, still waits, as its come-forward request would
  // be; the file is taken once the sender has its answer, since what the choice tells would
  // otherwise hold that start for as long as its message box stands.
  win32::ComeForward(window_);
  app_.Post([this, path = std::move(*path)] { behaviour_->OnHandedFile(path); });
  return TRUE;
}

LRESULT CALLBACK Win32MainWindow::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return win32::DispatchToOwner(window, message, wparam, lparam, &Win32MainWindow::window_,
                                &Win32MainWindow::Handle);
}

void Win32MainWindow::KeepFocusAcrossActivation(WPARAM wparam) {
  // The focus stays on its control while the window is inactive and comes back to it, as in a
  // dialog; the default would give it to the window itself.
  if (LOWORD(wparam) == WA_INACTIVE) {
    HWND focus = ::GetFocus();
    if (focus != nullptr && ::IsChild(window_, focus)) {
      focus_ = focus;
    }
  } else if (HIWORD(wparam) == 0) {
    HWND back = focus_ != nullptr && ::IsWindow(focus_) && ::IsWindowEnabled(focus_)
                    ? focus_
                    : ::GetNextDlgTabItem(window_, nullptr, FALSE);
    if (back != nullptr) {
      ::SetFocus(back);
    }
  }
}

LRESULT Win32MainWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (win32::ReflectToControl(message, wparam, lparam, result)) {
    return result;
  }
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(window_, &client);
      ::FillRect(reinterpret_cast<HDC>(wparam), &client, back_brush_.get());
      return 1;
    }
    case WM_ACTIVATE:
      KeepFocusAcrossActivation(wparam);
      return 0;
    case WM_GETMINMAXINFO: {
      // The window keeps the layout's size at its DPI even where that is larger than the screen,
      // which the system would otherwise cut it down to.
      LRESULT answer = ::DefWindowProcW(window_, message, wparam, lparam);
      RECT outer{};
      RECT client{};
      ::GetWindowRect(window_, &outer);
      ::GetClientRect(window_, &client);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMaxTrackSize.x = std::max<LONG>(
          limits->ptMaxTrackSize.x, outer.right - outer.left - client.right + ClientWidth());
      limits->ptMaxTrackSize.y = std::max<LONG>(
          limits->ptMaxTrackSize.y, outer.bottom - outer.top - client.bottom + ClientHeight());
      return answer;
    }
    case WM_GETDPISCALEDSIZE: {
      // The outer size whose client area is the layout's at the new DPI, so that the rectangle
      // the system then suggests needs no correction.
      const int dpi = static_cast<int>(wparam);
      RECT outer{0, 0, PixelsAt(MainWindowLayout().client_width, dpi),
                 PixelsAt(MainWindowLayout().client_height, dpi)};
      if (!::AdjustWindowRectExForDpi(&outer, kStyle, FALSE, kExStyle, static_cast<UINT>(dpi))) {
        return FALSE;
      }
      auto* size = reinterpret_cast<SIZE*>(lparam);
      size->cx = outer.right - outer.left;
      size->cy = outer.bottom - outer.top;
      return TRUE;
    }
    case WM_SIZE:
      // The window's size is its layout's alone. A size that comes from outside the program
      // (under Wine, the desktop's late answer to an earlier move) is put right, once: the guard
      // keeps a window manager that refuses the size from sending the two back and forth.
      if (wparam == SIZE_RESTORED && !fitting_) {
        fitting_ = true;
        FitClientArea();
        fitting_ = false;
      }
      break;
    case WM_DPICHANGED: {
      // The window moved to a monitor of another DPI, or the monitor's DPI changed: it goes where
      // the system suggests, and the layout is made again at the new DPI.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      Relayout(LOWORD(wparam));
      ::SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      FitClientArea();
      return 0;
    }
    case WM_MOUSEWHEEL:
      // A wheel over the count bar moves it, as on the other systems, even where the system tells
      // the wheel to the control with the focus, which passes it up to here.
      if (count_ != nullptr && count_->TakeWheel(wparam, lparam)) {
        return 0;
      }
      break;
    case WM_DROPFILES:
      Dropped(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_COPYDATA:
      return HandedOver(reinterpret_cast<const COPYDATASTRUCT*>(lparam));
    case WM_CLOSE:
      SaveOnce();
      ::DestroyWindow(window_);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The end of the desktop session unloads the window as well.
      if (wparam != FALSE) {
        SaveOnce();
      }
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      window_ = nullptr;
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace orindel::ui
