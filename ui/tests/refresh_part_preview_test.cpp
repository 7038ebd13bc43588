#include "ui/refresh_part_preview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "test_support/test_support.h"
#include "ui/tests/headless_window.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace orindel::ui {
namespace {

namespace fs = std::filesystem;
using orindel::testing::TempDir;
using testing::HeadlessWindow;
using testing::Piece;
using toolkit::PointerShape;
using Table = headless::ListView::Table;

// A file of `length` bytes; sparse, so that lengths beyond 4 GiB cost nothing.
fs::path MakeSource(const fs::path& path, std::int64_t length) {
  // resize_file works only on a file that exists, so an empty one is written first and then
  // stretched. The length must not be negative, since the cast would turn it into a huge one.
  orindel::testing::WriteFile(path, "");
  fs::resize_file(path, static_cast<std::uintmax_t>(length));
  return path;
}

// Rows as the preview must show them: every piece but the last with one size, the last with its
// own.
Table ExpectedRows(const std::string& bare_name, int count, const std::string& stride_text,
                   const std::string& last_text) {
  Table rows;
  // Pieces count from 1. With count 99, "0" and "1", rows 1 to 98 show "0" and row 99 shows "1";
  // with count 1 only last_text is used.
  for (int i = 1; i <= count; ++i) {
    rows.push_back({Piece(bare_name, i), i < count ? stride_text : last_text});
  }
  return rows;
}

struct PreviewCase {
  const char* test_name;
  std::string bare_name;
  std::int64_t length;
  int count;
  std::string separator;
  std::string stride_text;  // size shown for pieces 1 to N - 1
  std::string last_text;    // size shown for piece N
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
  // rather than its raw bytes.
  friend void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.test_name; }
};

class PreviewRowsTest : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewRowsTest, ShowsEveryPieceWithItsSize) {
  const PreviewCase& c = GetParam();
  TempDir dir;
  const fs::path source = MakeSource(dir / c.bare_name, c.length);
  HeadlessWindow w;
  w.Start();
  // The separator has to be in place before the choice, which formats the sizes.
  w.app.SetGroupSeparator(c.separator);
  ASSERT_TRUE(w.count_bar.SetValue(c.count));

  w.ChooseFile(Utf8FromPath(source));

  EXPECT_EQ(w.preview.Rows(), ExpectedRows(c.bare_name, c.count, c.stride_text, c.last_text));
  EXPECT_EQ(w.count_label.Caption(), std::to_string(c.count));
  // The busy pointer must not outlast the refresh.
  EXPECT_EQ(w.app.pointer(), PointerShape::kDefault);
}

// Sizes round to the nearest kilobyte: 511 / 1024 is 0.499 and shows "0", 609 / 1024 is 0.59 and
// shows "1". A source shorter than the count still gets all its rows: 5 / 7 is 0, so six pieces
// are empty and the seventh holds all 5 bytes. The lambda turns test_name into part of the test's
// name, so names must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Sources, PreviewRowsTest,
    ::testing::Values(
        // 3, 3 and 5 bytes: all below half a kilobyte.
        PreviewCase{"ElevenBytesInThree", "report.pdf", 11, 3, ",", "0", "0"},
        // 1,500,000 bytes each are 1,464.84 KB.
        PreviewCase{"ThreeMillionBytesInTwo", "report.pdf", 3'000'000, 2, ",", "1,465", "1,465"},
        PreviewCase{"LocaleSeparator", "report.pdf", 3'000'000, 2, ".", "1.465", "1.465"},
        // 98 pieces of 511 bytes and a last one of 609: the remainder goes to the last piece.
        PreviewCase{"NinetyNinePieces", "data.bin", 99 * 511 + 98, 99, ",", "0", "1"},
        PreviewCase{"TwoPieces", "data.bin", 2048, 2, ",", "1", "1"},
        PreviewCase{"ShorterThanCount", "tiny.txt", 5, 7, ",", "0", "0"},
        PreviewCase{"EmptySource", "empty.txt", 0, 2, ",", "0", "0"},
        PreviewCase{"BracketsAndDotsKept", "a[01].tar.gz.bun", 10, 2, ",", "0", "0"},
        PreviewCase{"JapaneseName", "報告 書.pdf", 10, 2, ",", "0", "0"},
        // 2,684,354,561 and 2,684,354,562 bytes: beyond 32 bits.
        PreviewCase{"OverFourGiB", "disk.img", (std::int64_t{5} << 30) + 3, 2, ",", "2,621,440",
                    "2,621,440"}),
    [](const auto& row) { return std::string(row.param.test_name); });

