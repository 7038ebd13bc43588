// orindel: the window.
#include <QApplication>
#include <cstring>

#include "main_window_widget.h"
#include "qt_window_toolkit.h"
#include "scissors_icon.h"
#include "surface_qt.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // For the installation: the program's icon as a PNG file.
  if (argc == 3 && std::strcmp(argv[1], "--write-icon") == 0) {
    return orindel::ui::ScissorsIcon().save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
  }
  orindel::qt::InstallFontSubstitutions();
  orindel::qt::QtApplication app("orindel");
  orindel::ui::MainWindowWidget window(app);
  if (!window.behaviour().Load()) {
    return 0;  // another instance runs
  }
  window.show();
  return application.exec();
}
