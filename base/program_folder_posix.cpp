#include <filesystem>
#include <system_error>

#include "path_text.h"
#include "program_folder.h"

namespace orindel {

std::string ProgramFolder() {
  // The kernel's own link to the file the process runs, whatever folder it was started from
  // and whatever name it was started by.
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : Utf8FromPath(program.parent_path());
}

}  // namespace orindel
