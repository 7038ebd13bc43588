/*
 * Wires a host's finished controls to the window's behaviour. Bind wraps three buttons as
 * commands, builds the behaviour over them and the labels, then routes clicks and count changes to
 * its handlers; Unbind takes this down again, and SaveOnce passes on one close request at most.
 */
#include "ui/window_host.h"

#include <utility>

#include "controls/xp_button/xp_button.h"
#include "ui/main_window.h"
#include "ui/window_bindings.h"

namespace orindel::ui {

// A button as a command: enabled and disabled through the button's own Enabled, which draws its
// disabled state.
class MainWindowHost::ButtonCommand : public toolkit::Command {
 public:
  // button_ is looked up by name_, so name_ must stay declared before it. The host must have made
  // the button by then.
  ButtonCommand(MainWindowHost& host, std::string name)
      : host_(host), name_(std::move(name)), button_(host.ButtonNamed(name_)) {}
  bool Enabled() const override { return button_.Enabled(); }
  void SetEnabled(bool enabled) override { button_.SetEnabled(enabled); }
  void SetFocus() override {
    if (Enabled()) {
      host_.FocusButton(name_);
    }
  }

 private:
  MainWindowHost& host_;
  std::string name_;
  controls::XpButton& button_;
};

MainWindowHost::MainWindowHost() = default;
MainWindowHost::~MainWindowHost() = default;

void MainWindowHost::Bind(toolkit::ScrollBar& count_bar, std::function<void()>& count_changed,
                          toolkit::ListView& preview, toolkit::Form& form,
                          toolkit::FileDialogs& dialogs, toolkit::Application& app) {
  const auto command = [this](CommandHandler handler) -> toolkit::Command& {
    // The vector holds pointers, so a command's reference stays good when a later push_back moves
    // the vector's storage.
    commands_.push_back(
        std::make_unique<ButtonCommand>(*this, std::string(CommandControl(handler))));
    return *commands_.back();
  };
  const auto label = [this](WindowLabel which) -> toolkit::Label& {
    return LabelNamed(std::string(LabelControl(which)));
  };
  toolkit::Command& split = command(&MainWindow::OnSplitClicked);
  toolkit::Command& choose_file = command(&MainWindow::OnChooseFileClicked);
  toolkit::Command& choose_folder = command(&MainWindow::OnChooseFolderClicked);
  behaviour_ = std::make_unique<MainWindow>(
      MainWindowParts{{label(WindowLabel::kSource), label(WindowLabel::kSaveFolder), count_bar,
                       label(WindowLabel::kCount), label(WindowLabel::kProgress),
                       label(WindowLabel::kBusy), preview, split, app},
                      choose_file,
                      choose_folder,
                      form,
                      dialogs});
  // The events the bindings name, and no others.
  for (const CommandBinding& binding : CommandBindings()) {
    // The callback reads behaviour_ at each click, so it holds only between Bind and Unbind.
    OnClick(std::string(binding.control),
            [this, handler = binding.on_click] { (behaviour_.get()->*handler)(); });
  }
  count_changed = [this] { behaviour_->OnCountChanged(); };
}

void MainWindowHost::Unbind() {
  // The behaviour goes first, since it was built over references to the commands.
  behaviour_.reset();
  commands_.clear();
}

void MainWindowHost::SaveOnce() {
  if (!saved_ && behaviour_ != nullptr) {
    // Set before the call, so that a second request arriving while the first is still being
    // handled does nothing.
    saved_ = true;
    behaviour_->OnCloseRequested();
  }
}

}  // namespace orindel::ui
