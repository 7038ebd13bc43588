// The button as a screen reader reads it under Wine: the object the system hands out for the
// button's window, asked as a screen reader asks it.
#include "controls/xp_button/win32/xp_button_accessible.h"

#include <gtest/gtest.h>
#include <windows.h>
//
#include <oleacc.h>

#include <memory>
#include <string>

#include "controls/xp_button/win32/xp_button_window.h"
#include "toolkit/win32/com_scope.h"
#include "toolkit/win32/message_pump.h"
#include "toolkit/win32/tests/screen_reader_client.h"
#include "toolkit/win32/tests/test_desktop.h"
#include "toolkit/win32/wide_text.h"

namespace orindel::controls {
namespace {

using win32::testing::Object;
using win32::testing::ObjectOf;
using win32::testing::Pump;
using win32::testing::RoleOf;
using win32::testing::Self;
using win32::testing::StateOf;
using win32::testing::TestWindow;
using win32::testing::TextOf;

std::unique_ptr<XpButtonWindow> MakeButton(HWND parent, const std::string& caption) {
  auto button = std::make_unique<XpButtonWindow>(parent, win32::Bounds{12, 12, 113, 25});
  surface::MemoryPropertyStore store;
  store.Set("caption", caption);
  button->Load(store);
  return button;
}

TEST(XpButtonAccessible, IsAPushButtonNamedByItsCaptionAsDrawn) {
  ORINDEL_REQUIRE_DESKTOP();
  const win32::ComScope com;
  TestWindow form(200, 60);
  const struct {
    const char* caption;
    const char* name;
    const char* shortcut;
  } rows[] = {
      {"&Apply", "Apply", "Alt+A"}, {"A&&B", "A&B", ""},
      {"&&&A", "&A", "Alt+A"},      {"End&", "End", ""},
      {"分割実行", "分割実行", ""}, {"保存ﾌｫﾙﾀﾞ...", "保存ﾌｫﾙﾀﾞ...", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.caption);
    auto button = MakeButton(form.window(), row.caption);
    Object object = ObjectOf(button->window());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(RoleOf(object.get()), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(TextOf(&IAccessible::get_accName, object.get()), row.name);
    EXPECT_EQ(TextOf(&IAccessible::get_accKeyboardShortcut, object.get()), row.shortcut);
    EXPECT_EQ(TextOf(&IAccessible::get_accDefaultAction, object.get()), "押す");
  }
}

// Focused while it has the keyboard focus, pressed while it shows the press, unavailable while
// disabled; and an object a screen reader still holds after the button is gone says so.
TEST(XpButtonAccessible, StatesFollowTheFocusThePressAndEnabled) {
  ORINDEL_REQUIRE_DESKTOP();
  const win32::ComScope com;
  TestWindow form(200, 60);
  auto button = MakeButton(form.window(), "終了");
  ::SetForegroundWindow(form.window());
  Pump(100);
  // The form was active before the button came; a press shows on an active form only.
  button->Button().FormActivated(true);
  Object object = ObjectOf(button->window());
  ASSERT_NE(object, nullptr);

  ::SetFocus(form.window());
  EXPECT_EQ(StateOf(object.get()), STATE_SYSTEM_FOCUSABLE);
  ::SetFocus(button->window());
  EXPECT_EQ(StateOf(object.get()), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);

  ::SendMessageW(button->window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 12));
  EXPECT_EQ(StateOf(object.get()) & STATE_SYSTEM_PRESSED, STATE_SYSTEM_PRESSED);
  ::SendMessageW(button->window(), WM_LBUTTONUP, 0, MAKELPARAM(50, 12));
  EXPECT_EQ(StateOf(object.get()) & STATE_SYSTEM_PRESSED, 0);

  button->Button().SetEnabled(false);
  EXPECT_EQ(StateOf(object.get()) & STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_UNAVAILABLE);
  button->Button().SetEnabled(true);
  EXPECT_EQ(StateOf(object.get()) & STATE_SYSTEM_UNAVAILABLE, 0);

  button.reset();
  VARIANT state;
  ::VariantInit(&state);
  EXPECT_EQ(object->get_accState(Self(), &state), RPC_E_DISCONNECTED);
  EXPECT_EQ(object->accDoDefaultAction(Self()), RPC_E_DISCONNECTED);
}

// The default action clicks once, as the access key does, and only a button that takes input:
// not a disabled one, nor one whose window a message box holds disabled.
TEST(XpButtonAccessible, TheDefaultActionClicksAButtonThatTakesInput) {
  ORINDEL_REQUIRE_DESKTOP();
  const win32::ComScope com;
  TestWindow form(200, 60);
  auto button = MakeButton(form.window(), "分割実行");
  int clicks = 0;
  button->on_click = [&] { ++clicks; };
  Object object = ObjectOf(button->window());
  ASSERT_NE(object, nullptr);

  EXPECT_EQ(object->accDoDefaultAction(Self()), S_OK);
  EXPECT_EQ(clicks, 0) << "clicked before the call returned";
  win32::RunPendingMessages();
  EXPECT_EQ(clicks, 1);

  button->Button().SetEnabled(false);
  EXPECT_EQ(object->accDoDefaultAction(Self()), E_FAIL);
  win32::RunPendingMessages();
  EXPECT_EQ(clicks, 1) << "a disabled button";
  button->Button().SetEnabled(true);

  ::EnableWindow(form.window(), FALSE);
  EXPECT_EQ(object->accDoDefaultAction(Self()), E_FAIL);
  win32::RunPendingMessages();
  EXPECT_EQ(clicks, 1) << "a button in a disabled window";
  ::EnableWindow(form.window(), TRUE);
}

}  // namespace
}  // namespace orindel::controls
