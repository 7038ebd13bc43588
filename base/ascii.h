#pragma once

#include <string>
#include <string_view>

// ASCII case, for names that the system compares without regard to case (stored property keys,
// profile keys, device names). Only A to Z change: in UTF-8 and code page 932 alike a byte below
// 0x80 is always a whole character, so other text passes through untouched.
namespace orindel {

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    c = AsciiLower(c);
  }
  return lower;
}

inline std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    c = AsciiUpper(c);
  }
  return upper;
}

}  // namespace orindel
