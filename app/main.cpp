// orindel: the window.
#include <QApplication>
#include <csignal>

#include "toolkit/qt/paint_times.h"
#include "toolkit/qt/qt_window_toolkit.h"
#include "toolkit/qt/stop_signals.h"
#include "toolkit/qt/surface_qt.h"
#include "ui/qt/main_window_widget.h"

int main(int argc, char** argv) {
  // A piece larger than the process may write then fails with EFBIG, which the split reports and
  // cleans up after, instead of ending the process half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);
  orindel::qt::ReportFirstPaints();
  orindel::qt::InstallFontSubstitutions();
  orindel::qt::InstallJapaneseQtTexts();
  orindel::qt::QtApplication app("orindel");
  orindel::ui::MainWindowWidget window(app);
  if (!window.behaviour().OnLoad()) {
    return 0;  // another instance runs
  }
  orindel::qt::CallOnStopSignals([&window] { window.close(); });
  window.show();
  return application.exec();
}
