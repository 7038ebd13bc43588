#pragma once

#include <string>
#include <system_error>

#include "base/user_language.h"

namespace orindel::words {

// The reason of a failure in our own words, the same for every system's code of it (errno on
// Linux, Windows' error codes there), so that a reason reads alike on both and names what the
// user sees: a missing folder is no missing "file". English as a phrase that follows a colon
// ("no such file or folder"), Japanese as a sentence ("ファイルまたはフォルダが見つかりません。").
// A reason that has no words of ours is the system's own (ErrorText); none for no error.
std::string FailureReason(const std::error_code& error, Language language);

}  // namespace orindel::words
