#pragma once

#include <QImage>
#include <QWidget>

#include "gfx_frame_x.h"
#include "property_store.h"

namespace orindel::controls {

// GFXFrameX in a Qt window: a container whose background is the frame's retained picture and
// whose children draw above it. Its ambient background is the parent's background colour; a
// change of that colour repaints the picture. Sizes are in pixels of 15 twips.
class GFXFrameXWidget : public QWidget, private GFXFrameXHost {
  Q_OBJECT

 public:
  explicit GFXFrameXWidget(QWidget* parent = nullptr);

  // A new frame, or one from its stored properties; the picture follows from either.
  void InitNew();
  void Load(const surface::PropertyStore& store);
  void Save(surface::PropertyStore& store) const;

  GFXFrameX& Frame() { return frame_; }
  const GFXFrameX& Frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // GFXFrameXHost
  int ClientWidth() const override { return width(); }
  int ClientHeight() const override { return height(); }
  double WidthTwips() const override;
  double HeightTwips() const override;
  double TwipsPerPixelX() const override;
  Colour AmbientBackColor() const override;
  void PropertyChanged(std::string_view) override {}
  void ShowImage(const surface::Surface& image) override;

  GFXFrameX frame_;
  QImage image_;
  bool ready_ = false;  // the properties are set
};

}  // namespace orindel::controls
