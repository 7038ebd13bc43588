#pragma once

namespace orindel::controls {

// The button's visual state; the numbers index the colour table.
enum class ButtonState : int {
  kDisabled = 0,
  kNormal = 1,
  kFocused = 2,  // has the focus, or the container shows it as the default button
  kHot = 3,      // the pointer is over it
  kPressed = 4,  // a press is in progress with the pointer over it
};

}  // namespace orindel::controls
