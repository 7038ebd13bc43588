#include "settings/ini_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/tests/ini_cases.h"

namespace orindel::settings {
namespace {

using testing::ReadCases;
using testing::Utf16File;
using testing::WriteCases;

TEST(IniTextTest, ReadsAsWindowsDoes) {
  for (const auto& c : ReadCases()) {
    EXPECT_EQ(
        ReadProfileValue(c.file, c.section, c.key, kProfileBufferSize, SystemTextEncoding::kUtf8),
        c.value)
        << c.label;
    EXPECT_EQ(ReadProfileValue(c.file, c.section, c.key, kProfileBufferSize,
                               SystemTextEncoding::kAnsiOrUtf16),
              c.windows_value.value_or(c.value))
        << c.label << ", under Windows' rule";
  }
}

// A cut never leaves half of a character, whatever the file's encoding.
TEST(IniTextTest, CutsLongValuesOnCharacterBoundaries) {
  // UTF-8: 254 single bytes and then a three-byte character, which does not fit.
  const std::string utf8 = "[S]\r\nk=" + std::string(254, 'a') + "表\r\n";
  EXPECT_EQ(ReadProfileValue(utf8, "S", "k"), std::string(254, 'a'));
  // Code page 932: 127 double-byte characters are 254 bytes; the 128th does not fit, a
  // half-width katakana (one byte) does.
  std::string cp932 = "[S]\r\nk=";
  for (int i = 0; i < 128; ++i) {
    cp932 += "\x83\x5c";
  }
  cp932 += "\r\n";
  std::string expected;
  for (int i = 0; i < 127; ++i) {
    expected += "ソ";
  }
  EXPECT_EQ(ReadProfileValue(cp932, "S", "k"), expected);
  // The first of them, one between and the last.
  for (const auto& [byte, character] : {std::pair{"\xa1", "｡"}, {"\xb1", "ｱ"}, {"\xdf", "ﾟ"}}) {
    const std::string katakana = "[S]\r\nk=" + std::string(254, 'a') + byte + byte + "\r\n";
    EXPECT_EQ(ReadProfileValue(katakana, "S", "k"), std::string(254, 'a') + character);
  }
}

TEST(IniTextTest, WritesOnlyTheLineItMust) {
  for (const auto& c : WriteCases()) {
    EXPECT_EQ(WriteProfileValue(c.before, c.section, c.key, c.value, c.rule), c.after) << c.label;
  }
}

TEST(IniTextTest, RefusesValuesThatWouldBreakTheirLine) {
  for (const std::string& value :
       {std::string("a\nb=1"), std::string("a\rb"), std::string("a\0b", 3)}) {
    EXPECT_EQ(WriteProfileValue("[S]\r\nk=old\r\n", "S", "k", value), std::nullopt);
  }
}

// What is written reads back unchanged, and writing a key twice changes only that key, under
// either system's rule; a value code page 932 lacks is read back whole too.
TEST(IniTextTest, ReadsBackWhatItWrites) {
  const std::string last =
      "[Other]\r\nx=1\r\n[Section]\r\n分割ファィルパス=/tmp\r\n分割保存フォルダ=\r\n"
      "分割数= 7\r\n";
  for (const auto rule : {SystemTextEncoding::kUtf8, SystemTextEncoding::kAnsiOrUtf16}) {
    std::string file = "[Other]\r\nx=1\r\n";
    const std::vector<std::pair<std::string, std::string>> writes = {
        {"分割ファィルパス", "/home/ユーザー/Données"},
        {"分割保存フォルダ", ""},
        {"分割数", " 7"},
    };
    for (const auto& [key, value] : writes) {
      file = *WriteProfileValue(file, "Section", key, value, rule);
    }
    const auto read = [&](std::string_view section, std::string_view key) {
      return ReadProfileValue(file, section, key, kProfileBufferSize, rule);
    };
    EXPECT_EQ(read("Section", "分割ファィルパス"), "/home/ユーザー/Données");
    file = *WriteProfileValue(file, "Section", "分割ファィルパス", "/tmp", rule);
    EXPECT_EQ(read("Section", "分割ファィルパス"), "/tmp");
    EXPECT_EQ(read("Section", "分割保存フォルダ"), "");
    EXPECT_EQ(read("Section", "分割数"), "7");
    EXPECT_EQ(read("Other", "x"), "1");
    // Once UTF-16LE, a file stays so, as Windows keeps it.
    EXPECT_EQ(file, rule == SystemTextEncoding::kUtf8 ? last : Utf16File(last));
  }
}

// A UTF-8 byte-order mark says UTF-8 under either system's rule, though Windows' own profile
// functions would read the bytes as code page 932; a write keeps the mark and writes UTF-8,
// whatever the value holds, and a line of another program that is no UTF-8 keeps its bytes.
TEST(IniTextTest, AMarkedUtf8FileIsUtf8UnderEitherRule) {
  const std::string mark = "\xef\xbb\xbf";
  const std::string notepad = mark + "[Section]\r\n分割数= 5\r\nbad=\x81\x7f\r\n";
  struct Case {
    std::string label;
    std::string before;
    std::string key;
    std::string value;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"an existing key keeps its place", notepad, "分割数", " 7",
       mark + "[Section]\r\n分割数= 7\r\nbad=\x81\x7f\r\n"},
      {"a new key goes into the section, not a second one", notepad, "分割保存フォルダ",
       "C:\\Données 😀",
       mark + "[Section]\r\n分割数= 5\r\nbad=\x81\x7f\r\n分割保存フォルダ=C:\\Données 😀\r\n"},
      {"the mark alone", mark, "k", "ソ", mark + "[Section]\r\nk=ソ\r\n"},
  };
  for (const auto rule : {SystemTextEncoding::kUtf8, SystemTextEncoding::kAnsiOrUtf16}) {
    SCOPED_TRACE(rule == SystemTextEncoding::kUtf8 ? "Linux's rule" : "Windows' rule");
    EXPECT_EQ(ReadProfileValue(notepad, "Section", "分割数", kProfileBufferSize, rule), "5");
    // The key is found past the mark, and the line that is no text is no key.
    EXPECT_EQ(ReadProfileValue(mark + "分割数=1\r\n[Section]\r\n", "Section", "分割数",
                               kProfileBufferSize, rule),
              "");
    EXPECT_EQ(ReadProfileValue(notepad, "Section", "bad", kProfileBufferSize, rule), "");
    // A cut counts UTF-8 bytes: 253 and then a character of three, which does not fit.
    EXPECT_EQ(ReadProfileValue(mark + "[S]\r\nk=" + std::string(253, 'a') + "表\r\n", "S", "k",
                               kProfileBufferSize, rule),
              std::string(253, 'a'));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      const auto after = WriteProfileValue(c.before, "Section", c.key, c.value, rule);
      ASSERT_TRUE(after.has_value());
      EXPECT_EQ(*after, c.after);
      EXPECT_EQ(ReadProfileValue(*after, "Section", c.key, kProfileBufferSize, rule),
                c.value == " 7" ? "7" : c.value);
    }
  }
}

}  // namespace
}  // namespace orindel::settings
