#include "toolkit/surface/device_scale.h"

#include <algorithm>
#include <cmath>

namespace orindel::surface {

namespace {

// To the nearest whole, halves up, for the non-negative values a scale gives.
int HalvesUp(double v) {
  return static_cast<int>(std::floor(v + 0.5));
}

}  // namespace

DeviceScale DeviceScale::FromRatio(double device_pixels_per_pixel) {
  // Written so that NaN fails the test too.
  if (!(device_pixels_per_pixel > 0.0) || !std::isfinite(device_pixels_per_pixel)) {
    return DeviceScale();
  }
  return DeviceScale(device_pixels_per_pixel);
}

DeviceScale DeviceScale::FromDpi(int dpi) {
  return FromRatio(static_cast<double>(dpi) / 96.0);
}

int DeviceScale::Line(int pixels) const {
  if (pixels <= 0) {
    return 0;
  }
  return std::max(1, HalvesUp(pixels * ratio_));
}

int DeviceScale::Length(double pixels) const {
  return pixels < 0 ? -HalvesUp(-pixels * ratio_) : HalvesUp(pixels * ratio_);
}

}  // namespace orindel::surface
