#include "toolkit/qt/paint_times.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace orindel::qt {

namespace {

class FirstPaintReporter : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) {
      return false;
    }
    auto* window = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show) {
      shown_.insert(window);
    } else if (event->type() == QEvent::Paint && shown_.remove(window)) {
      // A window's own paint comes before its children's, and the picture goes out to the
      // display once the whole window is painted: the moment is taken at the next turn of the
      // event loop, after that flush.
      QTimer::singleShot(0, this, [window = QPointer<QWidget>(window)] {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const QByteArray title = window ? window->windowTitle().toUtf8() : QByteArray();
        std::fprintf(stderr, "orindel: painted %lld.%06ld %s\n", static_cast<long long>(now.tv_sec),
                     now.tv_nsec / 1000, title.constData());
      });
    }
    return false;
  }

 private:
  // Shown and not painted since. Only compared, never reached through.
  QSet<const QWidget*> shown_;
};

}  // namespace

void ReportFirstPaints() {
  if (std::getenv("ORINDEL_PAINT_TIMES") == nullptr) {
    return;
  }
  QCoreApplication* application = QCoreApplication::instance();
  application->installEventFilter(new FirstPaintReporter(application));
}

}  // namespace orindel::qt
