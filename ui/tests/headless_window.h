#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "refresh_part_preview.h"
#include "window_controls.h"

namespace orindel::headless {

inline void PrintTo(const Application::Message& m, std::ostream* out) {
  *out << "{\"" << m.text << "\", style " << static_cast<int>(m.style) << ", \"" << m.title
       << "\"}";
}

}  // namespace orindel::headless

namespace orindel::ui::testing {

// The controls of the main window as start-up leaves them (count 3, the two preview columns),
// on the headless toolkit, with the count's Change bound to the preview as the window binds it.
struct HeadlessWindow {
  using Columns = std::vector<std::string>;  // keys, in order
  static Columns StartUpColumns() { return {"File_Name", "File_Size"}; }

  explicit HeadlessWindow(const Columns& column_keys = StartUpColumns()) {
    for (const auto& key : column_keys) {
      const bool size = key == "File_Size";
      preview.AddColumn(key, size ? "ｻｲｽﾞ(KB)" : "分割されるﾌｧｲﾙ名", size ? 1250 : 4000,
                        size ? toolkit::ColumnAlignment::kRight : toolkit::ColumnAlignment::kLeft);
    }
    count_bar.on_change = [this] { RefreshPartPreview(controls); };
  }
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;

  // What the choose-file command does once the user has picked `path`.
  void ChooseFile(const std::string& path) {
    source_label.SetCaption(path);
    split_command.SetEnabled(true);
    RefreshPartPreview(controls);
  }

  headless::Label source_label;
  headless::Label save_folder_label;
  headless::ScrollBar count_bar{99, 2, 3};
  headless::Label count_label{"3"};
  headless::Label progress_label;
  headless::Label busy_label;
  headless::ListView preview;
  headless::Command split_command{false};
  headless::Application app;
  WindowControls controls{source_label, save_folder_label, count_bar,
                          count_label,  progress_label,    busy_label,
                          preview,      split_command,     app};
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
