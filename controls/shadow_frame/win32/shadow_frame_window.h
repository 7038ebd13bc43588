#pragma once

#include <windows.h>

#include "controls/shadow_frame/shadow_frame.h"
#include "toolkit/surface/property_store.h"
#include "toolkit/win32/surface_win32.h"
#include "toolkit/win32/win32_window_toolkit.h"

namespace orindel::controls {

// ShadowFrame in a Win32 window: a container child window whose background is the frame's
// retained picture and whose children draw above it. It passes its children's notices back to
// them, as every container of the window does, and gives a label that shows its container
// through a brush of the picture, lined up with where the label stands. Sizes are in pixels.
class ShadowFrameWindow : private ShadowFrameHost {
 public:
  // `ambient_back_colour` is the container's background, 0x00BBGGRR or a system colour.
  ShadowFrameWindow(HWND parent, const win32::Bounds& bounds, Colour ambient_back_colour);
  ShadowFrameWindow(const ShadowFrameWindow&) = delete;
  ShadowFrameWindow& operator=(const ShadowFrameWindow&) = delete;
  ~ShadowFrameWindow() override;

  // A new frame, or one from its stored properties; the picture follows from either.
  void InitNew();
  void Load(const surface::PropertyStore& store);
  void Save(surface::PropertyStore& store) const;

  ShadowFrame& Frame() { return frame_; }
  const ShadowFrame& Frame() const { return frame_; }
  HWND window() const { return window_; }

  // A new background of the container; the picture follows it.
  void SetAmbientBackColour(Colour colour);

  // The DPI the frame paints at, that of its window when it was made (96 when the system does
  // not say): its outline and shadow are scaled from their 96-dpi widths, on a picture of the
  // window's client size, which counts device pixels already. Paints the picture again at its
  // present size.
  void SetDpi(int dpi);

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

  // ShadowFrameHost
  int ClientWidth() const override;
  int ClientHeight() const override;
  surface::Resolution DrawingResolution() const override;
  Colour AmbientBackColour() const override;
  void PropertyChanged(std::string_view) override {}
  void ShowImage(const surface::Surface& image) override;

  ShadowFrame frame_;
  HWND window_ = nullptr;
  Colour ambient_back_colour_;
  surface::Surface image_;
  win32::GdiObject<HBRUSH> picture_brush_;  // the picture, for the labels that show it
  bool ready_ = false;                      // the properties are set
  int dpi_ = 96;
};

}  // namespace orindel::controls
