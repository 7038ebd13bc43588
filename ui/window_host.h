#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls.h"

namespace orindel::controls {
class XpButton;
}  // namespace orindel::controls

namespace orindel::ui {

class MainWindow;

// What every host of the main window does alike once it has made the controls: the buttons as the
// commands the handlers reach, the behaviour over the controls the bindings name, the events bound
// to its handlers, and one save however the window goes. A host finds its controls by their names
// in the layout, and gives a button the focus and its clicks in its own way.
class MainWindowHost {
 public:
  MainWindow& behaviour() { return *behaviour_; }

 protected:
  MainWindowHost();
  ~MainWindowHost();

  virtual toolkit::Label& LabelNamed(const std::string& name) = 0;
  virtual controls::XpButton& ButtonNamed(const std::string& name) = 0;
  // Gives the keyboard focus to the button `name`, which is enabled.
  virtual void FocusButton(const std::string& name) = 0;
  // Has each click on the button `name` run `click`.
  virtual void OnClick(const std::string& name, std::function<void()> click) = 0;

  // Makes the behaviour over the controls made, and binds the clicks and `count_changed`, the
  // count bar's event, to its handlers.
  void Bind(toolkit::ScrollBar& count_bar, std::function<void()>& count_changed,
            toolkit::ListView& preview, toolkit::Form& form, toolkit::FileDialogs& dialogs,
            toolkit::Application& app);
  // The behaviour and the commands go, first of all in a host's destructor: a split under way
  // still reaches the controls until it has stopped.
  void Unbind();
  // Whatever unloads the window (the quit command, the close box, the end of the session) saves
  // the settings, once.
  void SaveOnce();

  std::unique_ptr<MainWindow> behaviour_;

 private:
  class ButtonCommand;

  std::vector<std::unique_ptr<ButtonCommand>> commands_;
  bool saved_ = false;
};

}  // namespace orindel::ui
