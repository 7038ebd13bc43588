#include "settings/ini_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/code_page.h"
#include "base/utf8.h"

namespace orindel::settings {

namespace {

struct Line {
  std::string text;    // UTF-8, without its line end
  std::string ending;  // "\r\n", "\r", "\n" or "" (the last line of a file may have none)
  bool readable = true;
  // The bytes of a code page 932 line as the file holds them, until the line is rewritten.
  // Decoding and encoding again need not give them back (two forms of one character become
  // one), so a line the write does not own is copied, not converted. Also the bytes of a line
  // of a marked UTF-8 file that are no UTF-8, which stay as they were.
  std::optional<std::string> original{};
};

// kUtf8Marked: UTF-8 after its byte-order mark, as Notepad saves a file "UTF-8 with BOM". The two
// UTF-16 forms always have their mark; big-endian is Notepad's "UTF-16 BE".
enum class Encoding { kUtf8, kUtf8Marked, kCp932, kUtf16Le, kUtf16Be };

bool IsUtf16(Encoding encoding) {
  return encoding == Encoding::kUtf16Le || encoding == Encoding::kUtf16Be;
}

constexpr std::string_view kUtf8Mark = "\xef\xbb\xbf";

struct ParsedFile {
  std::vector<Line> lines;
  Encoding encoding = Encoding::kUtf8;
};

// Windows reads a file with a UTF-16 byte-order mark as UTF-16 (little- or big-endian, as the
// mark says) and any other as ANSI text, and so does this program under Windows' rule: code page
// 932 bytes can also be valid UTF-8 ("ﾃｱ" is C3 B1, which is "ñ"), and there a file without the
// mark is Windows' own. Under Linux's rule text that is valid UTF-8 is taken as UTF-8 (files this
// program starts), the rest as code page 932 (what earlier runs on Windows wrote). A UTF-8
// byte-order mark says UTF-8 under either rule: no code page 932 text starts with those bytes
// (EF BB is no character there).
//
// A file's encoding, and its text without its byte-order mark: a UTF-16 file's converted to UTF-8,
// any other's where it starts in the file.
struct FileText {
  Encoding encoding;
  std::size_t mark = 0;                    // the byte-order mark's length
  std::optional<std::string> converted{};  // a UTF-16 file's text
};

constexpr std::string_view kUtf16LeMark = "\xff\xfe";
constexpr std::string_view kUtf16BeMark = "\xfe\xff";

// The units of a UTF-16 file after its mark, in the byte order of `encoding`.
std::u16string Utf16Units(std::string_view file, Encoding encoding) {
  const int high = encoding == Encoding::kUtf16Le ? 1 : 0;
  std::u16string wide;
  for (std::size_t i = 2; i + 1 < file.size(); i += 2) {
    wide += static_cast<char16_t>(static_cast<unsigned char>(file[i + 1 - high]) |
                                  (static_cast<unsigned char>(file[i + high]) << 8));
  }
  return wide;
}

FileText TakeEncoding(std::string_view file, SystemTextEncoding rule) {
  if (file.starts_with(kUtf8Mark)) {
    return {Encoding::kUtf8Marked, kUtf8Mark.size()};
  }
  // Either UTF-16 mark says UTF-16 in its byte order, as it does to Windows' profile functions;
  // neither starts code page 932 text or UTF-8. The mark alone decides: a file of odd length is
  // still UTF-16, and its last byte, half a character, is no text. Taken otherwise, a write that
  // adds lines could give it an even length, and the next read would find the mark and lose the
  // values.
  for (const auto& [mark, encoding] :
       {std::pair{kUtf16LeMark, Encoding::kUtf16Le}, std::pair{kUtf16BeMark, Encoding::kUtf16Be}}) {
    if (file.starts_with(mark)) {
      return {encoding, mark.size(), Utf8FromUtf16(Utf16Units(file, encoding))};
    }
  }
  return {rule == SystemTextEncoding::kUtf8 && IsValidUtf8(file) ? Encoding::kUtf8
                                                                 : Encoding::kCp932};
}

// One line's text, `raw` without its ending, as the file's encoding reads it.
Line ReadLine(std::string_view raw, Encoding encoding) {
  Line line;
  if (encoding == Encoding::kUtf8Marked && !IsValidUtf8(raw)) {
    // Another program's line that is no text: never a section or a key, and kept as it is.
    line.text = std::string(raw);
    line.original = std::string(raw);
    line.readable = false;
  } else if (encoding != Encoding::kCp932) {
    line.text = std::string(raw);
  } else {
    line.original = std::string(raw);
    if (auto text = DecodeCp932(raw)) {
      line.text = std::move(*text);
    } else {
      line.text = std::string(raw);
      line.readable = false;
    }
  }
  return line;
}

ParsedFile Parse(std::string_view bytes, SystemTextEncoding rule) {
  ParsedFile parsed;
  const FileText taken = TakeEncoding(bytes, rule);
  parsed.encoding = taken.encoding;
  const std::string_view file =
      taken.converted ? std::string_view(*taken.converted) : bytes.substr(taken.mark);
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find_first_of("\r\n", start);
    std::string_view raw;
    std::string ending;
    if (end == std::string_view::npos) {
      raw = file.substr(start);
      start = file.size();
    } else {
      raw = file.substr(start, end - start);
      const std::size_t length = file.compare(end, 2, "\r\n") == 0 ? 2 : 1;
      ending = std::string(file.substr(end, length));
      start = end + length;
    }
    Line line = ReadLine(raw, parsed.encoding);
    line.ending = std::move(ending);
    parsed.lines.push_back(std::move(line));
  }
  return parsed;
}

bool IsProfileSpace(char c) {
  return (c >= '\t' && c <= '\r') || c == ' ' || c == '\x1a';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsProfileSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsProfileSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// In UTF-8 a byte below 0x80 is always a whole character, so folding bytes folds only ASCII
// letters and leaves every other character to match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

// The name of the section that a line opens: between "[" and the last "]", trimmed.
std::optional<std::string_view> SectionName(const Line& line) {
  const std::string_view text = Trim(line.text);
  if (!line.readable || text.empty() || text.front() != '[') {
    return std::nullopt;
  }
  std::string_view name = text.substr(1);
  if (const auto close = name.rfind(']'); close != std::string_view::npos) {
    name = name.substr(0, close);
  }
  return Trim(name);
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> KeyOf(const Line& line) {
  const std::string_view text = Trim(line.text);
  if (!line.readable || text.empty() || text.front() == ';' || text.front() == '[') {
    return std::nullopt;
  }
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) {
    return std::nullopt;
  }
  return KeyLine{Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

struct Found {
  std::optional<std::size_t> section;  // the header line
  std::size_t section_end = 0;         // the line after the section's last line
  std::optional<std::size_t> key;
};

Found FindSection(const std::vector<Line>& lines, std::string_view section) {
  Found found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i]);
    if (!name) {
      continue;
    }
    if (found.section) {
      found.section_end = i;
      return found;
    }
    if (SameName(*name, section)) {
      found.section = i;
    }
  }
  if (!found.section) {
    return found;
  }
  found.section_end = lines.size();
  return found;
}

// The line of `key` in the section that `section` found; nothing when the section has none.
std::optional<std::size_t> FindKey(const std::vector<Line>& lines, std::string_view key,
                                   const Found& section) {
  for (std::size_t i = *section.section + 1; i < section.section_end; ++i) {
    if (const auto entry = KeyOf(lines[i]); entry && SameName(entry->key, key)) {
      return i;
    }
  }
  return std::nullopt;
}

// Bytes that a character of `text` starting at `i` takes in the file's own encoding.
std::size_t EncodedWidth(std::string_view text, std::size_t i, std::size_t utf8_length,
                         Encoding encoding) {
  if (encoding != Encoding::kCp932) {
    return utf8_length;
  }
  if (utf8_length == 1) {
    return 1;
  }
  // Half-width katakana (U+FF61 to U+FF9F) are single bytes in code page 932.
  const auto b0 = static_cast<unsigned char>(text[i]);
  const auto b1 = static_cast<unsigned char>(text[i + 1]);
  const auto b2 = static_cast<unsigned char>(text[i + 2]);
  const bool half_width =
      utf8_length == 3 && b0 == 0xEF && ((b1 == 0xBD && b2 >= 0xA1) || (b1 == 0xBE && b2 <= 0x9F));
  return half_width ? 1 : 2;
}

// The value as a read into a buffer of `buffer_size` bytes gives it: the text before a NUL, at
// most buffer_size - 1 bytes in the file's encoding, and never half a character.
std::string Cut(std::string_view value, std::size_t buffer_size, Encoding encoding) {
  if (const auto nul = value.find('\0'); nul != std::string_view::npos) {
    value = value.substr(0, nul);
  }
  const std::size_t limit = buffer_size == 0 ? 0 : buffer_size - 1;
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < value.size()) {
    // A byte that starts no character is passed over as one.
    const std::size_t length = std::max<std::size_t>(Utf8CharacterLength(value.substr(i)), 1);
    const std::size_t width = EncodedWidth(value, i, length, encoding);
    if (used + width > limit) {
      break;
    }
    used += width;
    i += length;
  }
  return std::string(value.substr(0, i));
}

