#include <windows.h>

#include <climits>

#include "base/ascii.h"
#include "base/code_page.h"
#include "base/utf8.h"

namespace orindel {
namespace {

constexpr UINT kJapaneseCodePage = 932;

using Wide = Result<std::u16string>;

std::error_code NotThisText() {
  return std::make_error_code(std::errc::illegal_byte_sequence);
}

// Why one of Windows' conversion functions failed: this text's fault, or the system's reason that
// it converts nothing (code page 932 not installed, say).
std::error_code ConversionFailure() {
  const DWORD error = ::GetLastError();
  if (error == ERROR_NO_UNICODE_TRANSLATION || error == ERROR_SUCCESS) {
    return NotThisText();
  }
  return {static_cast<int>(error), std::system_category()};
}

enum class Encoding { kUtf8, kUtf16Le, kCp932 };

std::optional<Encoding> EncodingNamed(std::string_view name) {
  const std::string upper = AsciiUpper(name);
  if (upper == "UTF-8" || upper == "UTF8") {
    return Encoding::kUtf8;
  }
  if (upper == "UTF-16LE") {
    return Encoding::kUtf16Le;
  }
  if (upper == "CP932" || upper == "WINDOWS-31J" || upper == "MS932") {
    return Encoding::kCp932;
  }
  return std::nullopt;
}

// Windows' table has a few single bytes that glibc's lacks (0x80 as U+0080; on some versions
// 0xA0 and 0xFD to 0xFF as U+F8F0 to U+F8F3). A name made of them would pass here and be refused
// on Linux, so they count as outside the code page on both.
bool OutsideSharedTable(std::u16string_view text) {
  for (const char16_t unit : text) {
    if (unit == 0x80 || (unit >= 0xF8F0 && unit <= 0xF8F3)) {
      return true;
    }
  }
  return false;
}

bool HasLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

Wide Cp932ToWide(std::string_view bytes) {
  if (bytes.empty()) {
    return std::u16string();
  }
  if (bytes.size() > INT_MAX) {
    return NotThisText();
  }
  const int size = static_cast<int>(bytes.size());
  const int length = ::MultiByteToWideChar(kJapaneseCodePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                           size, nullptr, 0);
  if (length <= 0) {
    return ConversionFailure();
  }
  std::u16string wide(static_cast<std::size_t>(length), u'\0');
  if (::MultiByteToWideChar(kJapaneseCodePage, MB_ERR_INVALID_CHARS, bytes.data(), size,
                            reinterpret_cast<wchar_t*>(wide.data()), length) != length) {
    return ConversionFailure();
  }
  if (OutsideSharedTable(wide)) {
    return NotThisText();
  }
  return wide;
}

Converted WideToCp932(std::u16string_view wide) {
  if (wide.empty()) {
    return std::string();
  }
  if (wide.size() > INT_MAX || OutsideSharedTable(wide)) {
    return NotThisText();
  }
  const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
  const int size = static_cast<int>(wide.size());
  // Without WC_NO_BEST_FIT_CHARS Windows writes a look-alike for a character the code page lacks
  // ("a" for "á"), and says nothing; with it, the default character stands there
  // and the flag tells.
  BOOL used_default = FALSE;
  const int length = ::WideCharToMultiByte(kJapaneseCodePage, WC_NO_BEST_FIT_CHARS, units, size,
                                           nullptr, 0, nullptr, &used_default);
  if (length <= 0) {
    return ConversionFailure();
  }
  if (used_default) {
    return NotThisText();
  }
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (::WideCharToMultiByte(kJapaneseCodePage, WC_NO_BEST_FIT_CHARS, units, size, bytes.data(),
                            length, nullptr, &used_default) != length) {
    return ConversionFailure();
  }
  if (used_default) {
    return NotThisText();
  }
  return bytes;
}

Wide ToWide(Encoding from, std::string_view text) {
  switch (from) {
    case Encoding::kUtf8: {
      auto wide = Utf16FromUtf8(text);
      if (!wide) {
        return NotThisText();
      }
      return std::move(*wide);
    }
    case Encoding::kUtf16Le: {
      if (text.size() % 2 != 0) {
        return NotThisText();
      }
      std::u16string wide(text.size() / 2, u'\0');
      for (std::size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[2 * i]) |
                                        static_cast<unsigned char>(text[2 * i + 1]) << 8);
      }
      if (HasLoneSurrogate(wide)) {
        return NotThisText();
      }
      return wide;
    }
    case Encoding::kCp932:
      return Cp932ToWide(text);
  }
  return std::make_error_code(std::errc::not_supported);
}

Converted FromWide(Encoding to, std::u16string_view wide) {
  switch (to) {
    case Encoding::kUtf8:
      if (HasLoneSurrogate(wide)) {
        return NotThisText();
      }
      return Utf8FromUtf16(wide);
    case Encoding::kUtf16Le: {
      std::string bytes;
      bytes.reserve(wide.size() * 2);
      for (const char16_t unit : wide) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
      }
      return bytes;
    }
    case Encoding::kCp932:
      return WideToCp932(wide);
  }
  return std::make_error_code(std::errc::not_supported);
}

}  // namespace

Converted ConvertTextOrError(const char* to, const char* from, std::string_view text) {
  const std::optional<Encoding> target = EncodingNamed(to);
  const std::optional<Encoding> source = EncodingNamed(from);
  if (!target || !source) {
    return std::make_error_code(std::errc::not_supported);
  }
  // Every conversion goes through UTF-16, the text of Windows' own functions.
  const Wide wide = ToWide(*source, text);
  if (!wide.ok()) {
    return wide.error();
  }
  return FromWide(*target, wide.value());
}

}  // namespace orindel
