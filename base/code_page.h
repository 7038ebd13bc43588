#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/result.h"

namespace orindel {

// What a conversion gives: the text, or why there is none. errc::illegal_byte_sequence says that
// this text has no exact conversion (a character the target lacks, bytes that are not of the
// source encoding). Any other error says that no text can be converted at all, and is the
// system's reason: no descriptor left to load iconv's tables with, an encoding it lacks.
using Converted = Result<std::string>;

// One conversion between two encodings named as iconv names them, all or nothing: any invalid or
// unconvertible sequence gives nothing. On Linux iconv does it and knows every name it lists; on
// Windows the system's own tables do, for "UTF-8", "UTF-16LE" and "CP932" (names that are
// unknown give errc::not_supported).
Converted ConvertTextOrError(const char* to, const char* from, std::string_view text);

// The same, for callers to whom a text that cannot be converted and a conversion that cannot be
// set up come to the same.
std::optional<std::string> ConvertText(const char* to, const char* from, std::string_view text);

// UTF-8 to code page 932 (Windows' Japanese ANSI code page). Strict: the text counts as
// representable only when the bytes decode back to the very same text, which rejects the
// one-way mappings of the conversion table ("¥" to 0x5C among them). Nothing when the text is
// not valid UTF-8 or holds a character the code page lacks. Linux and Windows take and give the
// very same texts: where their tables differ (Windows alone maps the byte 0x80 to U+0080) only
// what both hold counts.
std::optional<std::string> EncodeCp932(std::string_view utf8);
Converted EncodeCp932OrError(std::string_view utf8);

// The UTF-8 `text` for a terminal, a file or a pipe in another encoding, one character at a
// time: ASCII as itself (in every encoding a terminal takes, and the "\\" of Shift_JIS), any
// other character as `encode` gives it, or "<U+XXXX>" where it gives nothing, as the messages
// name a character, and a byte that starts no UTF-8 character as "\\xNN", as they show it. A
// line is never cut short for what the encoding lacks.
std::string EncodeEachCharacter(
    std::string_view text,
    const std::function<std::optional<std::string>(std::string_view character)>& encode);

// Code page 932 to UTF-8; nothing when the bytes are not valid code page 932.
std::optional<std::string> DecodeCp932(std::string_view bytes);
Converted DecodeCp932OrError(std::string_view bytes);

}  // namespace orindel
