/*
 * Puts the splitter's path ahead of the caller's arguments, hands the whole to RunProcess, and
 * passes both captured streams through TextFromPipe, so callers get decoded text rather than raw
 * pipe bytes.
 */
#include "cli/tests/process.h"

#include "base/path_text.h"
#include "base/program_folder.h"

namespace orindel::testing {

std::string SplitterPath() {
  return Utf8FromPath(PathFromUtf8(ProgramFolder()).parent_path() / ORINDEL_SPLIT_NAME);
}

ProcessResult RunSplitter(const std::vector<std::string>& args, const ProcessOptions& options) {
  std::vector<std::string> argv = {SplitterPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessResult result = RunProcess(argv, options);
  result.out = TextFromPipe(result.out);
  result.err = TextFromPipe(result.err);
  return result;
}

}  // namespace orindel::testing
