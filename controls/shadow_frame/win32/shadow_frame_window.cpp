/*
 * Shows a ShadowFrame's picture in a child window and lends it to the labels on top. The window is
 * the frame's host: the frame asks it for size, DPI and background, then hands the finished
 * picture to ShowImage, which keeps a copy for WM_PAINT and a brush for the labels. Size, colour
 * and DPI changes reach the frame only once InitNew or Load has set ready_.
 */
#include "controls/shadow_frame/win32/shadow_frame_window.h"

#include "toolkit/win32/owned_window.h"
#include "toolkit/win32/reflected_messages.h"

namespace orindel::controls {

namespace {

const wchar_t kClass[] = L"Orindel.ShadowFrame";

// The static's initialiser runs on the first call only, so later windows reuse the class. The
// class has no background brush, as the picture does the erasing.
void RegisterClassOnce(WNDPROC procedure) {
  static const bool registered = [procedure] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = procedure;
    c.hInstance = ::GetModuleHandleW(nullptr);
    c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    c.lpszClassName = kClass;
    return ::RegisterClassExW(&c) != 0;
  }();
  (void)registered;
}

}  // namespace

// frame_ is initialised before the other members and receives *this, so its constructor must not
// call back into the host.
ShadowFrameWindow::ShadowFrameWindow(HWND parent, const win32::Bounds& bounds,
                                     Colour ambient_back_colour)
    : frame_(*this), ambient_back_colour_(ambient_back_colour) {
  RegisterClassOnce(&ShadowFrameWindow::Proc);
  // The frame's children take part in the window's keyboard navigation; they clip the picture,
  // except where a button's shape leaves its corners to the frame.
  ::CreateWindowExW(WS_EX_CONTROLPARENT, kClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                    bounds.left, bounds.top, bounds.width, bounds.height, parent, nullptr,
                    ::GetModuleHandleW(nullptr), this);
  // window_ is not assigned from CreateWindowExW: this travels as the creation parameter, and Proc
  // hands over the member to be filled.
  if (window_ != nullptr) {
    const UINT dpi = ::GetDpiForWindow(window_);
    dpi_ = dpi != 0 ? static_cast<int>(dpi) : 96;
  }
}

ShadowFrameWindow::~ShadowFrameWindow() {
  // The handle is already null if the window went first, for example along with its parent.
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
}

void ShadowFrameWindow::InitNew() {
  frame_.InitNew();
  ready_ = true;
}

void ShadowFrameWindow::Load(const surface::PropertyStore& store) {
  ready_ = true;
  frame_.Load(store);
}

void ShadowFrameWindow::Save(surface::PropertyStore& store) const {
  frame_.Save(store);
}

void ShadowFrameWindow::SetAmbientBackColour(Colour colour) {
  // Stored before the frame is told, because the frame reads it back through AmbientBackColour().
  ambient_back_colour_ = colour;
  if (ready_) {
    frame_.AmbientChanged("BackColor");
  }
}

void ShadowFrameWindow::SetDpi(int dpi) {
  dpi_ = dpi > 0 ? dpi : 96;
  if (ready_) {
    frame_.Refresh();
  }
}

LRESULT CALLBACK ShadowFrameWindow::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return win32::DispatchToOwner(window, message, wparam, lparam, &ShadowFrameWindow::window_,
                                &ShadowFrameWindow::Handle);
}

LRESULT ShadowFrameWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  // Children get their own notices first. A zero result for WM_CTLCOLORSTATIC means that the label
  // supplied no brush.
  if (win32::ReflectToControl(message, wparam, lparam, result)) {
    // A label with no background of its own shows the picture: the brush's origin is put where
    // the frame's top-left corner lies in the label's drawing.
    if (message == WM_CTLCOLORSTATIC && result == 0 && picture_brush_.get() != nullptr) {
      HWND label = reinterpret_cast<HWND>(lparam);
      // For a label at (200, 40) this maps to (200, 40), and the brush origin becomes (-200, -40),
      // so the label's first pixel shows the picture's pixel (200, 40).
      POINT at{0, 0};
      ::MapWindowPoints(label, window_, &at, 1);
      ::SetBrushOrgEx(reinterpret_cast<HDC>(wparam), -at.x, -at.y, nullptr);
      // picture_brush_ keeps ownership; Windows does not delete a brush returned here.
      return reinterpret_cast<LRESULT>(picture_brush_.get());
    }
    return result;
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window_, &paint);
      win32::ShowSurface(dc, image_);
      ::EndPaint(window_, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the picture covers the whole frame
    case WM_SIZE:
      // Creating the window already sends WM_SIZE, before there are properties to paint.
      if (ready_) {
        frame_.Resize();
      }
      return 0;
    case WM_NCDESTROY:
      window_ = nullptr;
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wparam, lparam);
}

int ShadowFrameWindow::ClientWidth() const {
  return win32::ClientSize(window_).cx;
}

int ShadowFrameWindow::ClientHeight() const {
  return win32::ClientSize(window_).cy;
}

surface::Resolution ShadowFrameWindow::DrawingResolution() const {
  // The true marks the client size as device pixels, so only the outline and shadow are scaled.
  return {surface::DeviceScale::FromDpi(dpi_), true};
}

Colour ShadowFrameWindow::AmbientBackColour() const {
  return win32::ColourRef(ambient_back_colour_);
}

void ShadowFrameWindow::ShowImage(const surface::Surface& image) {
  image_ = image;
  // The brush must be replaced before the redraw below, which repaints at once and makes the
  // labels ask for it.
  HBITMAP bitmap = win32::SurfaceBitmap(image_);
  picture_brush_.Reset(bitmap != nullptr ? ::CreatePatternBrush(bitmap) : nullptr);
  if (bitmap != nullptr) {
    ::DeleteObject(bitmap);  // the brush keeps its own copy
  }
  // Given a null handle, RedrawWindow would act on the desktop.
  if (window_ != nullptr) {
    // The labels that show the picture draw it again with the new brush.
    ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

}  // namespace orindel::controls