// The lines as a file in `encoding`, or nothing when a line's text cannot be written in it
// exactly. A line that is not text stays only where its own bytes can be copied.
std::optional<std::string> Serialise(const std::vector<Line>& lines, Encoding encoding) {
  std::string out(encoding == Encoding::kUtf8Marked ? kUtf8Mark : std::string_view());
  for (const auto& line : lines) {
    if ((encoding == Encoding::kCp932 || encoding == Encoding::kUtf8Marked) && line.original) {
      out += *line.original;
    } else if (!line.readable) {
      continue;
    } else if (encoding == Encoding::kCp932) {
      const auto bytes = EncodeCp932(line.text);
      if (!bytes) {
        return std::nullopt;
      }
      out += *bytes;
    } else {
      out += line.text;
    }
    out += line.ending;
  }
  if (IsUtf16(encoding)) {
    const auto wide = Utf16FromUtf8(out);
    if (!wide) {
      return std::nullopt;
    }
    const bool little = encoding == Encoding::kUtf16Le;
    std::string bytes(little ? kUtf16LeMark : kUtf16BeMark);
    for (const char16_t unit : *wide) {
      const auto low = static_cast<char>(unit & 0xFF);
      const auto high = static_cast<char>(unit >> 8);
      bytes += little ? low : high;
      bytes += little ? high : low;
    }
    return bytes;
  }
  return out;
}

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The lines as a file, in the encoding `rule` chooses for a file that was in `encoding`.
std::optional<std::string> Encoded(const std::vector<Line>& lines, Encoding encoding,
                                   SystemTextEncoding rule) {
  if (encoding == Encoding::kUtf8Marked) {
    // The mark says how the file is to be read, on either system, and every character has a
    // place in UTF-8: the file stays as it was saved, mark and all.
    return Serialise(lines, encoding);
  }
  if (rule == SystemTextEncoding::kAnsiOrUtf16) {
    // What Windows' profile functions read: code page 932, or UTF-16LE where a line does not fit
    // it; a UTF-16 file stays in its byte order, as they keep it. Code page 932 bytes that are
    // other UTF-8 text would read back wrongly here.
    if (IsUtf16(encoding)) {
      return Serialise(lines, encoding);
    }
    auto out = Serialise(lines, Encoding::kCp932);
    if (out && (IsAscii(*out) || !IsValidUtf8(*out))) {
      return out;
    }
    return Serialise(lines, Encoding::kUtf16Le);
  }
  // The file stays in its encoding so that the lines of other programs keep their bytes. A
  // value that code page 932 lacks turns the whole file to UTF-8 rather than lose the value:
  // a file holds one encoding, and every line still says what it said. Code page 932 bytes
  // that happen to be valid UTF-8 go the same way, since the next read would take them so.
  if (encoding != Encoding::kUtf8) {
    auto out = Serialise(lines, encoding);
    if (out && !(encoding == Encoding::kCp932 && IsValidUtf8(*out))) {
      return out;
    }
  }
  return Serialise(lines, Encoding::kUtf8);
}

}  // namespace

