#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Text inside the program is UTF-8; paths are std::filesystem::path. These two are the only way
// between them. A path built straight from a std::string, or read back with string(), goes
// through the C runtime's code page on Windows and turns a Japanese name into question marks.
// On Linux the bytes pass as they are, whether or not they are UTF-8.
namespace orindel {

// The system's own separator: "/" on Linux, "\\" on Windows.
inline constexpr char kPathSeparator =
    static_cast<char>(std::filesystem::path::preferred_separator);

std::filesystem::path PathFromUtf8(std::string_view text);

std::string Utf8FromPath(const std::filesystem::path& path);

// How much of the start of `path` is its root ("/" on Linux, "C:\\" on Windows), which stays when
// what follows it goes.
std::size_t PathRootLength(std::string_view path);

// The last component, as UTF-8: what the script and the messages call the file.
inline std::string Utf8FileName(const std::filesystem::path& path) {
  return Utf8FromPath(path.filename());
}

}  // namespace orindel
