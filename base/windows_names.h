#pragma once

#include <string_view>

// The file names Windows cannot hold. The join script is run by Windows' command interpreter
// and the pieces may be copied to a Windows disk, so these decide which names a split takes.
namespace orindel {

// < > : " / \ | ? * and the control characters 0x01 to 0x1F (and NUL).
bool IsForbiddenInWindowsNames(char c);

// What the messages show of that rule.
inline constexpr std::string_view kForbiddenCharactersShown =
    "\" < > : | ? * \\ / and control characters";

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to COM9 and LPT1 to LPT9, and COM¹ to COM³ and LPT¹
// to LPT³ with the superscript digits. A name (UTF-8) is one of them when what stands before its
// first dot, with blanks at its end dropped, matches without regard to case: "aux.txt",
// "Nul.tar.gz", "com1 .log", "conout$.txt" and "lpt².txt" all open the device instead of a file.
bool IsWindowsDeviceName(std::string_view name);

// What the messages show of that rule.
inline constexpr std::string_view kDeviceNamesShown =
    "CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to COM9, LPT1 to LPT9";

}  // namespace orindel
