#pragma once

#include <cstdint>
#include <string_view>

#include "controls/shadow_frame/frame_painter.h"
#include "toolkit/surface/device_scale.h"
#include "toolkit/surface/property_store.h"
#include "toolkit/surface/surface.h"

namespace orindel::controls {

// What ShadowFrame needs of the toolkit that hosts it.
class ShadowFrameHost {
 public:
  virtual ~ShadowFrameHost() = default;
  // The drawing area in pixels: the whole of the frame.
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // What the drawing area's pixels are and the scale the picture is drawn at; by default 96-dpi
  // pixels at a scale of 1.
  virtual surface::Resolution DrawingResolution() const { return {}; }
  // The container's background colour.
  virtual Colour AmbientBackColour() const = 0;
  virtual void PropertyChanged(std::string_view name) = 0;
  // The picture was repainted: show it behind the children.
  virtual void ShowImage(const surface::Surface& image) = 0;
};

// The shadowed container: nine properties, each setter followed by a repaint, and a picture that
// stays as painted until the next repaint. It takes no input and raises no events.
class ShadowFrame {
 public:
  // The upper bound of ShadowDepth's setter; values above it are replaced by it.
  static constexpr int kMaxShadowDepth = 50;

  explicit ShadowFrame(ShadowFrameHost& host);
  ShadowFrame(const ShadowFrame&) = delete;
  ShadowFrame& operator=(const ShadowFrame&) = delete;

  // A new frame: the defaults, its two colours from the container's background now. No paint.
  void InitNew();
  // The stored values are taken as they are, except that ShadowDepth is at least 2 and
  // ShadowOpacity within 0 to 100, so that a stored layout cannot make the shadow divide by zero
  // or leave the channel range. Ends with one repaint.
  void Load(const surface::PropertyStore& store);
  void Save(surface::PropertyStore& store) const;

  // Repaints.
  void Refresh();
  void Resize();
  void AmbientChanged(std::string_view property_name);

  std::int32_t FrameStyle() const { return p_.frame_style; }
  void SetFrameStyle(std::int32_t value);
  std::int16_t ShadowOpacity() const { return p_.shadow_opacity; }
  void SetShadowOpacity(int value);  // 0 to 100
  bool ShowShadow() const { return p_.show_shadow; }
  void SetShowShadow(bool value);
  std::int16_t ShadowDepth() const { return p_.shadow_depth; }
  void SetShadowDepth(int value);  // 2 to kMaxShadowDepth
  Colour FillColour() const { return p_.fill_colour; }
  void SetFillColour(Colour value);
  Colour BackColour() const { return p_.back_colour; }
  void SetBackColour(Colour value);
  std::int32_t BackColourIs() const { return p_.back_colour_is; }
  void SetBackColourIs(std::int32_t value);
  Colour BorderColour() const { return p_.border_colour; }
  void SetBorderColour(Colour value);
  std::int16_t CornerDepth() const { return p_.corner_depth; }
  void SetCornerDepth(int value);  // 0 to 50

  const FrameProperties& Properties() const { return p_; }
  const surface::Surface& Image() const { return image_; }

 private:
  void Changed(std::string_view name);
  void DrawFrame();

  ShadowFrameHost& host_;
  FrameProperties p_;
  surface::Surface image_;
};

}  // namespace orindel::controls
