#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/surface/region.h"
#include "toolkit/surface/surface.h"

// Where the Surface meets GDI: putting its pixels on a device context, window shapes and colours.
namespace orindel::win32 {

// The surface's pixels with their top-left corner at (x, y) of `dc`. A BI_BITFIELDS header whose
// masks put red in the low byte shows the surface's 0x00BBGGRR pixels as they are, with no copy.
void ShowSurface(HDC dc, const surface::Surface& s, int x = 0, int y = 0);

// A region handle with the same pixels; the caller owns it (SetWindowRgn takes it over).
HRGN RegionHandle(const surface::Region& region);

// A colour of the layout or of a control: a value with the high bit set names a system colour
// (0x80000005 is COLOR_WINDOW), any other is 0x00BBGGRR, which is a COLORREF as it stands.
COLORREF ColourRef(std::uint32_t colour);

// A surface pixel (0x00BBGGRR) as a BI_RGB bitmap holds it (0x00RRGGBB), and back.
inline std::uint32_t SwapRedBlue(std::uint32_t p) {
  return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

// A top-down 32-bit BI_RGB bitmap of `width` by `height`, with `bits` set to its pixels; null
// when GDI cannot make one. The caller owns it.
HBITMAP TopDownBitmap(HDC dc, int width, int height, void*& bits);

// The size of a window's client area.
SIZE ClientSize(HWND window);

// A copy of the surface as a device-independent bitmap that GDI can select or make a brush of;
// the caller owns it.
HBITMAP SurfaceBitmap(const surface::Surface& s);

// Owns one GDI object and deletes it when it goes.
template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() { Reset(); }
  void Reset(Handle handle = nullptr) {
    if (handle_ != nullptr) {
      ::DeleteObject(handle_);
    }
    handle_ = handle;
  }
  Handle get() const { return handle_; }

 private:
  Handle handle_ = nullptr;
};

}  // namespace orindel::win32
