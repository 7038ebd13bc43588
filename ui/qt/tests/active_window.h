#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "ui/main_window.h"
#include "ui/qt/main_window_widget.h"

namespace orindel::ui::testing {

// Starts the window, shows it and makes it the active one, as a user's start of Orindel leaves
// it: what the tests of focus, keys and the screen's pixels begin with.
inline ::testing::AssertionResult StartedAndActive(MainWindowWidget& window) {
  if (!window.behaviour().OnLoad()) {
    return ::testing::AssertionFailure() << "the window's start-up failed";
  }
  window.show();
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) {
    return ::testing::AssertionFailure() << "the window did not become the active one";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orindel::ui::testing
