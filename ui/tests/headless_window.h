#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/path_text.h"
#include "test_support/test_support.h"
#include "toolkit/headless/headless.h"
#include "ui/main_window.h"
#include "ui/window_controls.h"

namespace orindel::headless {

inline void PrintTo(const Application::Message& m, std::ostream* out) {
  *out << "{\"" << m.text << "\", style " << static_cast<int>(m.style) << ", \"" << m.title
       << "\"}";
}

}  // namespace orindel::headless

namespace orindel::ui::testing {

// The whole main window on the headless toolkit: its controls, its behaviour, and the events
// bound to the handlers as the layout binds them, with the program's folder (and so its settings
// file) in a folder of the test's own unless a test gives one. Start() runs the window's start-up;
// a test of the preview's columns alone adds its own instead.
struct HeadlessWindow {
  using Columns = std::vector<std::string>;  // keys, in order

  explicit HeadlessWindow(const std::filesystem::path& program_folder = {},
                          SplitJobOptions options = {})
      : behaviour({controls, choose_file_command, choose_folder_command, form, dialogs}) {
    behaviour.SetSplitOptions(std::move(options));
    app.program_folder = program_folder.empty() ? Utf8FromPath(own_program_folder.path())
                                                : Utf8FromPath(program_folder);
    count_bar.on_change = [this] {
      ++count_changes;
      behaviour.OnCountChanged();
    };
    form.on_close_requested = [this] { behaviour.OnCloseRequested(); };
    for (headless::Command* command :
         {&split_command, &choose_file_command, &choose_folder_command}) {
      command->focus_owner = &focused;
    }
  }
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;

  void Start() { ASSERT_TRUE(behaviour.OnLoad()); }

  // The file chooser, answered with `path` as the user would answer it.
  void ChooseFile(const std::string& path) {
    dialogs.file_answers = {path};
    behaviour.OnChooseFileClicked();
  }

  // One local file dropped on the window, as a file manager drops it.
  void Drop(const std::string& path) { behaviour.OnDropped({{path, true}}); }

  // Columns of the preview with these keys, the widths and headers of start-up.
  void AddColumns(const Columns& keys) {
    for (const auto& key : keys) {
      const bool size = key == "File_Size";
      preview.AddColumn(key, size ? "ｻｲｽﾞ(KB)" : "分割されるﾌｧｲﾙ名", size ? 83 : 267,
                        size ? toolkit::ColumnAlignment::kRight : toolkit::ColumnAlignment::kLeft);
    }
  }

  orindel::testing::TempDir own_program_folder;
  headless::Label source_label;
  headless::Label save_folder_label;
  headless::ScrollBar count_bar{99, 2, 3};
  headless::Label count_label{"99"};
  headless::Label progress_label{"99/99"};
  headless::Label busy_label{"処理中"};
  headless::ListView preview;
  headless::Command split_command{false};
  headless::Command choose_file_command;
  headless::Command choose_folder_command;
  headless::Application app;
  headless::Form form{{540, 330}};  // 8100 x 4950 twips
  headless::FileDialogs dialogs;
  int count_changes = 0;
  const toolkit::Command* focused = nullptr;  // the command with the keyboard focus
  WindowControls controls{source_label, save_folder_label, count_bar,
                          count_label,  progress_label,    busy_label,
                          preview,      split_command,     app};
  MainWindow behaviour;
};

// Everything a user can see of the window, to compare before and after.
struct WindowState {
  std::string file;
  std::string folder;
  int count = 0;
  std::string count_label;
  headless::ListView::Table rows;
  bool split_enabled = false;
  std::string progress;
  std::string busy;
  toolkit::PointerShape pointer = toolkit::PointerShape::kDefault;
  bool operator==(const WindowState&) const = default;

  static WindowState Of(const HeadlessWindow& w) {
    return {w.source_label.Caption(),
            w.save_folder_label.Caption(),
            w.count_bar.Value(),
            w.count_label.Caption(),
            w.preview.Rows(),
            w.split_command.Enabled(),
            w.progress_label.Caption(),
            w.busy_label.Caption(),
            w.app.pointer()};
  }

  friend void PrintTo(const WindowState& s, std::ostream* out) {
    *out << "{file \"" << s.file << "\", folder \"" << s.folder << "\", count " << s.count
         << ", label \"" << s.count_label << "\", " << s.rows.size() << " rows, split "
         << (s.split_enabled ? "enabled" : "disabled") << ", progress \"" << s.progress << "\" \""
         << s.busy << "\", pointer "
         << (s.pointer == toolkit::PointerShape::kBusy ? "busy" : "default") << "}";
  }
};

// "name[07].bun", written out here rather than taken from the code under test.
inline std::string Piece(const std::string& bare_name, int index) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", index);
  return bare_name + "[" + digits + "].bun";
}

}  // namespace orindel::ui::testing
