#pragma once

#include <QProgressBar>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

namespace orindel::qt {

// A run's progress as a screen reader reads it in a window. The window reads as a frame named by
// its title, busy while a run shows; the run as a progress bar over `place` in `parent`, whose
// value is the share done in percent, there only during a run. The bar paints nothing and takes
// no input: the window's labels show the same to the eye.
class RunProgress {
 public:
  RunProgress(QWidget* window, QWidget* parent, QRect place, const QString& name);
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // The run at `percent`, or its end.
  void Show(std::optional<int> percent);

 private:
  QWidget* window_;
  QProgressBar* bar_;
};

}  // namespace orindel::qt
