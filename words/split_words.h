#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/split_run.h"
#include "words/phrase.h"

// What the user is told of a split that failed, in both of its forms from the one entry of each
// failure: the window's message box (in Japanese, as the whole window is) and the command line's
// line (in either language).
namespace orindel::words {

// The window's message box: what failed, a blank line, the file or folder concerned, and further
// lines each after a blank one: why, and, for a failure during the run, what became of the files
// it had written. `group_separator` groups the digits of the sizes a lack of space names.
std::string SplitFailureBox(const SplitError& error, std::string_view group_separator);

// The command line's one line, without the program's name in front. Paths stand in single quotes
// as the system gives them; the reason follows after a colon.
Phrase SplitFailureLine(const SplitError& error);

// A source that cannot be opened, or is no file that can be split.
Phrase CannotOpenLine(const std::filesystem::path& path, const std::error_code& error);

// No count from 2 to 99 gives pieces of at most `max_size` bytes; with the source's length when
// known.
Phrase NoCountFitsLine(const std::filesystem::path& source,
                       std::optional<std::int64_t> source_length, std::int64_t max_size,
                       std::int64_t smallest_largest);

// For a split that a stop request stopped: which one ("SIGINT", "Ctrl+C"), and what became of
// the files.
Phrase StoppedSplitLine(const SplitError& error, std::string_view stopped_by);

// For a split that a stop request stopped before it wrote anything.
Phrase StoppedBeforeWritingLine(std::string_view stopped_by);

}  // namespace orindel::words
