#pragma once

#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <algorithm>
#include <vector>

namespace orindel::qt::testing {

// The screens the offscreen platform makes from three_screens.json, of device pixel ratios 1, 1.5
// and 2, by their ratio, lowest first.
inline std::vector<QScreen*> Screens() {
  const QList<QScreen*> all = QGuiApplication::screens();
  std::vector<QScreen*> screens(all.begin(), all.end());
  std::sort(screens.begin(), screens.end(), [](const QScreen* a, const QScreen* b) {
    return a->devicePixelRatio() < b->devicePixelRatio();
  });
  return screens;
}

}  // namespace orindel::qt::testing
