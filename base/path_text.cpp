#include "base/path_text.h"

namespace orindel {

std::filesystem::path PathFromUtf8(std::string_view text) {
  // char8_t tells the library that the bytes are UTF-8, whatever the C runtime's code page.
  const auto* begin = reinterpret_cast<const char8_t*>(text.data());
  return {std::u8string_view(begin, text.size())};
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

std::size_t PathRootLength(std::string_view path) {
  return Utf8FromPath(PathFromUtf8(path).root_path()).size();
}

}  // namespace orindel
