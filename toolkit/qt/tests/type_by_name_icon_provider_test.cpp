#include "toolkit/qt/type_by_name_icon_provider.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <string>

#include "test_support/test_support.h"

namespace orindel::qt {
namespace {

using testing::TempDir;
using testing::WriteFile;

std::string TypeOf(const std::filesystem::path& path) {
  return TypeByNameIconProvider()
      .type(QFileInfo(QString::fromStdString(path.string())))
      .toStdString();
}

struct ContentCase {
  const char* name;
  std::string content;
};

// Content that gives a file away to anything that reads it, under names that do or do not tell
// its type. Each file must show the type an empty file of the same name shows, since the list
// never reads what is in a file.
const ContentCase kContentCases[] = {
    {"photo", std::string("\x89PNG\r\n\x1a\n", 8)},
    {"program", std::string("\177ELF\2\1\1", 7)},
    {"archive[01].bun", std::string("PK\x03\x04", 4)},
    {"notes.txt", std::string("%PDF-1.7\n")},
};

TEST(TypeByNameIconProviderTest, AFilesContentLeavesItsTypeAsItsNameSays) {
  for (const ContentCase& c : kContentCases) {
    SCOPED_TRACE(c.name);
    TempDir full;
    TempDir empty;
    WriteFile(full / c.name, c.content);
    WriteFile(empty / c.name, "");
    EXPECT_EQ(TypeOf(full / c.name), TypeOf(empty / c.name));
  }
}

TEST(TypeByNameIconProviderTest, NamesStillTellTypesApart) {
  TempDir dir;
  WriteFile(dir / "notes.txt", "");
  WriteFile(dir / "photo.png", "");
  WriteFile(dir / "piece", "");
  EXPECT_NE(TypeOf(dir / "notes.txt"), TypeOf(dir / "photo.png"));
  EXPECT_NE(TypeOf(dir / "notes.txt"), TypeOf(dir / "piece"));
}

TEST(TypeByNameIconProviderTest, AFolderIsAFolderWhateverItsName) {
  TempDir dir;
  std::filesystem::create_directory(dir / "notes.txt");
  WriteFile(dir / "plain.txt", "");
  EXPECT_NE(TypeOf(dir / "notes.txt"), TypeOf(dir / "plain.txt"));
  EXPECT_EQ(TypeOf(dir / "notes.txt"), TypeOf(dir.path()));
}

}  // namespace
}  // namespace orindel::qt
