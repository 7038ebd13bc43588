#include "base/windows_names.h"

#include <string>

#include "base/ascii.h"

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
  // CONIN$ and CONOUT$ open the console's input and output as CON does.
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$") {
    return true;
  }
  if (!upper.starts_with("COM") && !upper.starts_with("LPT")) {
    return false;
  }
  // Windows 10 and 11 read the superscripts ¹ ² ³ of Latin-1 as port digits too, so "COM¹" opens
  // a port like "COM1". The other superscripts ("COM⁴") and the digit 0 do not.
  const std::string_view digit = std::string_view(upper).substr(3);
  return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "¹" ||
         digit == "²" || digit == "³";
}

}  // namespace orindel
