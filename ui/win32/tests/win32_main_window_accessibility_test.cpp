// The Win32 window as a screen reader reads it under Wine: the objects the system hands out for
// its controls, asked as a screen reader asks them.
#include <gtest/gtest.h>
#include <windows.h>
//
#include <oleacc.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "headless/headless.h"
#include "message_pump.h"
#include "path_text.h"
#include "test_desktop.h"
#include "test_support.h"
#include "wide_text.h"
#include "win32_main_window.h"

namespace orindel::ui {
namespace {

namespace fs = std::filesystem;
using orindel::testing::ListFolder;
using orindel::testing::PatternBytes;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

// The Win32 services with the program's folder in the test's own folder, and the message boxes
// answered at once.
class TestApplication : public win32::Win32Application {
 public:
  explicit TestApplication(std::string folder)
      : Win32Application("orindel-accessibility-test"), folder_(std::move(folder)) {}
  std::string ProgramFolder() const override { return folder_; }
  bool PreviousInstanceRunning() override { return false; }
  void ShowMessage(std::string_view text, toolkit::MessageStyle, std::string_view) override {
    messages.emplace_back(text);
  }
  void EndProcess() override {}

  std::vector<std::string> messages;

 private:
  std::string folder_;
};

// COM for the test's thread, which screen readers' objects go through.
class ComThread {
 public:
  ComThread() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComThread(const ComThread&) = delete;
  ComThread& operator=(const ComThread&) = delete;
  ~ComThread() {
    if (ok_) {
      ::CoUninitialize();
    }
  }

 private:
  bool ok_;
};

struct Released {
  void operator()(IAccessible* object) const { object->Release(); }
};
using Object = std::unique_ptr<IAccessible, Released>;

VARIANT Self() {
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

std::string TextOf(HRESULT (IAccessible::*get)(VARIANT, BSTR*), IAccessible* object) {
  BSTR text = nullptr;
  if (FAILED((object->*get)(Self(), &text)) || text == nullptr) {
    return {};
  }
  std::string utf8 = win32::Utf8FromWide(std::wstring_view(text, ::SysStringLen(text)));
  ::SysFreeString(text);
  return utf8;
}

std::string WindowText(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return win32::Utf8FromWide(text);
}

class Win32MainWindowAccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ORINDEL_REQUIRE_DESKTOP();
    window_ = std::make_unique<Win32MainWindow>(app_, &dialogs_);
    ASSERT_TRUE(window_->behaviour().OnLoad());
    window_->Show(SW_SHOWNOACTIVATE);
    win32::RunPendingMessages();
  }

  // What a screen reader gets for the client area of a control.
  Object Read(const std::string& control) const {
    void* object = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(window_->Control(control),
                                            static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                            &object))) {
      return nullptr;
    }
    return Object(static_cast<IAccessible*>(object));
  }

  static LONG RoleOf(IAccessible* object) {
    VARIANT role;
    ::VariantInit(&role);
    return SUCCEEDED(object->get_accRole(Self(), &role)) && role.vt == VT_I4 ? role.lVal : -1;
  }

  static LONG StateOf(IAccessible* object) {
    VARIANT state;
    ::VariantInit(&state);
    return SUCCEEDED(object->get_accState(Self(), &state)) && state.vt == VT_I4 ? state.lVal : -1;
  }

  // The default action a screen reader asks for, and the messages that carry it out.
  void Press(const std::string& command) {
    Object object = Read(command);
    ASSERT_NE(object, nullptr) << command;
    object->accDoDefaultAction(Self());
    win32::RunPendingMessages();
  }

  std::string CountLabel() const { return WindowText(window_->Control("lbl_Bunsu")); }

  const ComThread com_;
  TempDir program_;
  TempDir data_;
  TestApplication app_{program_.path().string()};
  headless::FileDialogs dialogs_;
  std::unique_ptr<Win32MainWindow> window_;
};

