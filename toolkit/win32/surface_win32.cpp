/*
 * Carries surface pixels, regions and colours over to GDI. Pixels go by one of two routes:
 * ShowSurface describes the surface's own memory with colour masks and draws straight from it,
 * while SurfaceBitmap copies it into a bitmap from TopDownBitmap, swapping red and blue on the
 * way. Both routes give GDI a negative height, because the rows run from the top down. No state is
 * kept between calls.
 */
#include "toolkit/win32/surface_win32.h"

#include <vector>

namespace orindel::win32 {

namespace {

// A BITMAPINFOHEADER and the three masks that follow it with BI_BITFIELDS.
struct BitfieldsInfo {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

BitfieldsInfo SurfaceInfo(const surface::Surface& s) {
  BitfieldsInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = s.Width();
  info.header.biHeight = -s.Height();  // top-down, as the surface's rows are
  info.header.biPlanes = 1;
  info.header.biBitCount = 32;
  info.header.biCompression = BI_BITFIELDS;
  info.masks[0] = 0x000000FF;  // red
  info.masks[1] = 0x0000FF00;  // green
  info.masks[2] = 0x00FF0000;  // blue
  return info;
}

}  // namespace

void ShowSurface(HDC dc, const surface::Surface& s, int x, int y) {
  // This also keeps a negative size from becoming a huge DWORD in the casts below.
  if (s.Width() <= 0 || s.Height() <= 0) {
    return;
  }
  const BitfieldsInfo info = SurfaceInfo(s);
  ::SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(s.Width()), static_cast<DWORD>(s.Height()), 0, 0,
                      0, static_cast<UINT>(s.Height()), s.Bits(),
                      reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

// Lays the spans out as RGNDATA, a header with the rectangles right behind it, so that GDI builds
// the region in one call. Spans {0, 0, 10, 1} and {2, 1, 8, 2} take 32 + 2 * 16 = 64 bytes and
// have the bounds {0, 0, 10, 2}.
HRGN RegionHandle(const surface::Region& region) {
  const std::vector<surface::Rect>& spans = region.Spans();
  std::vector<unsigned char> data(sizeof(RGNDATAHEADER) + spans.size() * sizeof(RECT));
  auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
  header->dwSize = sizeof(RGNDATAHEADER);
  header->iType = RDH_RECTANGLES;
  header->nCount = static_cast<DWORD>(spans.size());
  header->nRgnSize = static_cast<DWORD>(spans.size() * sizeof(RECT));
  // UnionRect ignores an empty rectangle, so starting from zeros does not stretch the bounds to
  // the origin.
  RECT bounds{0, 0, 0, 0};
  auto* rects = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const surface::Rect& span = spans[i];
    rects[i] = {span.left, span.top, span.right, span.bottom};
    ::UnionRect(&bounds, &bounds, &rects[i]);
  }
  header->rcBound = bounds;
  return ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                           reinterpret_cast<const RGNDATA*>(data.data()));
}

COLORREF ColourRef(std::uint32_t colour) {
  if ((colour & 0x80000000u) != 0) {
    return ::GetSysColor(static_cast<int>(colour & 0xFFu));
  }
  // The mask drops whatever stands in the top byte: 0x01123456 becomes 0x00123456.
  return static_cast<COLORREF>(colour & 0x00FFFFFFu);
}

HBITMAP TopDownBitmap(HDC dc, int width, int height, void*& bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  bits = nullptr;
  // With DIB_RGB_COLORS the device context's palette is not used, which is why SurfaceBitmap can
  // pass a null one.
  return ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

SIZE ClientSize(HWND window) {
  RECT r{};
  ::GetClientRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

HBITMAP SurfaceBitmap(const surface::Surface& s) {
  void* bits = nullptr;
  HBITMAP bitmap = TopDownBitmap(nullptr, s.Width(), s.Height(), bits);
  if (bitmap == nullptr) {
    return nullptr;
  }
  auto* to = static_cast<std::uint32_t*>(bits);
  const std::uint32_t* from = s.Bits();
  // Rows of 32-bit pixels carry no padding, so one run over width * height covers the bitmap. The
  // cast comes before the multiplication so that the product is not computed in int. A pixel
  // 0x00CE9A12 is stored as 0x00129ACE.
  const std::size_t count = static_cast<std::size_t>(s.Width()) * s.Height();
  for (std::size_t i = 0; i < count; ++i) {
    to[i] = SwapRedBlue(from[i]);
  }
  return bitmap;
}

}  // namespace orindel::win32
