// orindel: the window.
#include <QApplication>
#include <csignal>
#include <string>
#include <vector>

#include "toolkit/qt/paint_times.h"
#include "toolkit/qt/qt_window_toolkit.h"
#include "toolkit/qt/stop_signals.h"
#include "toolkit/qt/surface_qt.h"
#include "ui/main_window.h"
#include "ui/qt/main_window_widget.h"

int main(int argc, char** argv) {
  // A piece larger than the process may write then fails with EFBIG, which the split reports and
  // cleans up after, instead of ending the process half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);
  // What is left in argv once Qt has taken its own options out. A file's name on Linux is bytes,
  // which the window's text holds as they are: going through QString (arguments(),
  // QFile::decodeName) would turn the bytes of a name that is not UTF-8 into U+FFFD, and the
  // window would then choose a file that is not there.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
  orindel::qt::ReportFirstPaints();
  orindel::qt::InstallFontSubstitutions();
  orindel::qt::InstallJapaneseQtTexts();
  orindel::qt::QtApplication app("orindel");
  orindel::ui::MainWindowWidget window(app);
  if (!window.behaviour().OnLoad(arguments)) {
    return 0;  // another instance runs
  }
  orindel::qt::CallOnStopSignals([&window] { window.close(); });
  window.show();
  return application.exec();
}
