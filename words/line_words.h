#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "words/phrase.h"

// Parts of the command line's lines that the split's words and the join's share.
namespace orindel::words {

// A folder given on the command line that cannot be opened, in the words that fit the reason: a
// loop of links or a name too long is no folder that is missing.
Phrase FolderProblem(const std::filesystem::path& folder, const std::error_code& error);

// Where in a file a reason was found, after the reason: nothing for no line in particular.
Phrase AtLine(std::size_t line);

// "stopped by SIGINT", 「SIGINT で中止しました」.
Phrase StoppedBy(std::string_view stopped_by);

}  // namespace orindel::words
