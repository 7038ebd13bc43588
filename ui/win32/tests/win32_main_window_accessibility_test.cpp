// The Win32 window as a screen reader reads it under Wine: the objects the system hands out for
// its controls, asked as a screen reader asks them.
#include <gtest/gtest.h>
#include <windows.h>
//
#include <oleacc.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/path_text.h"
#include "test_support/test_support.h"
#include "toolkit/headless/headless.h"
#include "toolkit/win32/com_scope.h"
#include "toolkit/win32/message_pump.h"
#include "toolkit/win32/tests/screen_reader_client.h"
#include "toolkit/win32/tests/test_desktop.h"
#include "toolkit/win32/wide_text.h"
#include "ui/main_window.h"
#include "ui/tests/commands_at_start.h"
#include "ui/tests/recording_application.h"
#include "ui/win32/win32_main_window.h"
#include "words/window_words.h"

namespace orindel::ui {
namespace {

namespace fs = std::filesystem;
using orindel::testing::ListFolder;
using orindel::testing::PatternBytes;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;
using win32::testing::Object;
using win32::testing::ObjectOf;
using win32::testing::RoleOf;
using win32::testing::Self;
using win32::testing::StateOf;
using win32::testing::TextOf;
using words::BusyText;
using words::kSavingText;

using TestApplication = testing::RecordingApplication<win32::Win32Application>;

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
  Object Read(const std::string& control) const { return ObjectOf(window_->Control(control)); }

  // The default action a screen reader asks for, and the messages that carry it out.
  void Press(const std::string& command) {
    Object object = Read(command);
    ASSERT_NE(object, nullptr) << command;
    object->accDoDefaultAction(Self());
    win32::RunPendingMessages();
  }

  std::string CountLabel() const { return WindowText(window_->Control("lbl_Bunsu")); }

