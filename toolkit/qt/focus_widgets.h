#pragma once

#include <QRect>
#include <QScrollBar>
#include <QTreeWidget>

class QPainter;

// The count bar and the preview list as Windows draws them with the keyboard focus: a dotted
// rectangle inside their edge, every other pixel inverted, as the buttons draw theirs. Qt's styles
// on a Linux desktop show no focus on either, so a user moving through the window with Tab would
// lose track of where the keys go.
namespace orindel::qt {

// Inverts every other pixel of the rectangle's edge, starting with the corner.
void DrawFocusRectangle(QPainter& painter, const QRect& rect);

class FocusScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Left and Right as the system's vertical bar takes them: as Up and Down.
  void keyPressEvent(QKeyEvent* event) override;
};

class FocusTreeWidget : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;  // paints the viewport
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
};

}  // namespace orindel::qt
