#include "toolkit/surface/surface.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "toolkit/surface/region.h"

namespace orindel::surface {

namespace {

// Only the three colour bytes reach a pixel; a system-colour flag in the high byte is dropped.
constexpr std::uint32_t kColourBytes = 0x00FFFFFFu;

}  // namespace

Surface::Surface(int width, int height) {
  Resize(width, height);
}

void Surface::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
                 back_colour_ & kColourBytes);
}

Colour Surface::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return kInvalidColour;
  }
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

Colour Surface::SetPixel(int x, int y, Colour colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return kInvalidColour;
  }
  At(x, y) = colour & kColourBytes;
  return colour & kColourBytes;
}

bool Surface::SetPixelV(int x, int y, Colour colour) {
  return SetPixel(x, y, colour) != kInvalidColour;
}

void Surface::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), back_colour_ & kColourBytes);
}

void Surface::Plot(int x, int y, Colour colour) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) {
    At(x, y) = colour & kColourBytes;
  }
}

void Surface::Invert(int x, int y) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) {
    At(x, y) ^= kColourBytes;
  }
}

void Surface::Span(int y, int first, int last, Colour colour) {
  if (y < 0 || y >= height_) {
    return;
  }
  first = std::max(first, 0);
  last = std::min(last, width_ - 1);
  for (int x = first; x <= last; ++x) {
    At(x, y) = colour & kColourBytes;
  }
}

void Surface::MoveToEx(int x, int y) {
  pen_x_ = x;
  pen_y_ = y;
}

void Surface::LineTo(int x, int y) {
  // Bresenham from the pen position; the loop stops before the end pixel, so lines that meet end
  // to end draw every pixel once.
  int cx = pen_x_;
  int cy = pen_y_;
  const int dx = std::abs(x - cx);
  const int dy = std::abs(y - cy);
  const int sx = cx < x ? 1 : -1;
  const int sy = cy < y ? 1 : -1;
  int error = dx - dy;
  while (cx != x || cy != y) {
    Plot(cx, cy, pen_colour_);
    const int twice = 2 * error;
    if (twice > -dy) {
      error -= dy;
      cx += sx;
    }
    if (twice < dx) {
      error += dx;
      cy += sy;
    }
  }
  pen_x_ = x;
  pen_y_ = y;
}

void Surface::FillRect(const Rect& rect, Colour colour) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    Span(y, rect.left, rect.right - 1, colour);
  }
}

void Surface::SetPenWidth(int pixels) {
  pen_width_ = std::max(pixels, 1);
}

void Surface::Rectangle(int left, int top, int right, int bottom) {
  RoundRect(left, top, right, bottom, 0, 0);
}

void Surface::RoundRect(int left, int top, int right, int bottom, int ew, int eh) {
  if (left > right) {
    std::swap(left, right);
  }
  if (top > bottom) {
    std::swap(top, bottom);
  }
  // Row by row: the outline is every pixel of the shape less than a pen's width from a pixel
  // outside it, across or up and down, so that the curve is closed and as thin as the pen; the
  // rest is the inside.
  const int pen = pen_width_;
  const auto row_at = [&](int y) { return RoundRectRow(left, top, right, bottom, ew, eh, y); };
  for (int y = top; y < bottom; ++y) {
    const RowSpan row = row_at(y);
    if (row.first > row.last) {
      continue;
    }
    // A pixel is inside when the pixels a pen's width away on all four sides belong to the
    // shape; it is convex both ways, so the pixels between them do too.
    const RowSpan above = row_at(y - pen);
    const RowSpan below = row_at(y + pen);
    const int inner_first = std::max({row.first + pen, above.first, below.first});
    const int inner_last = std::min({row.last - pen, above.last, below.last});
    if (inner_first > inner_last) {
      Span(y, row.first, row.last, pen_colour_);
    } else {
      Span(y, row.first, inner_first - 1, pen_colour_);
      Span(y, inner_last + 1, row.last, pen_colour_);
      if (fill_mode_ == FillMode::kSolid) {
        Span(y, inner_first, inner_last, fill_colour_);
      }
    }
  }
}

void Surface::DrawFocusRect(const Rect& rect, int dot) {
  dot = std::max(dot, 1);
  const int columns = rect.Width() / dot;
  const int rows = rect.Height() / dot;
  if (columns <= 0 || rows <= 0) {
    return;
  }
  const int phase = (rect.left + rect.top) / dot;
  const auto dotted = [&](int i, int j) {
    if (((i + j + phase) & 1) != 0) {
      return;
    }
    const int x0 = rect.left + i * dot;
    const int y0 = rect.top + j * dot;
    for (int y = y0; y < y0 + dot; ++y) {
      for (int x = x0; x < x0 + dot; ++x) {
        Invert(x, y);
      }
    }
  };
  // Top and bottom edges
  for (int i = 0; i < columns; ++i) {
    dotted(i, 0);
    dotted(i, rows - 1);
  }
  // Left and right edges, without the corners the edges above already hold
  for (int j = 1; j < rows - 1; ++j) {
    dotted(0, j);
    dotted(columns - 1, j);
  }
}

}  // namespace orindel::surface
