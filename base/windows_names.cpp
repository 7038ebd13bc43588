#include "windows_names.h"

#include <string>

#include "ascii.h"

namespace orindel {

bool IsForbiddenInWindowsNames(char c) {
  return static_cast<unsigned char>(c) < 0x20 ||
         std::string_view("\"<>:|?*\\/").find(c) != std::string_view::npos;
}

bool IsWindowsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') {
    base.remove_suffix(1);
  }
  const std::string upper = AsciiUpper(base);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") {
    return true;
  }
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace orindel
