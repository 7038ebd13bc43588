#pragma once

#include <QImage>
#include <QWidget>

#include "controls/shadow_frame/shadow_frame.h"
#include "toolkit/qt/surface_qt.h"
#include "toolkit/surface/property_store.h"

namespace orindel::controls {

// ShadowFrame in a Qt window: a container whose background is the frame's retained picture and
// whose children draw above it. Its ambient background is the parent's background colour; a
// change of that colour repaints the picture. Sizes are in pixels; the picture is in device
// pixels, painted again when the device pixel ratio changes.
class ShadowFrameWidget : public QWidget, private ShadowFrameHost {
  Q_OBJECT

 public:
  explicit ShadowFrameWidget(QWidget* parent = nullptr);

  // A new frame, or one from its stored properties; the picture follows from either.
  void InitNew();
  void Load(const surface::PropertyStore& store);
  void Save(surface::PropertyStore& store) const;

  ShadowFrame& Frame() { return frame_; }
  const ShadowFrame& Frame() const { return frame_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // ShadowFrameHost
  int ClientWidth() const override { return width(); }
  int ClientHeight() const override { return height(); }
  surface::Resolution DrawingResolution() const override { return qt::ResolutionOf(*this); }
  Colour AmbientBackColour() const override;
  void PropertyChanged(std::string_view) override {}
  void ShowImage(const surface::Surface& image) override;

  ShadowFrame frame_;
  QImage image_;
  bool ready_ = false;  // the properties are set
};

}  // namespace orindel::controls
