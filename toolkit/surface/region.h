#pragma once

#include <vector>

#include "toolkit/surface/rect.h"

namespace orindel::surface {

// A set of pixels, kept as one-pixel-high spans from top to bottom; what a window's shape is made
// of.
class Region {
 public:
  Region() = default;

  // The pixel set of a rounded-rectangle region with a corner ellipse of ew x eh. As with a window
  // region, the right and bottom bounds are exclusive, so the region covers one column and one row
  // less than RoundRect(left, top, right, bottom, ew, eh) paints; for a w x h window,
  // RoundRectRegion(0, 0, w + 1, h + 1, 3, 3) is the whole window less its four extreme corner
  // pixels.
  static Region RoundRectRegion(int left, int top, int right, int bottom, int ew, int eh);
  // The rectangle (0, 0, width, height) less a square `corner` pixels wide at each of its four
  // corners; with a corner of 1, the same pixels as RoundRectRegion(0, 0, width + 1, height + 1,
  // 3, 3).
  static Region CornersCut(int width, int height, int corner);

  bool Contains(int x, int y) const;
  const std::vector<Rect>& Spans() const { return spans_; }
  friend bool operator==(const Region&, const Region&) = default;

 private:
  std::vector<Rect> spans_;
};

// The columns [first, last] that row `y` of a rounded rectangle covers, both ends included; the
// shape spans the pixels left .. right - 1 and top .. bottom - 1 and each corner follows a quarter
// of an ellipse ew wide and eh high whose outline runs through pixel centres. Shared by
// Surface::RoundRect and the region so that a window shape and a drawing match pixel for pixel.
struct RowSpan {
  int first = 0;
  int last = -1;
};
RowSpan RoundRectRow(int left, int top, int right, int bottom, int ew, int eh, int y);

}  // namespace orindel::surface
