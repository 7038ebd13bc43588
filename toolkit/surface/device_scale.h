#pragma once

namespace orindel::surface {

// How many device pixels stand for one pixel of the controls' drawing, which is made in the
// pixels of a 96-dpi screen: 1 at 96 dpi, 1.5 at 144 dpi or a device pixel ratio of 1.5, 2 at
// 192 dpi.
//
// The rounding, in one place: a line or a size n pixels at 96 dpi is n x ratio device pixels to
// the nearest whole, halves up, which is how Windows scales its own metrics (MulDiv(n, dpi, 96))
// and how Qt rounds a widget's size into device pixels. A line is never thinner than one device
// pixel. A one-pixel line is therefore 1 device pixel at 1.25, 2 at 1.5, 1.75 and 2, 3 at 2.5; a
// control draws every one-pixel line of its picture with that one width.
class DeviceScale {
 public:
  constexpr DeviceScale() = default;
  // A ratio that is not a positive number counts as 1.
  static DeviceScale FromRatio(double device_pixels_per_pixel);
  static DeviceScale FromDpi(int dpi);

  double Ratio() const { return ratio_; }
  bool IsOne() const { return ratio_ == 1.0; }

  // A line `pixels` wide at 96 dpi, in whole device pixels; 0 for 0.
  int Line(int pixels = 1) const;
  // A length at 96 dpi (a size, a font's height), in whole device pixels.
  int Length(double pixels) const;

  friend bool operator==(const DeviceScale&, const DeviceScale&) = default;

 private:
  explicit constexpr DeviceScale(double ratio) : ratio_(ratio) {}
  double ratio_ = 1.0;
};

// Where a control's retained image is shown. A Qt widget counts its client area in 96-dpi
// pixels, which its device pixel ratio turns into device pixels: its image is the client size
// times the scale. A Win32 window counts device pixels already: its image is the client size,
// and its DPI scales only what is drawn in it.
struct Resolution {
  DeviceScale scale;
  bool client_in_device_pixels = false;

  // The device pixels of a client size in the host's units.
  int DevicePixels(int client) const {
    return client_in_device_pixels ? client : scale.Length(client);
  }
  // A one-pixel line of the drawing in the host's units: how much a window shape cuts at its
  // corners. A Win32 window cuts squares a line of device pixels wide; a Qt widget cuts one of
  // its own pixels, which Qt rounds to whole device pixels as a line is rounded, so that at 1.5
  // and at 2 both are two device pixels (at 1.5 exactly where the widget stands at an even
  // place with an odd size, as the window's controls do).
  int ClientLine() const { return client_in_device_pixels ? scale.Line() : 1; }
};

}  // namespace orindel::surface