TEST(RefreshPartPreview, WithoutAFileShowsOnlyTheCount) {
  HeadlessWindow w;
  w.Start();
  // A stale row, so that an empty list afterwards proves the refresh cleared it.
  w.preview.AddRow("left from before");
  // Remembers where the history ends now, so that pointer changes made during start-up stay out of
  // the comparison below.
  const std::size_t pointers_before = w.app.pointer_history().size();

  ASSERT_TRUE(w.count_bar.SetValue(7));  // its Change runs the preview

  EXPECT_EQ(w.count_label.Caption(), "7");
  EXPECT_EQ(w.preview.Rows(), Table{});
  EXPECT_EQ(std::vector<PointerShape>(w.app.pointer_history().begin() + pointers_before,
                                      w.app.pointer_history().end()),
            (std::vector<PointerShape>{PointerShape::kBusy, PointerShape::kDefault}));
}

// Five pieces of 600,000 bytes are 585.94 KB each, four of 750,000 are 732.42 KB. A refresh that
// added to the old rows would leave nine.
TEST(RefreshPartPreview, MovingTheCountReplacesEveryRow) {
  TempDir dir;
  HeadlessWindow w;
  w.Start();
  ASSERT_TRUE(w.count_bar.SetValue(5));
  w.ChooseFile(Utf8FromPath(MakeSource(dir / "a.bin", 3'000'000)));
  ASSERT_EQ(w.preview.Rows(), ExpectedRows("a.bin", 5, "586", "586"));

  ASSERT_TRUE(w.count_bar.SetValue(4));

  EXPECT_EQ(w.preview.Rows(), ExpectedRows("a.bin", 4, "732", "732"));
  EXPECT_EQ(w.count_label.Caption(), "4");
}

TEST(RefreshPartPreview, ReadsTheLengthAtEachRefresh) {
  TempDir dir;
  const fs::path source = MakeSource(dir / "grows.log", 3'000'000);
  HeadlessWindow w;
  w.Start();
  ASSERT_TRUE(w.count_bar.SetValue(2));
  w.ChooseFile(Utf8FromPath(source));
  ASSERT_EQ(w.preview.Rows(), ExpectedRows("grows.log", 2, "1,465", "1,465"));

  fs::resize_file(source, 6'000'000);
  // Neither the count nor the chosen file changes here, so no event would run the preview; it is
  // called directly. Each half is now 3,000,000 bytes, or 2,929.69 KB.
  RefreshPartPreview(w.controls);

  EXPECT_EQ(w.preview.Rows(), ExpectedRows("grows.log", 2, "2,930", "2,930"));
}

// The case list is built before any test runs, when no temporary folder exists yet, so a case
// carries a function that makes its path rather than the path itself.
struct UnreadableCase {
  const char* test_name;
  // Gives the path to choose, made inside `dir`.
  std::function<std::string(const fs::path& dir)> make;
  friend void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.test_name; }
};

class UnreadableSourceTest : public ::testing::TestWithParam<UnreadableCase> {};

// The rows of the file chosen before must not stay, since they are another file's sizes.
TEST_P(UnreadableSourceTest, EmptiesTheList) {
  TempDir dir;
  HeadlessWindow w;
  w.Start();
  w.ChooseFile(Utf8FromPath(MakeSource(dir / "earlier.bin", 3'000'000)));
  // Without rows to begin with, the empty list expected below would prove nothing.
  ASSERT_FALSE(w.preview.Rows().empty());

  // make runs here, after earlier.bin was chosen and before the new choice; the
  // RemovedAfterChoosing case depends on that order.
  w.ChooseFile(GetParam().make(dir.path()));

  EXPECT_EQ(w.preview.Rows(), Table{});
  // The count is still shown when the source gives no rows.
  EXPECT_EQ(w.count_label.Caption(), std::to_string(w.count_bar.Value()));
  EXPECT_EQ(w.app.pointer(), PointerShape::kDefault);
}

