#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "join_run.h"
#include "split_run.h"

namespace orindel::cli {

// English sentences for the user, without the program's name in front. Paths stand in single
// quotes as the system gives them; the system's reason follows after a colon.
std::string QuotedPath(const std::filesystem::path& path);
std::string CannotOpenMessage(const std::filesystem::path& path, const std::error_code& error);
std::string SplitErrorMessage(const SplitError& error);
std::string JoinErrorMessage(const JoinError& error);

}  // namespace orindel::cli
