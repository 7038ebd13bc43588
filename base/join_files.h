#pragma once

#include <string>
#include <system_error>
#include <vector>

#include "file_system.h"
#include "result.h"

// What the join needs of a folder beyond the operations of file_system.h.
namespace orindel {

// The names of the entries in `folder` (UTF-8), "." and ".." left out, in no particular order.
// Needs the right to list the folder, which Folder::Open does not ask for.
Result<std::vector<std::string>, std::error_code> EntryNames(const Folder& folder);

}  // namespace orindel
