#include "program_folder.h"

#include <filesystem>
#include <system_error>

namespace orindel {

std::string ProgramFolder() {
  // The kernel's own link to the file the process runs, whatever folder it was started from
  // and whatever name it was started by.
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

}  // namespace orindel
