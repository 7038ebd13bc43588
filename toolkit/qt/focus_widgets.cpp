#include "focus_widgets.h"

#include <QPainter>

namespace orindel::qt {

void DrawFocusRectangle(QPainter& painter, const QRect& rect) {
  if (rect.isEmpty()) {
    return;
  }
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QColor(255, 255, 255));
  const auto dotted = [&](int x, int y) {
    if (((x + y) & 1) == 0) {
      painter.drawPoint(x, y);
    }
  };
  // Top and bottom edges, then the sides without the corners they hold
  for (int x = rect.left(); x <= rect.right(); ++x) {
    dotted(x, rect.top());
    dotted(x, rect.bottom());
  }
  for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
    dotted(rect.left(), y);
    dotted(rect.right(), y);
  }
  painter.restore();
}

void FocusScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (hasFocus()) {
    QPainter painter(this);
    DrawFocusRectangle(painter, rect().adjusted(1, 1, -1, -1));
  }
}

void FocusScrollBar::focusInEvent(QFocusEvent* event) {
  QScrollBar::focusInEvent(event);
  update();
}

void FocusScrollBar::focusOutEvent(QFocusEvent* event) {
  QScrollBar::focusOutEvent(event);
  update();
}

void FocusTreeWidget::paintEvent(QPaintEvent* event) {
  QTreeWidget::paintEvent(event);
  if (hasFocus()) {
    QPainter painter(viewport());
    DrawFocusRectangle(painter, viewport()->rect().adjusted(1, 1, -1, -1));
  }
}

// The whole viewport, since the rectangle runs along all of its edge.
void FocusTreeWidget::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  viewport()->update();
}

void FocusTreeWidget::focusOutEvent(QFocusEvent* event) {
  QTreeWidget::focusOutEvent(event);
  viewport()->update();
}

}  // namespace orindel::qt
