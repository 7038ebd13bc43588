/*
 * Holds the frame's properties and its retained picture, and repaints the whole picture whenever
 * something it depends on may have changed. Setters store a value, in some cases clamped, then
 * tell the host and repaint; loading fills all the properties first and repaints once. Each
 * repaint asks the host for size, resolution and background colour, lets the stateless painter
 * draw into the image and hands the image back to the host.
 */
#include "controls/shadow_frame/shadow_frame.h"

#include <algorithm>

#include "toolkit/surface/twips.h"

namespace orindel::controls {

namespace {

// The bounds must themselves fit 16 bits, or the cast would change the value.
std::int16_t Clamp16(int value, int low, int high) {
  return static_cast<std::int16_t>(std::clamp(value, low, high));
}

}  // namespace

// Only the reference is kept. ShadowFrameWidget passes itself while its own image member is not
// yet built, so a repaint here would reach the host too early.
ShadowFrame::ShadowFrame(ShadowFrameHost& host) : host_(host) {}

void ShadowFrame::InitNew() {
  p_ = FrameProperties{};
  p_.fill_colour = host_.AmbientBackColour();
  p_.back_colour = host_.AmbientBackColour();
}

void ShadowFrame::Load(const surface::PropertyStore& store) {
  using surface::ReadBool;
  using surface::ReadInt;
  const FrameProperties defaults;
  // A colour missing from the store takes the container's colour at this moment and keeps that
  // value when the container changes later.
  const auto ambient = static_cast<std::int32_t>(host_.AmbientBackColour());
  const auto read16 = [&store](std::string_view key, std::int16_t default_value) {
    return ReadInt(store, key, default_value);
  };
  p_.frame_style = ReadInt(store, "FrameStyle", defaults.frame_style);
  p_.shadow_opacity = Clamp16(read16("ShadowOpacity", defaults.shadow_opacity), 0, 100);
  p_.show_shadow = ReadBool(store, "ShowShadow", defaults.show_shadow);
  // The setter's upper bound does not apply here: a stored depth of 60 stays 60, while
  // SetShadowDepth(60) gives 50.
  p_.shadow_depth = Clamp16(read16("ShadowDepth", defaults.shadow_depth), 2, INT16_MAX);
  p_.fill_colour = static_cast<Colour>(ReadInt(store, "FillColour", ambient));
  p_.back_colour = static_cast<Colour>(ReadInt(store, "BackColour", ambient));
  p_.back_colour_is = ReadInt(store, "BackColourIs", defaults.back_colour_is);
  p_.border_colour = static_cast<Colour>(
      ReadInt(store, "BorderColour", static_cast<std::int32_t>(defaults.border_colour)));
  // The bounds are the whole 16-bit range, so a stored depth outside the setter's 0 to 50 is kept.
  p_.corner_depth = Clamp16(read16("CornerDepth", defaults.corner_depth), INT16_MIN, INT16_MAX);
  DrawFrame();
}

// Names and defaults must match those in Load. The default for the two colours is the container's
// colour at the time of saving.
void ShadowFrame::Save(surface::PropertyStore& store) const {
  const FrameProperties defaults;
  const auto ambient = static_cast<std::int32_t>(host_.AmbientBackColour());
  const auto i32 = [](auto v) { return static_cast<std::int32_t>(v); };
  store.WriteProperty("FrameStyle", p_.frame_style, defaults.frame_style);
  store.WriteProperty("ShadowOpacity", i32(p_.shadow_opacity), i32(defaults.shadow_opacity));
  store.WriteProperty("ShowShadow", p_.show_shadow, defaults.show_shadow);
  store.WriteProperty("ShadowDepth", i32(p_.shadow_depth), i32(defaults.shadow_depth));
  store.WriteProperty("FillColour", i32(p_.fill_colour), ambient);
  store.WriteProperty("BackColour", i32(p_.back_colour), ambient);
  store.WriteProperty("BackColourIs", p_.back_colour_is, defaults.back_colour_is);
  store.WriteProperty("BorderColour", i32(p_.border_colour), i32(defaults.border_colour));
  store.WriteProperty("CornerDepth", i32(p_.corner_depth), i32(defaults.corner_depth));
}

void ShadowFrame::Refresh() {
  DrawFrame();
}
void ShadowFrame::Resize() {
  DrawFrame();
}
// Whatever changed (the name is not looked at), the background may follow the container.
void ShadowFrame::AmbientChanged(std::string_view) {
  DrawFrame();
}

void ShadowFrame::SetFrameStyle(std::int32_t value) {
  p_.frame_style = value;
  Changed("FrameStyle");
}

void ShadowFrame::SetShadowOpacity(int value) {
  // The painter uses 100 minus this as a step count out of 100, so the range keeps the shadow
  // between black, at 100, and about the background colour, at 0.
  p_.shadow_opacity = Clamp16(value, 0, 100);
  Changed("ShadowOpacity");
}

void ShadowFrame::SetShowShadow(bool value) {
  p_.show_shadow = value;
  Changed("ShowShadow");
}

void ShadowFrame::SetShadowDepth(int value) {
  p_.shadow_depth = Clamp16(value, 2, kMaxShadowDepth);
  Changed("ShadowDepth");
}

void ShadowFrame::SetFillColour(Colour value) {
  p_.fill_colour = value;
  Changed("FillColour");
}

void ShadowFrame::SetBackColour(Colour value) {
  p_.back_colour = value;
  Changed("BackColour");
}

void ShadowFrame::SetBackColourIs(std::int32_t value) {
  p_.back_colour_is = value;
  Changed("BackColourIs");
}

void ShadowFrame::SetBorderColour(Colour value) {
  p_.border_colour = value;
  Changed("BorderColour");
}

void ShadowFrame::SetCornerDepth(int value) {
  p_.corner_depth = Clamp16(value, 0, 50);
  Changed("CornerDepth");
}

// The value is already stored when the host is told, but the picture is still the old one until
// the repaint. Setting an equal value notifies and repaints too.
void ShadowFrame::Changed(std::string_view name) {
  host_.PropertyChanged(name);
  DrawFrame();
}

void ShadowFrame::DrawFrame() {
  // Asked anew at each paint, so Refresh() is enough after a change of device pixel ratio.
  const surface::Resolution resolution = host_.DrawingResolution();
  const int w = resolution.DevicePixels(host_.ClientWidth());
  const int h = resolution.DevicePixels(host_.ClientHeight());
  // An image of the right size is reused; the painter clears it before drawing, so nothing of the
  // last picture remains.
  if (image_.Width() != w || image_.Height() != h) {
    image_.Resize(w, h);
  }
  // The frame works out its size in pixels from its size in twips, with its own rounding; the
  // twips are those of the picture's pixels, so that the picture fills the image at any scale.
  const FrameGeometry g{static_cast<double>(surface::PixelsToTwips(w)),
                        static_cast<double>(surface::PixelsToTwips(h)), surface::kTwipsPerPixel,
                        host_.AmbientBackColour()};
  // At 15 twips a pixel a side of 2184 pixels is 32760 twips and fits 16 bits, while 2185 does
  // not. The painter then leaves just the background, and that is what the host is given to show.
  controls::DrawFrame(image_, p_, g, resolution.scale);
  host_.ShowImage(image_);
}

}  // namespace orindel::controls