std::string ReadProfileValue(std::string_view file, std::string_view section, std::string_view key,
                             std::size_t buffer_size, SystemTextEncoding rule) {
  const ParsedFile parsed = Parse(file, rule);
  Found found = FindSection(parsed.lines, section);
  if (!found.section) {
    return {};
  }
  found.key = FindKey(parsed.lines, key, found);
  if (!found.key) {
    return {};
  }
  return Cut(Unquoted(KeyOf(parsed.lines[*found.key])->value), buffer_size, parsed.encoding);
}

std::optional<std::string> WriteProfileValue(std::string_view file, std::string_view section,
                                             std::string_view key, std::string_view value,
                                             SystemTextEncoding rule) {
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  ParsedFile parsed = Parse(file, rule);
  std::vector<Line>& lines = parsed.lines;
  const std::string entry = std::string(key) + "=" + std::string(value);
  Found found = FindSection(lines, section);
  if (found.section) {
    found.key = FindKey(lines, key, found);
  }
  if (found.key) {
    // The key keeps its place and the spelling it has in the file.
    Line& line = lines[*found.key];
    line.text = std::string(KeyOf(line)->key) + "=" + std::string(value);
    line.original.reset();
  } else {
    std::size_t at = lines.size();
    std::vector<Line> added;
    if (found.section) {
      // After the section's last line that is not blank.
      at = *found.section + 1;
      for (std::size_t i = *found.section + 1; i < found.section_end; ++i) {
        if (!Trim(lines[i].text).empty()) {
          at = i + 1;
        }
      }
    } else {
      added.push_back({"[" + std::string(section) + "]", "\r\n"});
    }
    added.push_back({entry, "\r\n"});
    if (at > 0 && lines[at - 1].ending.empty()) {
      lines[at - 1].ending = "\r\n";
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  }
  return Encoded(lines, parsed.encoding, rule);
}

}  // namespace orindel::settings
