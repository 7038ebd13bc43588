#include "ui/refresh_part_preview.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "engine/part_plan.h"
#include "engine/source_file.h"

namespace orindel::ui {

void RefreshPartPreview(WindowControls& window) {
  window.app.SetPointer(toolkit::PointerShape::kBusy);

  // The label and the cleared list come before the source is touched, so that they show the
  // current count whatever happens to the source.
  const int count = window.count_bar.Value();
  window.count_label.SetCaption(std::to_string(count));
  window.preview.ClearRows();

  // Measured now, never cached; a source that cannot be opened as a file shows no rows, since
  // its sizes are unknown and must not be another file's.
  const std::filesystem::path source = PathFromUtf8(window.source_label.Caption());
  const auto measured = source.empty() ? Result<std::int64_t>(0) : SourceFileLength(source);
  if (!source.empty() && measured.ok() && IsValidPartCount(count)) {
    const std::int64_t length = measured.value();
    const std::string bare_name = Utf8FileName(source);

    // Column 1 shows the row's text and has no sub-item, so only later columns can take the size.
    std::vector<int> size_columns;
    for (int column = 2; column <= window.preview.ColumnCount(); ++column) {
      if (window.preview.ColumnKey(column) == "File_Size") {
        size_columns.push_back(column);
      }
    }

    const std::string separator = window.app.GroupSeparator();
    for (int index = 1; index <= count; ++index) {
      const int row = window.preview.AddRow(PartFileName(bare_name, index));
      const std::string size = KilobyteText(PartSize(length, count, index), separator);
      for (int column : size_columns) {
        window.preview.SetSubItem(row, column - 1, size);
      }
    }
  }

  window.app.SetPointer(toolkit::PointerShape::kDefault);
}

}  // namespace orindel::ui
