// The main of the Qt test executables: a QApplication on the offscreen platform, made before any
// test and before the test list is read, so that tests may create widgets and draw text.
#include <QApplication>

#include "test_support/skip_policy.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  return orindel::testing::RunTests(argc, argv);
}
