#pragma once

#include <chrono>
#include <string>

#include "base/path_text.h"

// Path rules of the settings and the choosers, with the platform's separator ("/" on Linux, "\\"
// on Windows).
namespace orindel::settings {

inline constexpr char kSeparator = kPathSeparator;

// The path without trailing blanks, ending in the separator: "/data  " gives "/data/", "/"
// stays "/", and the empty text gives "/".
std::string WithTrailingSeparator(std::string path);

// True when the path names a folder that can be listed; false for a file, a missing path, a
// folder that may not be listed, or one on a mount that has not answered within
// kFolderAnswerTime. Never fails. The listing runs on a thread of its own, which is left to end
// by itself when the mount never answers, so that the window starts all the same. The time is
// long enough for a folder on a busy machine (under Wine on two busy cores, listing one took more
// than two seconds), so that only a mount that hangs runs out of it.
inline constexpr std::chrono::milliseconds kFolderAnswerTime{10000};
bool FolderExists(std::string path);

// The folder part of a file's path: everything before the last separator, without a trailing
// one, except that the root stays the root. "/data/movie.avi" gives "/data", "/movie.avi" gives
// "/", "movie.avi" gives the empty text; on Windows "C:\\movie.avi" gives "C:\\".
std::string FolderOfPath(std::string path);

}  // namespace orindel::settings
