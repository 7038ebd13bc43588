#include "shadow_frame.h"

#include <algorithm>

#include "twips.h"

namespace orindel::controls {

namespace {

std::int16_t Clamp16(int value, int low, int high) {
  return static_cast<std::int16_t>(std::clamp(value, low, high));
}

}  // namespace

ShadowFrame::ShadowFrame(ShadowFrameHost& host) : host_(host) {}

void ShadowFrame::InitNew() {
  p_ = FrameProperties{};
  p_.FillColour = host_.AmbientBackColour();
  p_.BackColour = host_.AmbientBackColour();
}

void ShadowFrame::Load(const surface::PropertyStore& store) {
  using surface::ReadBool;
  using surface::ReadInt;
  const FrameProperties defaults;
  const auto ambient = static_cast<std::int32_t>(host_.AmbientBackColour());
  const auto read16 = [&store](std::string_view key, std::int16_t default_value) {
    return ReadInt(store, key, default_value);
  };
  p_.FrameStyle = ReadInt(store, "FrameStyle", defaults.FrameStyle);
  p_.ShadowOpacity = Clamp16(read16("ShadowOpacity", defaults.ShadowOpacity), 0, 100);
  p_.ShowShadow = ReadBool(store, "ShowShadow", defaults.ShowShadow);
  p_.ShadowDepth = Clamp16(read16("ShadowDepth", defaults.ShadowDepth), 2, INT16_MAX);
  p_.FillColour = static_cast<Colour>(ReadInt(store, "FillColour", ambient));
  p_.BackColour = static_cast<Colour>(ReadInt(store, "BackColour", ambient));
  p_.BackColourIs = ReadInt(store, "BackColourIs", defaults.BackColourIs);
  p_.BorderColour = static_cast<Colour>(
      ReadInt(store, "BorderColour", static_cast<std::int32_t>(defaults.BorderColour)));
  p_.CornerDepth = Clamp16(read16("CornerDepth", defaults.CornerDepth), INT16_MIN, INT16_MAX);
  DrawFrame();
}

void ShadowFrame::Save(surface::PropertyStore& store) const {
  const FrameProperties defaults;
  const auto ambient = static_cast<std::int32_t>(host_.AmbientBackColour());
  const auto i32 = [](auto v) { return static_cast<std::int32_t>(v); };
  store.WriteProperty("FrameStyle", p_.FrameStyle, defaults.FrameStyle);
  store.WriteProperty("ShadowOpacity", i32(p_.ShadowOpacity), i32(defaults.ShadowOpacity));
  store.WriteProperty("ShowShadow", p_.ShowShadow, defaults.ShowShadow);
  store.WriteProperty("ShadowDepth", i32(p_.ShadowDepth), i32(defaults.ShadowDepth));
  store.WriteProperty("FillColour", i32(p_.FillColour), ambient);
  store.WriteProperty("BackColour", i32(p_.BackColour), ambient);
  store.WriteProperty("BackColourIs", p_.BackColourIs, defaults.BackColourIs);
  store.WriteProperty("BorderColour", i32(p_.BorderColour), i32(defaults.BorderColour));
  store.WriteProperty("CornerDepth", i32(p_.CornerDepth), i32(defaults.CornerDepth));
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
  p_.FrameStyle = value;
  Changed("FrameStyle");
}

void ShadowFrame::SetShadowOpacity(int value) {
  p_.ShadowOpacity = Clamp16(value, 0, 100);
  Changed("ShadowOpacity");
}

void ShadowFrame::SetShowShadow(bool value) {
  p_.ShowShadow = value;
  Changed("ShowShadow");
}

void ShadowFrame::SetShadowDepth(int value) {
  p_.ShadowDepth = Clamp16(value, 2, kMaxShadowDepth);
  Changed("ShadowDepth");
}

void ShadowFrame::SetFillColour(Colour value) {
  p_.FillColour = value;
  Changed("FillColour");
}

void ShadowFrame::SetBackColour(Colour value) {
  p_.BackColour = value;
  Changed("BackColour");
}

void ShadowFrame::SetBackColourIs(std::int32_t value) {
  p_.BackColourIs = value;
  Changed("BackColourIs");
}

void ShadowFrame::SetBorderColour(Colour value) {
  p_.BorderColour = value;
  Changed("BorderColour");
}

void ShadowFrame::SetCornerDepth(int value) {
  p_.CornerDepth = Clamp16(value, 0, 50);
  Changed("CornerDepth");
}

void ShadowFrame::Changed(std::string_view name) {
  host_.PropertyChanged(name);
  DrawFrame();
}

void ShadowFrame::DrawFrame() {
  const int w = host_.ClientWidth();
  const int h = host_.ClientHeight();
  if (image_.Width() != w || image_.Height() != h) {
    image_.Resize(w, h);
  }
  // The frame works out its size in pixels from its size in twips, with its own rounding.
  const FrameGeometry g{static_cast<double>(surface::PixelsToTwips(w)),
                        static_cast<double>(surface::PixelsToTwips(h)), surface::kTwipsPerPixel,
                        host_.AmbientBackColour()};
  controls::DrawFrame(image_, p_, g);
  host_.ShowImage(image_);
}

}  // namespace orindel::controls
