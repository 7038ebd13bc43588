#include "refresh_part_preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "part_plan.h"

namespace orindel::ui {
namespace {

// The length of the file at `path` as it is now, or nothing when it cannot be opened for reading
// or is not a regular file (a split would refuse such a source).
std::optional<std::int64_t> SourceLength(const std::string& path) {
  // Non-blocking, so that a FIFO chosen by mistake cannot hang the window; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(info.st_size);
}

}  // namespace

void RefreshPartPreview(WindowControls& window) {
  window.app.SetPointer(toolkit::PointerShape::kBusy);

  // The label and the cleared list come before the source is touched, so that they show the
  // current count whatever happens to the source.
  const int count = window.V_Bunsu.Value();
  window.lbl_Bunsu.SetCaption(std::to_string(count));
  window.ListV.ClearRows();

  const std::string source = window.lbl_Bun_File.Caption();
  const std::optional<std::int64_t> length = source.empty() ? std::nullopt : SourceLength(source);
  if (length && IsValidPartCount(count)) {
    const std::string bare_name = std::filesystem::path(source).filename().string();

    // Column 1 shows the row's text and has no sub-item, so only later columns can take the size.
    std::vector<int> size_columns;
    for (int column = 2; column <= window.ListV.ColumnCount(); ++column) {
      if (window.ListV.ColumnKey(column) == "File_Size") {
        size_columns.push_back(column);
      }
    }

    const std::string separator = window.app.GroupSeparator();
    for (int index = 1; index <= count; ++index) {
      const int row = window.ListV.AddRow(PartFileName(bare_name, index));
      const std::string size = KilobyteText(PartSize(*length, count, index), separator);
      for (int column : size_columns) {
        window.ListV.SetSubItem(row, column - 1, size);
      }
    }
  }

  window.app.SetPointer(toolkit::PointerShape::kDefault);
}

}  // namespace orindel::ui
