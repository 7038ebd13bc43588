#include "toolkit/qt/run_progress.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace orindel::qt {

namespace {

// The marks the window carries for the factory: that it is one, and whether a run shows.
constexpr char kFrame[] = "orindel_frame";
constexpr char kBusy[] = "orindel_busy";

// A top-level widget reads as a client area (a "filler" on AT-SPI) unless told: this one is the
// program's window, and says so while a run keeps it busy.
class FrameAccessible : public QAccessibleWidget {
 public:
  explicit FrameAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.busy = widget()->property(kBusy).toBool() ? 1 : 0;
    return state;
  }
};

QAccessibleInterface* FrameFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget != nullptr && widget->isWindow() && widget->property(kFrame).toBool()) {
    return new FrameAccessible(widget);
  }
  return nullptr;
}

// Qt's own bar, for its role and value, with nothing of it drawn.
class SilentProgressBar : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

 protected:
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace

RunProgress::RunProgress(QWidget* window, QWidget* parent, QRect place, const QString& name)
    : window_(window), bar_(new SilentProgressBar(parent)) {
  static const bool installed = [] {
    QAccessible::installFactory(&FrameFactory);
    return true;
  }();
  (void)installed;
  window_->setProperty(kFrame, true);
  // Qt keeps the first interface made for a widget: one made before the mark would be a filler.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(window_);
  if (made != nullptr && dynamic_cast<FrameAccessible*>(made) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }

  bar_->setGeometry(place);
  bar_->setRange(0, 100);
  bar_->setAccessibleName(name);
  bar_->setFocusPolicy(Qt::NoFocus);
  bar_->setAttribute(Qt::WA_TransparentForMouseEvents);
  bar_->hide();
}

void RunProgress::Show(std::optional<int> percent) {
  const bool busy = percent.has_value();
  if (window_->property(kBusy).toBool() != busy) {
    window_->setProperty(kBusy, busy);
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(window_, changed);
    QAccessible::updateAccessibility(&event);
  }
  if (!busy) {
    bar_->hide();
    bar_->reset();
    return;
  }
  bar_->raise();
  bar_->show();
  // Qt's bar tells of a change of its value while it shows.
  bar_->setValue(*percent);
}

}  // namespace orindel::qt
