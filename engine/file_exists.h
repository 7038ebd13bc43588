#pragma once

#include <string>

#include "base/file_system.h"

namespace orindel {

// True when the entry `name` of the open folder `folder` can be opened for reading and is not a
// folder (a link to such a file counts). Never blocks (a FIFO counts as readable) and never fails.
// The split finds what an earlier one left with it.
bool FileExists(const Folder& folder, const std::string& name);

}  // namespace orindel