// The sources a preview cannot measure; a system's own kinds of file on that system.
std::vector<UnreadableCase> UnreadableCases() {
  return {UnreadableCase{"Missing", [](const fs::path& d) { return Utf8FromPath(d / "gone.bin"); }},
          UnreadableCase{"Folder",
                         [](const fs::path& d) {
                           fs::create_directory(d / "sub");
                           return Utf8FromPath(d / "sub");
                         }},
          UnreadableCase{"FolderWithTrailingSeparator",
                         [](const fs::path& d) {
                           fs::create_directory(d / "sub");
                           // The same folder, but a path ending in a separator has an empty
                           // filename().
                           return Utf8FromPath(d / "sub") + kPathSeparator;
                         }},
#ifndef _WIN32
          // Linux: a pipe opens without a writer only when asked not to wait; it holds no length.
          UnreadableCase{"Pipe",
                         [](const fs::path& d) {
                           const fs::path pipe = d / "pipe";
                           // ASSERT_EQ returns without a value and so cannot be used in a lambda
                           // that returns a string.
                           EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
                           return Utf8FromPath(pipe);
                         }},
#else
        // Windows: a device opens as a file does, and has no length either.
        UnreadableCase{"Device", [](const fs::path&) { return std::string(R"(\\.\NUL)"); }},
#endif
          UnreadableCase{"RemovedAfterChoosing", [](const fs::path& d) {
                           // The name must match the file that EmptiesTheList chooses first, so
                           // that the path chosen again is the one already in the window.
                           fs::remove(d / "earlier.bin");
                           return Utf8FromPath(d / "earlier.bin");
                         }}};
}

INSTANTIATE_TEST_SUITE_P(Sources, UnreadableSourceTest, ::testing::ValuesIn(UnreadableCases()),
                         [](const auto& row) { return std::string(row.param.test_name); });

// Each expected row has as many cells as there are keys, with an empty string where a column gets
// no text.
struct ColumnCase {
  const char* test_name;
  HeadlessWindow::Columns keys;
  Table rows;  // 3,000,000 bytes in two pieces
  friend void PrintTo(const ColumnCase& c, std::ostream* out) { *out << c.test_name; }
};

class SizeColumnTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(SizeColumnTest, PutsTheSizeInEveryColumnKeyedFileSize) {
  TempDir dir;
  HeadlessWindow w;
  // Start is not called, unlike in the other tests; the columns are those the case names.
  w.AddColumns(GetParam().keys);
  ASSERT_TRUE(w.count_bar.SetValue(2));

  w.ChooseFile(Utf8FromPath(MakeSource(dir / "x", 3'000'000)));

  EXPECT_EQ(w.preview.Rows(), GetParam().rows);
}

// Each half is 1,500,000 bytes, shown as "1,465". A key that differs in case or by a trailing
// space leaves its cell empty, and a second File_Size column is filled as well as the first, so a
// search that stopped at one match would fail.
INSTANTIATE_TEST_SUITE_P(
    Columns, SizeColumnTest,
    ::testing::Values(ColumnCase{"NoSizeColumn", {"File_Name"}, {{"x[01].bun"}, {"x[02].bun"}}},
                      ColumnCase{"KeysCompareExactly",
                                 {"File_Name", "file_size", "File_Size "},
                                 {{"x[01].bun", "", ""}, {"x[02].bun", "", ""}}},
                      ColumnCase{"SizeColumnThird",
                                 {"File_Name", "Note", "File_Size"},
                                 {{"x[01].bun", "", "1,465"}, {"x[02].bun", "", "1,465"}}},
                      ColumnCase{
                          "TwoSizeColumns",
                          {"File_Name", "File_Size", "File_Size"},
                          {{"x[01].bun", "1,465", "1,465"}, {"x[02].bun", "1,465", "1,465"}}},
                      // The first column shows the name whatever its key.
                      ColumnCase{"FirstColumnKeyedFileSize",
                                 {"File_Size", "File_Size"},
                                 {{"x[01].bun", "1,465"}, {"x[02].bun", "1,465"}}}),
    [](const auto& row) { return std::string(row.param.test_name); });

}  // namespace
}  // namespace orindel::ui