  const win32::ComScope com_;
  TempDir program_;
  TempDir data_;
  TestApplication app_{program_.path().string(), "orindel-accessibility-test"};
  headless::FileDialogs dialogs_;
  std::unique_ptr<Win32MainWindow> window_;
};

TEST_F(Win32MainWindowAccessibilityTest, TheCommandsArePushButtonsNamedByTheirCaptions) {
  for (const auto& row : testing::kCommandsAtStart) {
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

VARIANT Child(LONG id) {
  VARIANT child;
  ::VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

// The list's rows as a screen reader walks them: as many children as rows, each a list item named
// by the piece's name and size.
TEST_F(Win32MainWindowAccessibilityTest, TheListsRowsAreNamedItems) {
  WriteFile(data_ / "report.pdf", PatternBytes(100000));
  dialogs_.file_answers = {Utf8FromPath(data_ / "report.pdf")};
  HWND count_bar = window_->Control("V_Bunsu");
  ::SendMessageW(::GetParent(count_bar), WM_VSCROLL, SB_LINEUP,
                 reinterpret_cast<LPARAM>(count_bar));  // 3 pieces
  Press("ccXPButton1");
  Object list = Read("ListV");
  ASSERT_NE(list, nullptr);
  LONG count = 0;
  ASSERT_EQ(list->get_accChildCount(&count), S_OK);
  ASSERT_EQ(count, 3);
  for (LONG row = 1; row <= count; ++row) {
    SCOPED_TRACE(row);
    BSTR name = nullptr;
    ASSERT_EQ(list->get_accName(Child(row), &name), S_OK);
    EXPECT_EQ(win32::Utf8FromWide(std::wstring(name, ::SysStringLen(name))),
              "report.pdf[0" + std::to_string(row) + "].bun, ｻｲｽﾞ(KB): 33");
    ::SysFreeString(name);
    VARIANT role;
    ::VariantInit(&role);
    ASSERT_EQ(list->get_accRole(Child(row), &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_LISTITEM);
    IDispatch* object = nullptr;
    EXPECT_EQ(list->get_accChild(Child(row), &object), S_FALSE) << "answered by the list";
  }
  BSTR beyond = nullptr;
  EXPECT_EQ(list->get_accName(Child(4), &beyond), E_INVALIDARG);
}

// The progress bar of a run, as a screen reader finds it among the window's controls: by its
// role, while it shows.
HWND ShownProgressBar(HWND window) {
  struct Search {
    HWND found = nullptr;
  } search;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        Object object = ObjectOf(child);
        if (object != nullptr && RoleOf(object.get()) == ROLE_SYSTEM_PROGRESSBAR &&
            (StateOf(object.get()) & STATE_SYSTEM_INVISIBLE) == 0) {
          reinterpret_cast<Search*>(data)->found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> value_changes;  // the windows whose value a hook was told changed

void CALLBACK ValueChanged(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                           DWORD) {
  if (object == OBJID_CLIENT && child == CHILDID_SELF) {
    value_changes.push_back(window);
  }
}

// What a screen reader reads of a split while it runs: the window's client area busy, and a
// progress bar named 「進行状況」 whose value is the percentage the busy label shows, each change
// told; after the run, neither.
TEST_F(Win32MainWindowAccessibilityTest, ASplitReadsAsAProgressBarInABusyWindow) {
  Object client = ObjectOf(window_->window());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(StateOf(client.get()) & STATE_SYSTEM_BUSY, 0);
  EXPECT_EQ(ShownProgressBar(window_->window()), nullptr) << "before a run";

  WriteFile(data_ / "report.pdf", PatternBytes(100000));
  fs::create_directory(data_ / "out");
  dialogs_.file_answers = {Utf8FromPath(data_ / "report.pdf")};
  dialogs_.folder_answers = {Utf8FromPath(data_ / "out")};
  HWND count_bar = window_->Control("V_Bunsu");
  for (int up = 0; up < 2; ++up) {
    ::SendMessageW(::GetParent(count_bar), WM_VSCROLL, SB_LINEUP,
                   reinterpret_cast<LPARAM>(count_bar));  // 4 pieces
  }
  Press("ccXPButton1");
  Press("ccXPButton2");

  struct Seen {
    std::string value;
    std::string name;
    bool busy;
    std::string busy_label;
  };
  std::vector<Seen> seen;
  HWND bar = nullptr;
  app_.during_events = [&] {
    bar = ShownProgressBar(window_->window());
    ASSERT_NE(bar, nullptr);
    Object object = ObjectOf(bar);
    seen.push_back({TextOf(&IAccessible::get_accValue, object.get()),
                    TextOf(&IAccessible::get_accName, object.get()),
                    (StateOf(client.get()) & STATE_SYSTEM_BUSY) != 0,
                    WindowText(window_->Control("lbl_Cnt2"))});
  };
  value_changes.clear();
  const HWINEVENTHOOK hook =
      ::SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &ValueChanged,
                        ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  Press("Cmd_Bunkatu");
  ::UnhookWinEvent(hook);
  app_.during_events = nullptr;

  ASSERT_EQ(app_.messages, std::vector<std::string>{"正常終了しました。分割数 = 4 "});
  ASSERT_FALSE(seen.empty());
  std::vector<std::string> values;
  for (const Seen& s : seen) {
    EXPECT_EQ(s.name, "進行状況");
    EXPECT_TRUE(s.busy);
    // At 100 % the label may say instead that the pieces are going to the disk.
    if (s.value != "100" || s.busy_label != kSavingText) {
      EXPECT_EQ(s.busy_label, BusyText(std::stoi(s.value)));
    }
    if (values.empty() || values.back() != s.value) {
      values.push_back(s.value);
    }
  }
  // Each piece's start lets events run; runs between them come when due and may add values.
  for (const std::string start : {"0", "25", "50", "75"}) {
    EXPECT_NE(std::find(values.begin(), values.end(), start), values.end()) << start;
  }
  EXPECT_GE(std::count(value_changes.begin(), value_changes.end(), bar), 3);
  EXPECT_EQ(StateOf(client.get()) & STATE_SYSTEM_BUSY, 0) << "after the run";
  EXPECT_EQ(ShownProgressBar(window_->window()), nullptr) << "after the run";
}

}  // namespace
}  // namespace orindel::ui
