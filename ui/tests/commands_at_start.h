#pragma once

namespace orindel::ui::testing {

// The window's four commands as a screen reader finds them once the window has started, on
// either toolkit: named by their captions, and available all but the split, which waits for a
// chosen file.
struct CommandAtStart {
  const char* control;
  const char* name;
  bool available;
};

inline constexpr CommandAtStart kCommandsAtStart[] = {
    {"ccXPButton1", "分割するﾌｧｲﾙ...", true},
    {"ccXPButton2", "保存ﾌｫﾙﾀﾞ...", true},
    {"Cmd_Bunkatu", "分割実行", false},
    {"Cmd_End", "終了", true},
};

}  // namespace orindel::ui::testing
