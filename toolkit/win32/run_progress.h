#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace orindel::win32 {

// A run's progress as a screen reader reads it in a window: the window's client area busy while a
// run shows, and a progress bar over `place` in `parent`, named `name`, whose value is the share
// done in percent, each change announced, and which is hidden when no run shows. The bar paints
// nothing and takes no input: the window's labels show the same to the eye.
class RunProgress {
 public:
  RunProgress(HWND window, HWND parent, const RECT& place, const std::wstring& name);
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;
  ~RunProgress();

  // The run at `percent`, or its end.
  void Show(std::optional<int> percent);
  HWND bar() const { return bar_; }
  // The bar over `place` again, after the window's DPI changed.
  void Move(const RECT& place);

 private:
  HWND window_;
  HWND bar_ = nullptr;
  std::optional<int> percent_;
};

}  // namespace orindel::win32