TEST_F(Win32MainWindowAccessibilityTest, TheCommandsArePushButtonsNamedByTheirCaptions) {
  const struct {
    const char* control;
    const char* name;
    bool available;  // after start-up only a chosen file can be split
  } rows[] = {
      {"ccXPButton1", "分割するﾌｧｲﾙ...", true},
      {"ccXPButton2", "保存ﾌｫﾙﾀﾞ...", true},
      {"Cmd_Bunkatu", "分割実行", false},
      {"Cmd_End", "終了", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.control);
    Object command = Read(row.control);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(RoleOf(command.get()), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(TextOf(&IAccessible::get_accName, command.get()), row.name);
    const LONG state = StateOf(command.get());
    EXPECT_EQ((state & STATE_SYSTEM_UNAVAILABLE) == 0, row.available);
    EXPECT_EQ(state & STATE_SYSTEM_PRESSED, 0);
    EXPECT_EQ(state & STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_FOCUSABLE);
  }
}

// The bar is named as the caption beside it and reads as the count the label shows, which the
// system's bar holds mirrored; the list is named by what it lists.
TEST_F(Win32MainWindowAccessibilityTest, TheCountBarAndTheListAreNamed) {
  Object bar = Read("V_Bunsu");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(RoleOf(bar.get()), ROLE_SYSTEM_SCROLLBAR);
  EXPECT_EQ(TextOf(&IAccessible::get_accName, bar.get()), "分割数");
  EXPECT_EQ(TextOf(&IAccessible::get_accValue, bar.get()), CountLabel());
  HWND count_bar = window_->Control("V_Bunsu");
  for (int up = 0; up < 3; ++up) {
    ::SendMessageW(::GetParent(count_bar), WM_VSCROLL, SB_LINEUP,
                   reinterpret_cast<LPARAM>(count_bar));
  }
  EXPECT_EQ(CountLabel(), "5");
  EXPECT_EQ(TextOf(&IAccessible::get_accValue, bar.get()), "5");

  Object list = Read("ListV");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(RoleOf(list.get()), ROLE_SYSTEM_LIST);
  EXPECT_EQ(TextOf(&IAccessible::get_accName, list.get()), "分割ファイル");
}

// The labels give their captions as set, with every "&" in them, which marks no access key there;
// the frame that holds them is a pane with no name of its own.
TEST_F(Win32MainWindowAccessibilityTest, TheLabelsGiveTheirCaptions) {
  const fs::path folder = data_ / std::string(120, 'x') / "Tom & Jerry";
  fs::create_directories(folder);
  WriteFile(folder / "a&b.bin", "ab");
  dialogs_.file_answers = {Utf8FromPath(folder / "a&b.bin")};
  Press("ccXPButton1");
  const std::vector<std::pair<std::string, std::string>> labels = {
      {"lbl(2)", "分割数"},
      {"lbl_Bunsu", CountLabel()},
      {"lbl_Bun_File", Utf8FromPath(folder / "a&b.bin")},
  };
  for (const auto& [control, text] : labels) {
    Object label = Read(control);
    ASSERT_NE(label, nullptr) << control;
    EXPECT_EQ(RoleOf(label.get()), ROLE_SYSTEM_STATICTEXT) << control;
    EXPECT_EQ(TextOf(&IAccessible::get_accName, label.get()), text) << control;
  }
  Object frame = Read("GFXFrameX");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(RoleOf(frame.get()), ROLE_SYSTEM_PANE);
  EXPECT_EQ(TextOf(&IAccessible::get_accName, frame.get()), "");
}

// The commands pressed by a screen reader do what their clicks do: choose and split; the split
// command does nothing while it is unavailable, before a file is chosen and after the split.
TEST_F(Win32MainWindowAccessibilityTest, PressingTheCommandsSplitsAsClickingThemDoes) {
  Press("Cmd_Bunkatu");
  EXPECT_EQ(app_.messages, std::vector<std::string>{}) << "pressed before a file was chosen";

  WriteFile(data_ / "report.pdf", PatternBytes(100000));
  fs::create_directory(data_ / "out");
  dialogs_.file_answers = {Utf8FromPath(data_ / "report.pdf")};
  dialogs_.folder_answers = {Utf8FromPath(data_ / "out")};
  Press("ccXPButton1");
  Press("ccXPButton2");
  ASSERT_EQ(dialogs_.file_requests().size(), 1u);
  ASSERT_EQ(dialogs_.folder_requests().size(), 1u);
  EXPECT_EQ(StateOf(Read("Cmd_Bunkatu").get()) & STATE_SYSTEM_UNAVAILABLE, 0);

  Press("Cmd_Bunkatu");
  ASSERT_EQ(app_.messages, std::vector<std::string>{"正常終了しました。分割数 = 2 "});
  EXPECT_EQ(
      ListFolder(data_ / "out"),
      (std::vector<std::string>{"report.pdf.bat", "report.pdf[01].bun", "report.pdf[02].bun"}));
  EXPECT_EQ(StateOf(Read("Cmd_Bunkatu").get()) & STATE_SYSTEM_UNAVAILABLE,
            STATE_SYSTEM_UNAVAILABLE);
  Press("Cmd_Bunkatu");
  EXPECT_EQ(app_.messages.size(), 1u) << "pressed after the split";
}

}  // namespace
}  // namespace orindel::ui
