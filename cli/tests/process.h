#pragma once

// orindel-split, started as a user's shell starts it, and what it prints.

#include <string>
#include <vector>

#include "test_support/process_runner.h"

namespace orindel::testing {

// orindel-split, as built next to the tests, with `args`; its output as TextFromPipe reads it.
ProcessResult RunSplitter(const std::vector<std::string>& args, const ProcessOptions& options = {});

// The orindel-split built beside the tests (one folder up from them), as UTF-8.
std::string SplitterPath();

}  // namespace orindel::testing
