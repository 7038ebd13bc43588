#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/system_text.h"

// The profile (INI) rules of Windows, on the bytes of a settings file held in memory. Files that
// Windows wrote are in its ANSI code page (932) or, with a byte-order mark, in UTF-16 (little-
// endian as Windows writes it, big-endian as Notepad may save it); files this program starts on
// Linux are UTF-8; on Windows it writes them as Windows' own profile functions read them. A file
// saved as UTF-8 with its byte-order mark (as Notepad does) is UTF-8 on both systems, though
// Windows' own functions would take it as code page 932.
namespace orindel::settings {

// The size of the answer buffer that profile reads use: a value gives at most one byte less.
inline constexpr std::size_t kProfileBufferSize = 256;

// The value of `key` in `section` (both UTF-8, matched without regard to the case of ASCII
// letters; the first of equal sections and of equal keys counts), as UTF-8, or the empty text
// when the section or key is missing. The value is cut to buffer_size - 1 bytes in the file's
// encoding, never inside a character. A file with a UTF-16 byte-order mark is UTF-16 in the
// mark's byte order, one with a UTF-8 byte-order mark UTF-8 under either rule (its lines that are
// no UTF-8 hold no section and no key); any other is code page 932 under kAnsiOrUtf16, as Windows
// reads it, and under kUtf8 UTF-8 when it is valid UTF-8, code page 932 otherwise.
std::string ReadProfileValue(std::string_view file, std::string_view section, std::string_view key,
                             std::size_t buffer_size = kProfileBufferSize,
                             SystemTextEncoding rule = SettingsTextEncoding());

// The file with `key` in `section` set to `value`: an existing key keeps its place and
// spelling, a new key goes at the end of its section, a new section at the end of the file.
// Nothing when the value cannot be stored in a line (it holds a line break or a NUL, which would
// end the value or start a new key).
//
// A file with a UTF-8 byte-order mark stays so under either rule, with the mark, every other
// line keeping its bytes, and a UTF-16 file stays UTF-16 in its byte order, with its mark, for any
// value that is text: a file never holds two encodings. Otherwise the encoding follows `rule`.
// kUtf8: the file keeps its encoding (an empty one is UTF-8) and every other line keeps its bytes,
// unless a line of a code page 932 file cannot be written in it exactly; then the whole file
// becomes UTF-8, each line saying what it said and lines that are not code page 932 text dropped.
// kAnsiOrUtf16: a file without a mark, being code page 932, is written in it with every other line
// keeping its bytes, or, when a line cannot be written in it, or the bytes would read as other
// UTF-8 text, as UTF-16LE with a byte-order mark.
std::optional<std::string> WriteProfileValue(std::string_view file, std::string_view section,
                                             std::string_view key, std::string_view value,
                                             SystemTextEncoding rule = SettingsTextEncoding());

}  // namespace orindel::settings
