#pragma once

#include <string>

namespace orindel {

// The folder that holds the running program file, as UTF-8, without a trailing separator (but
// for a root: "/", "C:\"); empty when the system cannot tell.
std::string ProgramFolder();

}  // namespace orindel
