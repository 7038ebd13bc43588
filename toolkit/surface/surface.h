#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/surface/colour.h"
#include "toolkit/surface/rect.h"

namespace orindel::surface {

enum class FillMode { kSolid, kHollow };

// A retained image of 0x00BBGGRR pixels with the drawing rules of the classic Windows GDI that the
// controls' painters are written against: a solid pen one pixel wide, lines that draw their start
// pixel and not their end pixel, half-open rectangles, outlines with the pen and insides with the
// fill. Everything is clipped to the surface. The pixels stay as drawn until drawn over, and read
// back exactly, so a painter may compare them with a colour.
class Surface {
 public:
  Surface() = default;
  Surface(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size; every pixel is then the background colour.
  void Resize(int width, int height);

  // The pixels, row after row with no padding, Width() to a row.
  std::uint32_t* Bits() { return pixels_.data(); }
  const std::uint32_t* Bits() const { return pixels_.data(); }

  // kInvalidColour outside the surface.
  Colour GetPixel(int x, int y) const;
  // Gives the colour set, or kInvalidColour when the pixel lies outside.
  Colour SetPixel(int x, int y, Colour colour);
  bool SetPixelV(int x, int y, Colour colour);

  void SetBackColour(Colour colour) { back_colour_ = colour; }
  Colour BackColour() const { return back_colour_; }
  // Fills the whole surface with the background colour.
  void Clear();

  void SetPenColour(Colour colour) { pen_colour_ = colour; }
  Colour PenColour() const { return pen_colour_; }
  void SetFillMode(FillMode mode) { fill_mode_ = mode; }
  FillMode GetFillMode() const { return fill_mode_; }
  void SetFillColour(Colour colour) { fill_colour_ = colour; }
  Colour FillColour() const { return fill_colour_; }

  // The pen position; LineTo draws from it to (x, y) without the end pixel and moves it there.
  void MoveToEx(int x, int y);
  void LineTo(int x, int y);

  // The half-open rectangle in `colour`, whatever the pen and fill.
  void FillRect(const Rect& rect, Colour colour);

  // The width of the outlines Rectangle and RoundRect draw, in pixels, at least 1; LineTo draws
  // one pixel wide whatever it is.
  void SetPenWidth(int pixels);
  int PenWidth() const { return pen_width_; }

  // The outline on the pixels left .. right - 1 and top .. bottom - 1 with the pen, the inside
  // with the fill colour unless the fill is hollow. Swapped bounds are put in order first. The
  // outline lies inside the shape: the pen's width of pixels in from its edge.
  void Rectangle(int left, int top, int right, int bottom);
  // The same with corners rounded by a quarter of an ellipse ew wide and eh high (RoundRectRow).
  void RoundRect(int left, int top, int right, int bottom, int ew, int eh);

  // The dotted focus outline on the border of `rect`, drawn by inverting every other pixel: the
  // pixels whose x + y is even. Drawing it twice gives the picture back.
  //
  // With dots `dot` pixels square, the outline is that wide and lies on a grid of such squares
  // from the rectangle's top-left corner, so that every dot is whole and as far from the next:
  // the rectangle shrinks on its right and bottom to whole dots, and the dot in column i, row j
  // is inverted when i + j + (left + top) / dot is even, which for one-pixel dots is x + y.
  void DrawFocusRect(const Rect& rect, int dot = 1);

 private:
  std::uint32_t& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void Plot(int x, int y, Colour colour);
  void Invert(int x, int y);
  void Span(int y, int first, int last, Colour colour);  // both ends included, clipped

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
  Colour back_colour_ = Rgb(255, 255, 255);
  Colour pen_colour_ = Rgb(0, 0, 0);
  Colour fill_colour_ = Rgb(255, 255, 255);
  FillMode fill_mode_ = FillMode::kSolid;
  int pen_width_ = 1;
  int pen_x_ = 0;
  int pen_y_ = 0;
};

}  // namespace orindel::surface
