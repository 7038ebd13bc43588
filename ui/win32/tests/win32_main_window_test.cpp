// The Win32 window in this process, driven through its own messages: what a drop from the shell
// chooses, and what it refuses.
#include "win32_main_window.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "path_text.h"
#include "test_desktop.h"
#include "test_support.h"
#include "wide_text.h"

namespace orindel::ui {
namespace {

namespace fs = std::filesystem;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;
using win32::testing::Pump;

// What the shell hands a window that accepts files: the paths one after another, each ended by
// a NUL, and one more NUL at the end.
HDROP DropOf(const std::vector<fs::path>& paths) {
  std::wstring list;
  for (const fs::path& path : paths) {
    list += path.wstring();
    list.push_back(L'\0');
  }
  list.push_back(L'\0');
  const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

std::string TextOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return win32::Utf8FromWide(text);
}

TEST(Win32MainWindow, ADropChoosesOneFileAndNothingElse) {
  ORINDEL_REQUIRE_DESKTOP();
  TempDir dir;
  WriteFile(dir / "a.bin", std::string(5000, 'a'));
  WriteFile(dir / "b.bin", std::string(5000, 'b'));
  fs::create_directory(dir / "folder");

  struct Row {
    std::vector<std::string> dropped;
    std::string chosen;  // the source label afterwards; empty when the drop chose nothing
    const char* what;
  };
  const Row rows[] = {
      {{"a.bin"}, "a.bin", "one file"},
      {{"folder"}, "", "a folder"},
      {{"a.bin", "b.bin"}, "", "two files"},
  };
  for (const Row& row : rows) {
    win32::Win32Application app("orindel-drop-test");
    Win32MainWindow window(app);
    ASSERT_TRUE(window.behaviour().OnLoad());
    window.Show(SW_SHOWNOACTIVATE);
    std::vector<fs::path> paths;
    for (const std::string& name : row.dropped) {
      paths.push_back(dir / name);
    }
    ::SendMessageW(window.window(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(paths)), 0);
    Pump(50);
    const std::string expected = row.chosen.empty() ? "" : Utf8FromPath(dir / row.chosen);
    EXPECT_EQ(TextOf(window.Control("lbl_Bun_File")), expected) << row.what;
    // Only a chosen file can be split.
    EXPECT_EQ(::IsWindowEnabled(window.Control("Cmd_Bunkatu")) != FALSE, !row.chosen.empty())
        << row.what;
  }
}

}  // namespace
}  // namespace orindel::ui
