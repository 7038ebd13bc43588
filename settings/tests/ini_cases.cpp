#include "settings/tests/ini_cases.h"

#include "base/code_page.h"
#include "base/utf8.h"

namespace orindel::settings::testing {

namespace {

std::string Utf16Bytes(std::string_view utf8, bool little_endian) {
  std::string bytes = little_endian ? "\xff\xfe" : "\xfe\xff";
  const std::u16string wide = Utf16FromUtf8(utf8).value();
  for (const char16_t unit : wide) {
    const auto low = static_cast<char>(unit & 0xFF);
    const auto high = static_cast<char>(unit >> 8);
    bytes += little_endian ? low : high;
    bytes += little_endian ? high : low;
  }
  return bytes;
}

}  // namespace

std::string Utf16File(std::string_view utf8) {
  return Utf16Bytes(utf8, true);
}

std::string Utf16BeFile(std::string_view utf8) {
  return Utf16Bytes(utf8, false);
}

std::vector<ReadCase> ReadCases() {
  const std::string long_value(300, 'x');
  return {
      {"plain", "[S]\r\nk=v\r\n", "S", "k", "v"},
      {"LF line ends", "[S]\nk=v\n", "S", "k", "v"},
      {"CR line ends", "[S]\rk=v\r", "S", "k", "v"},
      {"no line end at the end", "[S]\r\nk=v", "S", "k", "v"},
      {"spaces trimmed", "  [ S ]  \r\n\t k \t=  v w \x1a\r\n", "S", "k", "v w"},
      {"section name up to the last bracket", "[a]b]\r\nk=v\r\n", "a]b", "k", "v"},
      {"section and key case", "[SeCtIoN]\r\nKEY=v\r\n", "section", "key", "v"},
      {"only ASCII letters fold", "[S]\r\nＫ=v\r\n", "S", "ｋ", ""},
      {"missing section", "[T]\r\nk=v\r\n", "S", "k", ""},
      {"missing key", "[S]\r\nj=v\r\n", "S", "k", ""},
      {"key in another section", "[S]\r\n[T]\r\nk=v\r\n", "S", "k", ""},
      {"key before any section", "k=v\r\n[S]\r\n", "S", "k", ""},
      // Wine takes the line for a key without a value, the first of the two.
      {"line without equals is no key", "[S]\r\nk\r\nk=v\r\n", "S", "k", "v", std::nullopt, ""},
      {"first of equal keys", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
      {"first of equal sections", "[S]\r\nj=1\r\n[s]\r\nk=2\r\n", "S", "k", ""},
      {"comment only at line start", "[S]\r\n;k=1\r\nk=a;b ; x\r\n", "S", "k", "a;b ; x"},
      {"one pair of quotes", "[S]\r\nk=\"quoted\"\r\n", "S", "k", "quoted"},
      {"single quotes", "[S]\r\nk='q'\r\n", "S", "k", "q"},
      {"inner quotes stay", "[S]\r\nk=\"a\" b \"c\"\r\n", "S", "k", "a\" b \"c"},
      {"unpaired quote stays", "[S]\r\nk=\"a'\r\n", "S", "k", "\"a'"},
      {"one quote alone stays", "[S]\r\nk=\"\r\n", "S", "k", "\""},
      {"empty value", "[S]\r\nk=\r\n", "S", "k", ""},
      {"equals in value", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
      {"cut to 255 bytes", "[S]\r\nk=" + long_value + "\r\n", "S", "k", std::string(255, 'x')},
      {"UTF-8 key and value", "[Section]\r\n分割数= 7\r\n", "Section", "分割数", "7", ""},
      // As Notepad saves "UTF-8 with BOM". Windows' own functions take the mark for code page
      // 932 text and so miss the first section; ours, and Wine's, read the file as UTF-8.
      {"UTF-8 BOM says UTF-8", "\xef\xbb\xbf[S]\r\nk=v\r\n", "S", "k", "v"},
      {"UTF-8 BOM says UTF-8 under Windows' rule too", "\xef\xbb\xbf[S]\r\nk=\xc3\xb1\r\n", "S",
       "k", "ñ"},
      // "ﾃｱ" is C3 B1 in code page 932, which is also "ñ" in UTF-8.
      {"code page 932 that is also UTF-8", "[S]\r\nk=\xc3\xb1\r\n", "S", "k", "ñ", "ﾃｱ"},
      {"code page 932 key and value", "[Section]\r\n\x95\xaa\x8a\x84\x90\x94=\x83\x5c\x95\x5c\r\n",
       "Section", "分割数", "ソ表"},
      {"UTF-16LE with its mark", std::string("\xff\xfe[\0S\0]\0\r\0\n\0k\0=\0v\0", 18), "S", "k",
       "v"},
      // Wine reads the odd byte with whatever follows it in memory: here that is on a line of its
      // own.
      {"UTF-16LE of odd length, its last byte no text",
       std::string("\xff\xfe[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0w", 23), "S", "k", "v"},
      // As Notepad saves "UTF-16 BE": the mark says the byte order.
      {"UTF-16BE with its mark", Utf16BeFile("[Section]\r\n分割数= 7\r\n"), "Section", "分割数",
       "7"},
      {"UTF-16BE of odd length, its last byte no text", Utf16BeFile("[S]\r\nk=v\r\n") + "w", "S",
       "k", "v"},
      {"NUL ends the value", std::string("[S]\r\nk=ab\0cd\r\n", 14), "S", "k", "ab"},
      {"empty file", "", "S", "k", ""},
      {"binary junk", std::string("\x00\xff\x81\x82[S\x00]\x1a=\xfe\r\n", 14), "S", "k", ""},
  };
}

std::vector<WriteCase> WriteCases() {
  std::vector<WriteCase> cases = {
      {"new file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
      {"empty value", "", "S", "k", "", "[S]\r\nk=\r\n"},
      {"existing key keeps place and spelling", "; top\n[s]\nA=1\nKey = old \nB=2\n", "S", "key",
       "new", "; top\n[s]\nA=1\nKey=new\nB=2\n"},
      {"new key at the end of its section", "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n", "S", "k", "v",
       "[S]\r\na=1\r\nk=v\r\n\r\n[T]\r\nb=2\r\n"},
      {"new section at the end, no blank line", "[T]\r\nb=2\r\n", "S", "k", "v",
       "[T]\r\nb=2\r\n[S]\r\nk=v\r\n"},
      {"last line without a line end", "[T]\r\nb=2", "S", "k", "v", "[T]\r\nb=2\r\n[S]\r\nk=v\r\n"},
      {"other sections and odd lines stay", "junk line\n[S]\n;c\nk=1\n[T]\nk=9\n", "S", "k", "2",
       "junk line\n[S]\n;c\nk=2\n[T]\nk=9\n"},
      {"first of equal sections", "[S]\na=1\n[S]\nk=1\n", "S", "k", "2",
       "[S]\na=1\nk=2\r\n[S]\nk=1\n"},
      {"code page 932 stays code page 932", "[S]\r\nk=\x83\x5c\r\n; \xed\x40\r\n", "S", "k", "表",
       "[S]\r\nk=\x95\x5c\r\n; \xed\x40\r\n"},
      {"a value code page 932 lacks makes it UTF-8", "[S]\r\nk=\x83\x5c\r\n; \xed\x40\r\n", "S",
       "k", "é", "[S]\r\nk=é\r\n; 纊\r\n"},
      // The mark makes it UTF-16LE whatever its length; an odd length must not change the read.
      {"UTF-16LE of odd length stays UTF-16LE", "\xff\xfe[", "Section", "分割保存フォルダ", "2",
       Utf16File("[Section]\r\n分割保存フォルダ=2\r\n")},
      // A file holds one encoding: the new section is not added in another.
      {"UTF-16BE stays UTF-16BE", Utf16BeFile("[T]\r\nx=ソ\r\n"), "Section", "分割数", "7",
       Utf16BeFile("[T]\r\nx=ソ\r\n[Section]\r\n分割数=7\r\n")},
      // "ﾃｱ" is C3 B1 in code page 932, which is also "ñ" in UTF-8.
      {"code page 932 that would read as UTF-8 becomes UTF-8", "[S]\r\nk=\x83\x5c\r\n", "S", "k",
       "ﾃｱ", "[S]\r\nk=ﾃｱ\r\n"},
  };
  // As Windows' own programs write: code page 932 where every line fits, else UTF-16LE.
  constexpr auto kWindows = SystemTextEncoding::kAnsiOrUtf16;
  const std::vector<WriteCase> windows_cases = {
      {"new file", "", "S", "k", "v", "[S]\r\nk=v\r\n", kWindows},
      {"new file in Japanese", "", "設定", "分割数", "表", *EncodeCp932("[設定]\r\n分割数=表\r\n"),
       kWindows},
      {"new file with a value code page 932 lacks", "", "S", "k", "é", Utf16File("[S]\r\nk=é\r\n"),
       kWindows},
      {"code page 932 stays code page 932", "[S]\r\nk=\x83\x5c\r\n; \xed\x40\r\n", "S", "k", "表",
       "[S]\r\nk=\x95\x5c\r\n; \xed\x40\r\n", kWindows},
      {"a value code page 932 lacks makes it UTF-16LE", "[S]\r\nk=\x83\x5c\r\n; \xed\x40\r\n", "S",
       "k", "é", Utf16File("[S]\r\nk=é\r\n; 纊\r\n"), kWindows},
      {"code page 932 that would read as UTF-8 becomes UTF-16LE", "[S]\r\nk=\x83\x5c\r\n", "S", "k",
       "ﾃｱ", Utf16File("[S]\r\nk=ﾃｱ\r\n"), kWindows},
      {"UTF-16LE stays UTF-16LE", Utf16File("[S]\r\nk=1\r\n"), "S", "k", "2",
       Utf16File("[S]\r\nk=2\r\n"), kWindows},
      {"UTF-16BE stays UTF-16BE", Utf16BeFile("[S]\r\nk=1\r\n"), "S", "k", "é",
       Utf16BeFile("[S]\r\nk=é\r\n"), kWindows},
      {"UTF-16BE takes a new section in UTF-16BE", Utf16BeFile("[T]\r\nx=ソ\r\n"), "設定", "分割数",
       "表", Utf16BeFile("[T]\r\nx=ソ\r\n[設定]\r\n分割数=表\r\n"), kWindows},
      // "表" is E8 A1 A8 in UTF-8.
      {"a file without a mark is code page 932 and keeps its bytes", "[S]\nk=表\n", "S", "j", "ソ",
       "[S]\nk=\xe8\xa1\xa8\nj=\x83\x5c\r\n", kWindows},
  };
  cases.insert(cases.end(), windows_cases.begin(), windows_cases.end());
  return cases;
}

}  // namespace orindel::settings::testing
