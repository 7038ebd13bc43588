#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orindel::words {

// `text` as it may go to a terminal: control characters (C0, DEL, C1) and bytes that are not
// UTF-8 become escapes ("\t", "\x1B"), so that a file name can never move the cursor, change
// colours or retitle the window.
std::string TerminalText(std::string_view text);

// A path as the command line's sentences name it: in single quotes as the system gives it, fit
// for a terminal.
std::string QuotedPath(const std::filesystem::path& path);

// Characters that a terminal takes as commands: C0, DEL and C1.
bool IsControl(std::string_view character);

}  // namespace orindel::words
