/*
 * Runs a child to its end; Wait drains the pipe, so the output is complete when copied.
 */
#include "child_process.h"

namespace orindel::testing {

ChildResult RunChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments) {
  ChildProcess child(program, arguments);
  const int status = child.Wait();
  return {status, child.output()};
}

}  // namespace orindel::testing
