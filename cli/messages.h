#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/user_language.h"
#include "engine/join_run.h"
#include "engine/split_run.h"

namespace orindel::cli {

// Sentences for the user in the user's language (MessageLanguage), without the program's name in
// front. Paths stand in single quotes as the system gives them; the reason follows after a colon,
// in our own words where we have them (FailureReason), otherwise in the system's.
//
// The messages of each failure stand here in both languages side by side, one table for the
// whole program: the Windows build has no gettext to take a catalogue from.

// The language the user reads (UserLanguage), taken once.
Language MessageLanguage();

// A stop request or the list of them, as base names them ("SIGINT", "logging off"), in the
// user's language.
std::string StopRequestText(std::string_view english);
// The Japanese of StopRequestText followed by `rest` ("で中止しました"): a space parts them only
// after a Latin name ("SIGINT で", "シャットダウンで").
std::string StopRequestBefore(std::string_view english, std::string_view rest);

std::string QuotedPath(const std::filesystem::path& path);

// `text` as it may go to a terminal: control characters (C0, DEL, C1) and bytes that are not
// UTF-8 become escapes ("\t", "\x1B"), so that a file name can never move the cursor, change
// colours or retitle the window.
std::string TerminalText(std::string_view text);
std::string CannotOpenMessage(const std::filesystem::path& path, const std::error_code& error);
std::string SplitErrorMessage(const SplitError& error);
// For a split that a stop request stopped: which one ("SIGINT", "Ctrl+C"), and what became of
// the files.
std::string StoppedMessage(const SplitError& error, std::string_view stopped_by);
// For a split that a stop request stopped before it wrote anything.
std::string StoppedBeforeWritingMessage(std::string_view stopped_by);
// The two commands that read a split's pieces: join, which writes the file (and after a failure
// says that it wrote nothing), and verify, which writes nothing anyway.
enum class PiecesCommand { kJoin, kVerify };
// For a join that a stop request stopped, which removed its temporary file, or a check of the
// pieces.
std::string StoppedJoinMessage(std::string_view stopped_by,
                               PiecesCommand command = PiecesCommand::kJoin);
// Standard output could not be written.
std::string StandardOutputFailure(const std::error_code& error);
// No count from 2 to 99 gives pieces of at most `max_size` bytes; with the source's length when
// known.
std::string NoCountFitsMessage(const std::filesystem::path& source,
                               std::optional<std::int64_t> source_length, std::int64_t max_size,
                               std::int64_t smallest_largest);
std::string JoinErrorMessage(const JoinError& error, PiecesCommand command = PiecesCommand::kJoin);
// What a check of the pieces found of one: "NAME[01].bun: good", "…: damaged", "…: missing".
std::string PieceCheckLine(const PieceCheck& check);
// For a check whose pieces were not all good, or whose whole was not.
std::string VerifyFailureMessage(const VerifyResult& result);

// What was wrong with a command line, found from the parse: the kind of fault and the words of
// the command line (or the option's name) that it concerns.
enum class UsageFault {
  kNoCommand,     // no words
  kUnexpected,    // the words that no command or option takes, in the order given
  kRepeated,      // the option given more than once
  kNoValue,       // the option given last, without its value
  kFlagValue,     // the flag, and the value given to it
  kRequired,      // what is missing: one name, or two of which either will do
  kExcluded,      // the two options that cannot go together
  kBadValue,      // the option, and what its check said of the value
  kNotUnderstood  // no words: a fault the parse reports that this program never sets up
};
struct UsageProblem {
  UsageFault fault = UsageFault::kNotUnderstood;
  std::vector<std::string> words;
};
std::string UsageProblemMessage(const UsageProblem& problem);

}  // namespace orindel::cli
