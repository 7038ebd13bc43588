#pragma once

#include <string>
#include <system_error>

#include "base/result.h"

namespace orindel {

// The folder that holds the running program file, as UTF-8, without a trailing separator (but
// for a root: "/", "C:\"); empty when the system cannot tell.
std::string ProgramFolder();

// The user's own folder for this program's settings, as UTF-8, whether it exists yet or not:
// $XDG_CONFIG_HOME/orindel on Linux ($HOME/.config/orindel when that is unset, empty or not an
// absolute path), %APPDATA%\Orindel on Windows (the roaming application data the system names).
// Empty when the system cannot tell.
std::string UserSettingsFolder();

// The folder where the user keeps documents, as UTF-8: the home folder on Linux ($HOME when it is
// an absolute path, else the user database's), the Documents folder the system names on Windows.
// Empty when the system cannot tell.
std::string UserDocumentsFolder();

// Makes the folder at `path` (UTF-8, absolute), with whatever of its parents is missing, each
// open to this user alone on Linux (0700) and with its parent's access list on Windows. Nothing
// to do, and success, when a folder already stands there; an error when anything else does.
Result<void> MakeUserFolder(const std::string& path);

}  // namespace orindel
