// Feeds arbitrary bytes to the settings reader, the writer and the count parser: none may crash
// or hang, and whatever the writer stores must read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app_settings.h"
#include "ini_text.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  using namespace orindel::settings;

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
  return 0;
}
