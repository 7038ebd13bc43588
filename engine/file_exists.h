#pragma once

#include <string>

namespace orindel {

// True when `path` names something that can be opened for reading and is not a folder. One
// trailing separator is dropped first. Never blocks (a FIFO counts as readable) and never fails.
bool FileExists(const std::string& path);

}  // namespace orindel
