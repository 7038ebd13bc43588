#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/user_language.h"
#include "words/phrase.h"

namespace orindel::cli {

// The process's exit status: the work was done, it failed (a message says why), or the command
// line asked for something that cannot be done.
enum ExitStatus : int { kExitDone = 0, kExitFailed = 1, kExitUsage = 2 };

inline constexpr std::string_view kProgramName = "orindel-split";

// The language the user reads (UserLanguage), taken once.
Language MessageLanguage();

// `phrase` in the user's language.
std::string InUserLanguage(const words::Phrase& phrase);

// "orindel-split: MESSAGE" on standard error, in the user's language.
void PrintError(std::string_view message);
void PrintError(const words::Phrase& message);

// Flushes standard output; false, after a message that says why, when what was written to it was
// lost.
bool FlushStandardOutput();

struct SplitCommand {
  std::string source;
  std::optional<int> parts;              // exactly one of these two is set
  std::optional<std::int64_t> max_size;  // bytes
  std::string folder = ".";
  bool quiet = false;
  bool sync = true;        // done only once the files are on the disk
  bool checksums = false;  // NAME.sha256 too
};

int RunSplit(const SplitCommand& command);
int RunPlan(const std::string& source, int parts);
int RunJoin(const std::string& script, const std::string& folder);
int RunVerify(const std::string& script);

}  // namespace orindel::cli
