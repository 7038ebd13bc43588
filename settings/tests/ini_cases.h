#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/system_text.h"

// The profile rules as tables of cases: what a read of a file gives, and what a write makes of
// one. The tests of our routines check them row by row; on Windows the same rows are held against
// the system's own profile functions.
namespace orindel::settings::testing {

// A file in UTF-16LE with its byte-order mark, as Windows' profile functions read one.
std::string Utf16File(std::string_view utf8);
// The same in UTF-16BE, as Notepad saves "UTF-16 BE".
std::string Utf16BeFile(std::string_view utf8);

struct ReadCase {
  std::string label;
  std::string file;
  std::string section;
  std::string key;
  std::string value;  // under Linux's rule
  // Under Windows' rule, where it differs: there a file without a byte-order mark is code page 932.
  std::optional<std::string> windows_value = std::nullopt;
  // What Wine's own profile functions read, where they differ from Windows' rules as documented.
  std::optional<std::string> wine_value = std::nullopt;
};

std::vector<ReadCase> ReadCases();

struct WriteCase {
  std::string label;
  std::string before;
  std::string section;
  std::string key;
  std::string value;
  std::string after;
  SystemTextEncoding rule = SystemTextEncoding::kUtf8;
};

// Under Linux's rule and then under Windows' (code page 932 where every line fits, else
// UTF-16LE; a UTF-16 file keeps its byte order).
std::vector<WriteCase> WriteCases();

}  // namespace orindel::settings::testing
