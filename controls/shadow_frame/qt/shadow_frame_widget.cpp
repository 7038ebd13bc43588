#include "shadow_frame_widget.h"

#include <QEvent>
#include <QPainter>

#include "shadow_frame_accessible.h"
#include "surface_qt.h"

namespace orindel::controls {

ShadowFrameWidget::ShadowFrameWidget(QWidget* parent) : QWidget(parent), frame_(*this) {
  // The picture covers the whole frame.
  setAttribute(Qt::WA_OpaquePaintEvent);
  InstallShadowFrameAccessible();
}

void ShadowFrameWidget::InitNew() {
  frame_.InitNew();
  ready_ = true;
}

void ShadowFrameWidget::Load(const surface::PropertyStore& store) {
  ready_ = true;
  frame_.Load(store);
}

void ShadowFrameWidget::Save(surface::PropertyStore& store) const {
  frame_.Save(store);
}

void ShadowFrameWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void ShadowFrameWidget::resizeEvent(QResizeEvent*) {
  if (ready_) {
    frame_.Resize();
  }
}

void ShadowFrameWidget::changeEvent(QEvent* event) {
  // The parent's palette reaches the frame as long as the frame sets none of its own.
  if (event->type() == QEvent::PaletteChange && ready_) {
    frame_.AmbientChanged("BackColor");
  }
  QWidget::changeEvent(event);
}

Colour ShadowFrameWidget::AmbientBackColour() const {
  const QWidget* container = parentWidget() != nullptr ? parentWidget() : this;
  return qt::ToColour(container->palette().color(container->backgroundRole()));
}

void ShadowFrameWidget::ShowImage(const surface::Surface& image) {
  image_ = qt::ToQImage(image);
  update();
}

}  // namespace orindel::controls
