#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// The standard streams and the arguments of a command-line program, with the program's text in
// UTF-8 on every system.
namespace orindel {

enum class StandardStream { kOutput, kError };

// Readies standard output and standard error for the program's text; call it before anything is
// written. On Linux the user's locale is read for the terminal's encoding. On Windows they are
// put in binary mode, so that the C runtime adds nothing to what WriteText writes.
void PrepareStandardStreams();

// Whether `stream` goes to a terminal that a person reads (a console on Windows), rather than to
// a file, a pipe or a device such as NUL.
bool IsTerminal(StandardStream stream);

// Switches the terminal behind `stream` to taking the ANSI escapes that move the cursor and
// erase ("\x1b[K"), where it needs switching (Windows' console); false where it cannot take them.
bool EnableTerminalEscapes(StandardStream stream);

// Writes the UTF-8 `text` to `stream`. A Windows console is given the characters themselves, as
// UTF-16, since it would read bytes in its own code page; bytes that are not UTF-8 reach it as
// U+FFFD. On Linux the bytes are those of the user's locale (LC_ALL, LC_CTYPE, LANG): UTF-8 for
// a UTF-8 locale or the C locale, otherwise its encoding, such as EUC-JP or Shift_JIS. On
// Windows a file or a pipe gets the bytes of the code page cmd's own commands write there, the
// console's output code page or without a console the OEM code page (932 on Japanese Windows),
// with "\r\n" line ends. A character the encoding lacks is written "<U+XXXX>", a byte that is
// not UTF-8 "\xNN". The error when the write failed: the C runtime's (errno) for
// its stream, the system's for a console.
Result<void> WriteText(StandardStream stream, std::string_view text);

// The program's arguments as UTF-8, its own name first. On Windows main's argv is in the ANSI
// code page and has lost what that cannot hold ("??.txt"), so they are taken again from the
// wide command line (split by CommandLineToArgvW, which takes quotes and backslashes as the C
// runtime does).
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace orindel
