#pragma once

#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/qt/qt_window_toolkit.h"
#include "ui/layout.h"
#include "ui/layout_walk.h"
#include "ui/window_host.h"

namespace orindel::controls {
class XpButtonWidget;
class ShadowFrameWidget;
}  // namespace orindel::controls

namespace orindel::ui {

// The main window on Qt: the one builder that makes the window and its fourteen controls from the
// layout table, binds their events to the window's handlers, and keeps the contracts the
// handlers reach the controls through.
class MainWindowWidget : public QWidget, public MainWindowHost, private ControlFactory<QWidget*> {
 public:
  // `dialogs` answers the two choosers; Qt's own dialogs when null.
  explicit MainWindowWidget(qt::QtApplication& app, toolkit::FileDialogs* dialogs = nullptr);
  ~MainWindowWidget() override;

  // A control by its layout name ("lbl(2)" for member 2 of the array lbl).
  QWidget* Control(const std::string& name) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Build();
  // One maker for each kind of control in the layout.
  QWidget* MakeFrame(const ControlLayout& c, QWidget* parent) override;
  QWidget* MakeButton(const ControlLayout& c, QWidget* parent) override;
  QWidget* MakeLabel(const ControlLayout& c, QWidget* parent) override;
  QWidget* MakeScrollBar(const ControlLayout& c, QWidget* parent) override;
  QWidget* MakeListView(const ControlLayout& c, QWidget* parent) override;
  void SetTabOrder(const std::vector<QWidget*>& order) override;
  toolkit::Label& LabelNamed(const std::string& name) override;
  controls::XpButton& ButtonNamed(const std::string& name) override;
  void FocusButton(const std::string& name) override;
  void OnClick(const std::string& name, std::function<void()> click) override;

  qt::QtApplication& app_;
  std::unique_ptr<qt::QtFileDialogs> own_dialogs_;
  toolkit::FileDialogs* dialogs_;
  std::map<std::string, QWidget*> widgets_;                     // every control, by layout name
  std::map<std::string, controls::XpButtonWidget*> buttons_;    // the buttons among them
  std::map<std::string, std::unique_ptr<qt::QtLabel>> labels_;  // by layout name
  std::unique_ptr<qt::QtScrollBar> count_;
  std::unique_ptr<qt::QtListView> list_;
  std::unique_ptr<qt::QtForm> form_;
  std::unique_ptr<qt::RunProgress> run_progress_;
};

}  // namespace orindel::ui
