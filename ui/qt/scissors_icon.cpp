#include "ui/qt/scissors_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace orindel::ui {

QImage ScissorsIcon(int size) {
  QImage image(size, size, QImage::Format_RGB888);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The coordinates below are those of the 32-pixel grid; the pens scale with them.
  painter.scale(size / 32.0, size / 32.0);

  // Blades: two long wedges crossing at the pivot, tips spread apart at the top.
  const QColor blade(150, 150, 150);
  const QColor edge(90, 90, 90);
  painter.setPen(QPen(edge, 0.8));
  painter.setBrush(blade);
  QPainterPath left;
  left.moveTo(6.0, 2.0);
  left.lineTo(9.0, 2.5);
  left.lineTo(19.0, 19.5);
  left.lineTo(16.5, 21.0);
  left.closeSubpath();
  QPainterPath right;
  right.moveTo(26.0, 2.0);
  right.lineTo(23.0, 2.5);
  right.lineTo(13.0, 19.5);
  right.lineTo(15.5, 21.0);
  right.closeSubpath();
  painter.drawPath(left);
  painter.drawPath(right);

  // Pivot screw.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 60, 60));
  painter.drawEllipse(QPointF(16.0, 17.0), 1.4, 1.4);

  // Finger rings: black loops below the pivot, one to each side.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 2.4));
  painter.drawLine(QPointF(17.0, 20.0), QPointF(20.5, 23.0));
  painter.drawLine(QPointF(15.0, 20.0), QPointF(11.5, 23.0));
  painter.drawEllipse(QPointF(8.5, 26.0), 4.3, 3.6);
  painter.drawEllipse(QPointF(23.5, 26.0), 4.3, 3.6);
  painter.end();
  return image;
}

}  // namespace orindel::ui
