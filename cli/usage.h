#pragma once

// The command line's usage errors and help, in the user's language: what CLI11's parse found, in
// our own words.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "words/command_line_words.h"

namespace orindel::cli {

using words::UsageFault;
using words::UsageProblem;

// What was wrong with `arguments` (the program's name first), from the kind of error the parse of
// `app` ended with and from what the parse left behind: the words that no command took come
// first, whatever else was wrong. `rejected` is what a value's own check said, when one refused
// it.
UsageProblem FindUsageProblem(const CLI::App& app, const CLI::ParseError& error,
                              const std::vector<std::string>& arguments,
                              const UsageProblem& rejected);

// The columns of a terminal that `utf8` takes: two for the wide characters of East Asian text
// (kana, kanji, the full-width forms), one for any other.
std::size_t DisplayWidth(std::string_view utf8);

// The help's headings and labels in the user's language, with its columns lined up by the width
// a terminal gives the text rather than by its bytes.
std::shared_ptr<CLI::Formatter> HelpFormatter();

}  // namespace orindel::cli
