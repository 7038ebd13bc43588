#pragma once

// Starts a program the way a user's shell would, without a shell in between, and collects what it
// prints.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orindel::testing {

struct ProcessResult {
  int exit_status = -1;  // the exit code, or -1 when a signal ended the process
  std::string out;
  std::string err;
};

struct ProcessOptions {
  std::filesystem::path working_folder;          // empty: the test's own
  std::map<std::string, std::string> variables;  // added to, or replacing, the test's environment
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// orindel-split, as built next to the tests, with `args`.
ProcessResult RunSplitter(const std::vector<std::string>& args, const ProcessOptions& options = {});

// The orindel-split built beside the tests (one folder up from them), as UTF-8.
std::string SplitterPath();

}  // namespace orindel::testing
