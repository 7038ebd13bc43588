#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orindel {

// One conversion with iconv between two of its encodings, all or nothing: any invalid or
// unconvertible sequence gives nothing.
std::optional<std::string> ConvertText(const char* to, const char* from, std::string_view text);

// UTF-8 to code page 932 (Windows' Japanese ANSI code page). Strict: the text counts as
// representable only when the bytes decode back to the very same text, which rejects the
// one-way mappings of the conversion table ("¥" to 0x5C among them). Nothing when the text is
// not valid UTF-8 or holds a character the code page lacks.
std::optional<std::string> EncodeCp932(std::string_view utf8);

// Code page 932 to UTF-8; nothing when the bytes are not valid code page 932.
std::optional<std::string> DecodeCp932(std::string_view bytes);

}  // namespace orindel
