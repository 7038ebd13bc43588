#include "controls/shadow_frame/qt/shadow_frame_widget.h"

#include <QEvent>
#include <QPainter>

#include "controls/shadow_frame/qt/shadow_frame_accessible.h"
#include "toolkit/qt/surface_qt.h"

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

bool ShadowFrameWidget::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The picture is painted for the pixels of the screen it is on, not scaled from another's.
  if (ready_ && qt::MayChangeDevicePixelRatio(*event) &&
      image_.devicePixelRatio() != devicePixelRatioF()) {
    frame_.Refresh();
  }
  return handled;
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
  image_ = qt::ToQImage(image, DrawingResolution().scale);
  update();
}

}  // namespace orindel::controls
