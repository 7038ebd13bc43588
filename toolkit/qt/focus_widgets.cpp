#include "toolkit/qt/focus_widgets.h"

#include <QKeyEvent>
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

void FocusScrollBar::keyPressEvent(QKeyEvent* event) {
  // Qt's vertical bar moves its thumb down for Left and up for Right, which would turn the count
  // the other way from the system's bar.
  const bool sideways = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
  if (orientation() == Qt::Vertical && sideways) {
    QKeyEvent as_arrow(event->type(), event->key() == Qt::Key_Left ? Qt::Key_Up : Qt::Key_Down,
                       event->modifiers(), event->text(), event->isAutoRepeat());
    QScrollBar::keyPressEvent(&as_arrow);
    event->setAccepted(as_arrow.isAccepted());
    return;
  }
  QScrollBar::keyPressEvent(event);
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

// Scrolling moves the pixels already shown, the inverted rectangle among them, and paints only
// the rows that come into view: the moved rectangle would stay across the rows and the new strip
// would lack its part. While it is shown the whole viewport is painted again.
void FocusTreeWidget::scrollContentsBy(int dx, int dy) {
  QTreeWidget::scrollContentsBy(dx, dy);
  if (hasFocus()) {
    viewport()->update();
  }
}

}  // namespace orindel::qt
