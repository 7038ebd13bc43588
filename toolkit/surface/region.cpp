#include "toolkit/surface/region.h"

#include <algorithm>
#include <cstdint>

namespace orindel::surface {

namespace {

// How far row `y` of a corner ellipse stands in from the straight edge. In doubled coordinates the
// ellipse's centre sits at a whole number, so the test of a pixel centre is exact integer
// arithmetic: (2dx / (ew - 1))^2 + (2dy / (eh - 1))^2 <= 1.
int CornerInset(int ew, int eh, int row_from_edge) {
  const std::int64_t a = ew - 1;  // twice the horizontal radius
  const std::int64_t b = eh - 1;  // twice the vertical radius
  const std::int64_t dy2 = b - 2 * static_cast<std::int64_t>(row_from_edge);
  if (dy2 <= 0) {
    return 0;
  }
  // The smallest inset whose pixel centre lies inside the ellipse.
  for (int inset = 0; 2 * static_cast<std::int64_t>(inset) < a; ++inset) {
    const std::int64_t dx2 = a - 2 * static_cast<std::int64_t>(inset);
    if (dx2 * dx2 * b * b + dy2 * dy2 * a * a <= a * a * b * b) {
      return inset;
    }
  }
  return static_cast<int>(a / 2);
}

}  // namespace

RowSpan RoundRectRow(int left, int top, int right, int bottom, int ew, int eh, int y) {
  if (right <= left || bottom <= top || y < top || y >= bottom) {
    return {};
  }
  ew = std::clamp(ew, 0, right - left);
  eh = std::clamp(eh, 0, bottom - top);
  int inset = 0;
  if (ew > 1 && eh > 1) {
    const int from_top = y - top;
    const int from_bottom = bottom - 1 - y;
    inset = CornerInset(ew, eh, std::min(from_top, from_bottom));
  }
  return {left + inset, right - 1 - inset};
}

Region Region::RoundRectRegion(int left, int top, int right, int bottom, int ew, int eh) {
  Region region;
  for (int y = top; y < bottom - 1; ++y) {
    const RowSpan row = RoundRectRow(left, top, right - 1, bottom - 1, ew, eh, y);
    if (row.first <= row.last) {
      region.spans_.push_back({row.first, y, row.last + 1, y + 1});
    }
  }
  return region;
}

Region Region::CornersCut(int width, int height, int corner) {
  Region region;
  for (int y = 0; y < height; ++y) {
    const bool cut = y < corner || y >= height - corner;
    const int first = cut ? corner : 0;
    const int last = cut ? width - corner : width;
    if (first < last) {
      region.spans_.push_back({first, y, last, y + 1});
    }
  }
  return region;
}

bool Region::Contains(int x, int y) const {
  return std::any_of(spans_.begin(), spans_.end(),
                     [x, y](const Rect& span) { return span.Contains(x, y); });
}

}  // namespace orindel::surface
