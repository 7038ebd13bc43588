#pragma once

#include <string>
#include <system_error>

#include "file_system.h"

// What the settings file needs of the files and folders beyond file_system.h.
namespace orindel {

// Removes the link at `name` itself, and never what it points at, which stays as it was. On
// Windows that includes a link to a folder (a junction among them), which no file can be renamed
// over and RemoveEntry, being for files, does not remove. errc::invalid_argument, and nothing
// removed, when the entry is no link; errc::no_such_file_or_directory when there is none.
std::error_code RemoveLink(const Folder& folder, const std::string& name);

}  // namespace orindel
