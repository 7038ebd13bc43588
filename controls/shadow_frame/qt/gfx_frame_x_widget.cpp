/*
 * Hosts a GFXFrameX inside a QWidget. Size and palette events go to the frame, which asks back for
 * measurements and background, and the picture it delivers through ShowImage is kept so that
 * paintEvent only has to copy it. Both kinds of event are held back until InitNew or Load has set
 * ready_.
 */
#include "gfx_frame_x_widget.h"

#include <QEvent>
#include <QPainter>

#include "surface_qt.h"

namespace orindel::controls {

GFXFrameXWidget::GFXFrameXWidget(QWidget* parent) : QWidget(parent), frame_(*this) {
  // The picture covers the whole frame.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void GFXFrameXWidget::InitNew() {
  frame_.InitNew();
  ready_ = true;
}

void GFXFrameXWidget::Load(const surface::PropertyStore& store) {
  ready_ = true;
  frame_.Load(store);
}

void GFXFrameXWidget::Save(surface::PropertyStore& store) const {
  frame_.Save(store);
}

void GFXFrameXWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void GFXFrameXWidget::resizeEvent(QResizeEvent*) {
  if (ready_) {
    frame_.Resize();
  }
}

void GFXFrameXWidget::changeEvent(QEvent* event) {
  // The parent's palette reaches the frame as long as the frame sets none of its own.
  if (event->type() == QEvent::PaletteChange && ready_) {
    frame_.AmbientChanged("BackColor");
  }
  QWidget::changeEvent(event);
}

double GFXFrameXWidget::WidthTwips() const {
  return width() * double{qt::kTwipsPerPixel};
}

double GFXFrameXWidget::HeightTwips() const {
  return height() * double{qt::kTwipsPerPixel};
}

double GFXFrameXWidget::TwipsPerPixelX() const {
  return qt::kTwipsPerPixel;
}

Colour GFXFrameXWidget::AmbientBackColor() const {
  // A frame without a parent falls back on its own palette. The container's backgroundRole picks
  // the colour it is really drawn with, which need not be the Window role.
  const QWidget* container = parentWidget() != nullptr ? parentWidget() : this;
  return qt::ToColour(container->palette().color(container->backgroundRole()));
}

void GFXFrameXWidget::ShowImage(const surface::Surface& image) {
  image_ = qt::ToQImage(image);
  // Only schedules a paint, so several pictures in a row can end in one paintEvent.
  update();
}

}  // namespace orindel::controls
