#include "toolkit/win32/gdi_text_renderer.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>

#include "toolkit/surface/surface.h"
#include "toolkit/win32/surface_win32.h"
#include "toolkit/win32/wide_text.h"

namespace orindel::win32 {

LOGFONTW LogFontOf(const surface::FontDescription& font, const surface::DeviceScale& scale) {
  LOGFONTW log{};
  // A negative height asks for the character height, which is what a size in points gives.
  log.lfHeight = -static_cast<LONG>(surface::FontPixelHeight(font, scale));
  log.lfWeight = font.weight;
  log.lfItalic = font.italic ? TRUE : FALSE;
  log.lfUnderline = font.underline ? TRUE : FALSE;
  log.lfStrikeOut = font.strikethrough ? TRUE : FALSE;
  log.lfCharSet = static_cast<BYTE>(font.charset);
  log.lfOutPrecision = OUT_DEFAULT_PRECIS;
  log.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  log.lfQuality = ANTIALIASED_QUALITY;
  log.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const std::wstring face = WideFromUtf8(font.name);
  const std::size_t length = std::min(face.size(), std::size(log.lfFaceName) - 1);
  std::copy_n(face.begin(), length, log.lfFaceName);
  log.lfFaceName[length] = L'\0';
  return log;
}

FontCache::~FontCache() {
  for (const Entry& entry : fonts_) {
    ::DeleteObject(entry.handle);
  }
}

namespace {

// Whether `font` has glyphs for the window's kinds of text: Latin letters, digits and marks, and
// Japanese, full-width and half-width.
bool DrawsTheWindowsText(HFONT font) {
  static constexpr wchar_t kSample[] = L"Az09.:\\(\u5206\u30d5\uff71";
  constexpr int kLength = static_cast<int>(std::size(kSample)) - 1;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  WORD glyphs[kLength] = {};
  const DWORD got = ::GetGlyphIndicesW(dc, kSample, kLength, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return got == static_cast<DWORD>(kLength) &&
         std::none_of(std::begin(glyphs), std::end(glyphs), [](WORD g) { return g == 0xFFFF; });
}

// Faces that draw Japanese, tried in turn where the system has no font of the name asked for and
// puts one in its place that lacks some of the text (a prefix of Wine's without Windows' fonts
// gives a font of Japanese glyphs alone, and every digit turns into a box).
constexpr const wchar_t* kJapaneseFaces[] = {
    L"MS PGothic", L"MS UI Gothic",     L"Meiryo UI",  L"Yu Gothic UI", L"IPAPGothic",
    L"IPAGothic",  L"Noto Sans CJK JP", L"VL PGothic", L"TakaoPGothic",
};

}  // namespace

HFONT FontCache::Get(const surface::FontDescription& font, const surface::DeviceScale& scale) {
  for (const Entry& entry : fonts_) {
    if (entry.font == font && entry.scale == scale) {
      return entry.handle;
    }
  }
  LOGFONTW log = LogFontOf(font, scale);
  HFONT handle = ::CreateFontIndirectW(&log);
  if (handle != nullptr && !DrawsTheWindowsText(handle)) {
    for (const wchar_t* face : kJapaneseFaces) {
      std::wcsncpy(log.lfFaceName, face, LF_FACESIZE - 1);
      HFONT other = ::CreateFontIndirectW(&log);
      if (other != nullptr && DrawsTheWindowsText(other)) {
        ::DeleteObject(handle);
        handle = other;
        break;
      }
      if (other != nullptr) {
        ::DeleteObject(other);
      }
    }
  }
  if (handle != nullptr) {
    fonts_.push_back({font, scale, handle});
  }
  return handle;
}

namespace {

// The caption for DrawTextW's own prefix processing, rebuilt from the shared rules, so that every
// platform marks and drops the same ampersands: each drawn "&" doubled, and one "&" before the
// character to underline.
std::wstring PrefixedForDrawText(std::string_view caption) {
  const surface::PrefixText prefixed = surface::ProcessPrefix(caption);
  std::string out;
  for (std::size_t i = 0; i < prefixed.text.size(); ++i) {
    if (i == prefixed.underline_offset) {
      out += '&';
    }
    if (prefixed.text[i] == '&') {
      out += '&';
    }
    out += prefixed.text[i];
  }
  return WideFromUtf8(out);
}

}  // namespace

void GdiTextRenderer::DrawText(surface::Surface& s, std::string_view text,
                               const surface::Rect& rect, surface::Colour colour,
                               const surface::FontDescription& description,
                               const surface::DeviceScale& scale) {
  const surface::Rect clip{std::max(rect.left, 0), std::max(rect.top, 0),
                           std::min(rect.right, s.Width()), std::min(rect.bottom, s.Height())};
  if (clip.Empty()) {
    return;
  }
  HFONT font = fonts_.Get(description, scale);
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (dc == nullptr) {
    return;
  }
  void* bits = nullptr;
  HBITMAP bitmap = TopDownBitmap(dc, clip.Width(), clip.Height(), bits);
  if (bitmap == nullptr) {
    ::DeleteDC(dc);
    return;
  }
  auto* pixels = static_cast<std::uint32_t*>(bits);
  const auto for_clip = [&](auto&& f) {
    for (int y = clip.top; y < clip.bottom; ++y) {
      for (int x = clip.left; x < clip.right; ++x) {
        f(s.Bits()[y * s.Width() + x], pixels[(y - clip.top) * clip.Width() + (x - clip.left)]);
      }
    }
  };
  for_clip([](std::uint32_t& on_surface, std::uint32_t& in_bitmap) {
    in_bitmap = SwapRedBlue(on_surface);
  });

  HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
  HGDIOBJ old_font = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ColourRef(colour & 0x00FFFFFFu));
  // The rectangle in the bitmap's coordinates: the text is centred in the whole rectangle and the
  // bitmap cuts it at the surface's edges.
  RECT where{rect.left - clip.left, rect.top - clip.top, rect.right - clip.left,
             rect.bottom - clip.top};
  const std::wstring shown = PrefixedForDrawText(text);
  ::DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &where,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  ::GdiFlush();
  if (old_font != nullptr) {
    ::SelectObject(dc, old_font);
  }
  ::SelectObject(dc, old_bitmap);

  for_clip([](std::uint32_t& on_surface, std::uint32_t& in_bitmap) {
    on_surface = SwapRedBlue(in_bitmap) & 0x00FFFFFFu;
  });
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

}  // namespace orindel::win32
