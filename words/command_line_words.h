#pragma once

#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "words/phrase.h"

// The command line's own texts, in both languages: its help, its usage errors and the words of
// its output that no failure of the engine's says.
namespace orindel::words {

// A stop request or the list of them, as base names them ("SIGINT", "logging off"), in the
// user's language.
Phrase StopRequestText(std::string_view english);
// The Japanese of StopRequestText followed by `rest` ("で中止しました"): a space parts them only
// after a Latin name ("SIGINT で", "シャットダウンで").
std::string StopRequestBefore(std::string_view english, std::string_view rest);

// Standard output could not be written.
Phrase StandardOutputFailure(const std::error_code& error);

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
Phrase UsageProblemLine(const UsageProblem& problem);

// A first word that is no command; `word` is quoted.
Phrase UnknownCommandLine(std::string_view word);

// "Run 'orindel-split --help' for more information.", its line end included.
Phrase HelpHint(std::string_view program);

// What the checks of the values say of one they refuse; `text` is the value as given.
Phrase NotAPieceCount(std::string_view text);
Phrase NotASize(std::string_view text);

// The help's texts that stand by themselves: what the program, each command and each option is.
enum class HelpText {
  kProgram,
  kOptions,  // the heading of a command's options
  kHelpOption,
  kCommands,  // the heading of the commands
  kVersionOption,
  kExitStatus,
  kSplit,
  kSource,
  kParts,
  kMaxSize,
  kSplitFolder,
  kQuiet,
  kChecksums,
  kNoSync,
  kPlan,
  kJoin,
  kJoinScript,
  kJoinFolder,
  kVerify,
  kVerifyScript,
  kEmptyFolder,        // a --to that names no folder
  kUnexpectedFailure,  // what ended the work is not known
};
Phrase Help(HelpText text);

// What the split's help says below its options: when the script is put in place, and what a stop
// by one of `stops` (StopRequestsShown) leaves.
Phrase SplitHelpFooter(std::string_view stops);

// The labels of CLI11's help, each with the Japanese that stands for it.
std::span<const std::pair<std::string_view, std::string_view>> JapaneseHelpLabels();

// The progress line's word before "3/12".
Phrase ProgressPiece();

}  // namespace orindel::words
