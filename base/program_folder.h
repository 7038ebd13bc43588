#pragma once

#include <string>

namespace orindel {

// The folder that holds the running program file, without a trailing separator (but "/"); empty
// when the system cannot tell.
std::string ProgramFolder();

}  // namespace orindel
