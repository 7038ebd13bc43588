#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "join_run.h"
#include "split_run.h"

namespace orindel::cli {

// English sentences for the user, without the program's name in front. Paths stand in single
// quotes as the system gives them; the system's reason follows after a colon.
std::string QuotedPath(const std::filesystem::path& path);

// `text` as it may go to a terminal: control characters (C0, DEL, C1) and bytes that are not
// UTF-8 become escapes ("\t", "\x1B"), so that a file name can never move the cursor, change
// colours or retitle the window.
std::string TerminalText(std::string_view text);
std::string CannotOpenMessage(const std::filesystem::path& path, const std::error_code& error);
std::string SplitErrorMessage(const SplitError& error);
// For a split that a stop request stopped: which one ("SIGINT", "Ctrl+C"), and what became of
// the files.
std::string StoppedMessage(const SplitError& error, std::string_view stopped_by);
std::string JoinErrorMessage(const JoinError& error);

}  // namespace orindel::cli
