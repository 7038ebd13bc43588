// Feeds arbitrary bytes to the settings reader, the writer and the count parser: none may crash
// or hang, whatever the writer stores must read back unchanged, and a file that keeps its
// encoding keeps the bytes of every line the write does not own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "settings/app_settings.h"
#include "settings/ini_text.h"

namespace {

bool Storable(std::string_view value) {
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return false;
  }
  // Values the profile rules cannot give back as written: blanks at either end are trimmed,
  // and a pair of quotes around the whole is removed.
  auto space = [](char c) { return (c >= '\t' && c <= '\r') || c == ' ' || c == '\x1a'; };
  if (!value.empty() && (space(value.front()) || space(value.back()))) {
    return false;
  }
  return !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front());
}

// Whether `after` is `before` with one stretch changed and that stretch inside a single line
// of `before` (or between two lines): every other line kept its bytes.
bool ChangedWithinOneLine(std::string_view before, std::string_view after) {
  std::size_t same_start = 0;
  while (same_start < before.size() && same_start < after.size() &&
         before[same_start] == after[same_start]) {
    ++same_start;
  }
  std::size_t same_end = 0;
  while (same_end < before.size() - same_start && same_end < after.size() - same_start &&
         before[before.size() - 1 - same_end] == after[after.size() - 1 - same_end]) {
    ++same_end;
  }
  const auto removed = before.substr(same_start, before.size() - same_start - same_end);
  return removed.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  using namespace orindel::settings;
  using orindel::IsValidUtf8;

  (void)PartCountFromText(bytes);
  (void)ReadProfileValue(bytes, "Section", "分割数");

  // The last few bytes (up to a NUL) become the value written into the rest.
  const auto split = bytes.rfind('\0');
  const std::string_view file = split == std::string_view::npos ? bytes : bytes.substr(0, split);
  const std::string_view value =
      split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1, 64);
  const auto written = WriteProfileValue(file, "Section", "分割保存フォルダ", value);
  if (written && Storable(value) && value.size() < kProfileBufferSize && IsValidUtf8(value) &&
      ReadProfileValue(*written, "Section", "分割保存フォルダ") != value) {
    std::abort();
  }
  // With a value that is text, a file read the same way (as UTF-8 or as code page 932) before
  // and after the write has kept its encoding. UTF-16 is left out: its characters may hold the
  // bytes of a line break.
  const bool utf16 = file.starts_with("\xff\xfe") || file.starts_with("\xfe\xff");
  if (written && !utf16 && IsValidUtf8(value) && IsValidUtf8(file) == IsValidUtf8(*written) &&
      !ChangedWithinOneLine(file, *written)) {
    std::abort();
  }
  // A file with a byte-order mark (UTF-8, UTF-16LE or UTF-16BE) is in that encoding under
  // either system's rule: it keeps the mark, so that no line is added in another encoding, and
  // what is written reads back. A UTF-8 file keeps it whatever the value; a UTF-16 one for a value
  // that is text, which UTF-16 can hold.
  constexpr std::string_view kUtf8Mark = "\xef\xbb\xbf";
  for (const std::string_view mark :
       {kUtf8Mark, std::string_view("\xff\xfe"), std::string_view("\xfe\xff")}) {
    if (!file.starts_with(mark)) {
      continue;
    }
    for (const auto rule :
         {orindel::SystemTextEncoding::kUtf8, orindel::SystemTextEncoding::kAnsiOrUtf16}) {
      const auto marked = WriteProfileValue(file, "Section", "分割保存フォルダ", value, rule);
      if (marked && (mark == kUtf8Mark || IsValidUtf8(value)) && !marked->starts_with(mark)) {
        std::abort();
      }
      if (marked && Storable(value) && value.size() < kProfileBufferSize && IsValidUtf8(value) &&
          ReadProfileValue(*marked, "Section", "分割保存フォルダ", kProfileBufferSize, rule) !=
              value) {
        std::abort();
      }
    }
  }
  return 0;
}
