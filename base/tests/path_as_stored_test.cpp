#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/path_text.h"
#include "base/tests/temp_folder.h"
#include "test_support/test_support.h"

namespace orindel {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The short 8.3 form of an existing path, as Explorer may give it.
std::string ShortForm(const fs::path& path) {
  std::wstring room(32768, L'\0');
  room.resize(::GetShortPathNameW(path.c_str(), room.data(), static_cast<DWORD>(room.size())));
  return Utf8FromPath(fs::path(room));
}

// What a user's shell may give for a file "Data.Bin" in a folder "長いフォルダの名前" and is
// taken as the file system holds it: a name in another case, a relative one, the short form of
// a long Japanese name, of the folder and of both, and a name that names nothing.
TEST(PathAsStoredTest, TakesAPathAsTheFileSystemHoldsIt) {
  const testing::TempFolder temp;
  const fs::path folder = PathAsStored(temp.path()) / PathFromUtf8("長いフォルダの名前");
  fs::create_directory(folder);
  const fs::path data = folder / "Data.Bin";
  const fs::path japanese = folder / PathFromUtf8("分割する長い名前のファイル.bin");
  std::ofstream(data).put('d');
  std::ofstream(japanese).put('j');
  ASSERT_NE(ShortForm(japanese), Utf8FromPath(japanese)) << "the system made no short name";
  ASSERT_NE(ShortForm(folder), Utf8FromPath(folder)) << "the system made no short name";

  const testing::ScopedCurrentFolder in(folder);
  struct Row {
    std::string given;
    fs::path stored;
  };
  const std::vector<Row> rows = {
      {Utf8FromPath(folder / "DATA.BIN"), data},
      {"data.bin", data},
      {".\\..\\" + Utf8FromPath(folder.filename()) + "\\dAtA.bIn", data},
      {ShortForm(japanese), japanese},
      {ShortForm(folder) + "\\Data.Bin", data},
      {ShortForm(folder) + "\\" + Utf8FromPath(japanese.filename()), japanese},
      {ShortForm(folder), folder},
      {"missing.bin", folder / "missing.bin"},
      {ShortForm(folder) + "\\missing.bin", fs::path(ShortForm(folder)) / "missing.bin"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Utf8FromPath(PathAsStored(PathFromUtf8(row.given))), Utf8FromPath(row.stored))
        << row.given;
  }
}
#else
// A name is found only in its own case and has no other form: it is only made absolute.
TEST(PathAsStoredTest, MakesARelativePathAbsolute) {
  const testing::TempFolder temp;
  std::ofstream(temp.path() / "Data.Bin").put('d');
  const testing::ScopedCurrentFolder in(temp.path());
  EXPECT_EQ(PathAsStored("Data.Bin"), temp.path() / "Data.Bin");
  EXPECT_EQ(PathAsStored("DATA.BIN"), temp.path() / "DATA.BIN");
  EXPECT_EQ(PathAsStored(temp.path() / "missing"), temp.path() / "missing");
}
#endif

}  // namespace
}  // namespace orindel
