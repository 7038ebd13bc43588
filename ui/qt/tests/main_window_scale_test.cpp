// The Qt window on a screen of more device pixels to the pixel (QT_SCALE_FACTOR, which ctest sets
// to 1.5 and 2 for runs of its own): the client area in device pixels, and nothing clipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <cmath>
#include <string>
#include <vector>

#include "test_support/test_support.h"
#include "toolkit/headless/headless.h"
#include "toolkit/qt/qt_window_toolkit.h"
#include "ui/layout.h"
#include "ui/layout_values.h"
#include "ui/main_window.h"
#include "ui/qt/main_window_widget.h"
#include "ui/tests/recording_application.h"

namespace orindel::ui {
namespace {

using orindel::testing::TempDir;

using TestApplication = testing::RecordingApplication<qt::QtApplication>;

// The scale the run was started with.
double ScaleFactor() {
  bool ok = false;
  const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
  return ok && scale > 0 ? scale : 1.0;
}

int DevicePixels(int pixels, double scale) {
  return static_cast<int>(std::lround(pixels * scale));
}

std::string Text(const QRect& r) {
  return "(" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ", " +
         std::to_string(r.width()) + " x " + std::to_string(r.height()) + ")";
}

TEST(MainWindowAtScale, FillsTheScaledClientAreaWithNothingClipped) {
  const double scale = ScaleFactor();
  TempDir program;
  TestApplication app(program.path().string(), "orindel-scale-test");
  headless::FileDialogs dialogs;
  MainWindowWidget window(app, &dialogs);
  ASSERT_TRUE(window.behaviour().OnLoad());
  window.show();
  QCoreApplication::processEvents();
  ASSERT_DOUBLE_EQ(window.devicePixelRatioF(), scale) << "QT_SCALE_FACTOR did not reach the window";

  // The client area and its picture in device pixels.
  EXPECT_EQ(window.size(), QSize(545, 312));
  const QImage picture = window.grab().toImage();
  EXPECT_EQ(picture.size(), QSize(DevicePixels(545, scale), DevicePixels(312, scale)));
  // The frame's body is painted to its last device pixel: its outline is black on its left edge
  // and its grey inside reaches its right one, short of the shadow band.
  EXPECT_EQ(picture.pixelColor(DevicePixels(12, scale), DevicePixels(150, scale)), QColor(0, 0, 0));
  EXPECT_EQ(picture.pixelColor(DevicePixels(12 + 511, scale), DevicePixels(200, scale)),
            QColor(224, 224, 224));

  // Every control inside its parent, those in the frame inside its body (less its 8-pixel shadow
  // band) and clear of one another; every label's text, the widest its layout gives, in its font.
  QWidget* frame = window.Control("GFXFrameX");
  const QRect body(0, 0, 517, 281);
  std::vector<std::pair<std::string, QRect>> in_frame;
  for (const ControlLayout& c : MainWindowLayout().controls) {
    const std::string name = NameOf(c);
    QWidget* control = window.Control(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()))
        << name << " at " << Text(control->geometry());
    if (control->parentWidget() == frame) {
      EXPECT_TRUE(body.contains(control->geometry()))
          << name << " at " << Text(control->geometry());
      in_frame.emplace_back(name, control->geometry());
    }
    auto* label = qobject_cast<QLabel*>(control);
    if (label == nullptr) {
      continue;
    }
    const QString text = label->text().isEmpty() ? QString::fromStdString(c.text) : label->text();
    if (text.isEmpty()) {
      continue;
    }
    const QFontMetrics metrics(label->font(), label);
    EXPECT_LE(metrics.horizontalAdvance(text), label->contentsRect().width())
        << name << " \"" << text.toStdString() << "\"";
    // Below the baseline may be cut, as the 27-pixel progress count cuts it at 96 dpi already.
    EXPECT_LE(metrics.ascent(), label->contentsRect().height())
        << name << " \"" << text.toStdString() << "\"";
  }
  for (std::size_t i = 0; i < in_frame.size(); ++i) {
    for (std::size_t j = i + 1; j < in_frame.size(); ++j) {
      EXPECT_FALSE(in_frame[i].second.intersects(in_frame[j].second))
          << in_frame[i].first << " and " << in_frame[j].first;
    }
  }

  // The list's columns keep their widths in pixels, and so take as many more device pixels.
  auto* list = static_cast<QTreeWidget*>(window.Control("ListV"));
  EXPECT_EQ(list->header()->sectionSize(0), 267);
  EXPECT_EQ(list->header()->sectionSize(1), 83);
}

}  // namespace
}  // namespace orindel::ui
