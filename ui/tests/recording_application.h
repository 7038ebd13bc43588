#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/controls.h"

namespace orindel::ui::testing {

// A real toolkit's services (Qt's or Win32's, `Services`) with the program's folder in the test's
// own, no earlier instance, and the message boxes answered at once: their texts are recorded, and
// the end of the process only noted. A test that acts while a box is over the window or while a
// split lets events run says so in `box_over` and `during_events`.
template <typename Services>
class RecordingApplication : public Services {
 public:
  RecordingApplication(std::string folder, const char* name)
      : Services(name), folder_(std::move(folder)) {}
  std::string ProgramFolder() const override { return folder_; }
  bool PreviousInstanceRunning() override { return false; }
  void ShowMessage(std::string_view text, toolkit::MessageStyle, std::string_view) override {
    messages.emplace_back(text);
    if (box_over) {
      box_over();
    }
  }
  void EndProcess() override { ended = true; }
  void RunPendingEvents() override {
    Services::RunPendingEvents();
    if (during_events) {
      during_events();
    }
  }

  std::vector<std::string> messages;
  bool ended = false;
  std::function<void()> during_events;  // what the user does while a split lets events run
  std::function<void()> box_over;       // what a message box does to the window beneath it

 private:
  std::string folder_;
};

}  // namespace orindel::ui::testing
