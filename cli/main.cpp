// orindel-split: the split, its preview and the join, from the command line.

#include <CLI/CLI.hpp>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/path_text.h"
#include "base/stop_request.h"
#include "base/system_library.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/usage.h"
#include "words/command_line_words.h"
#include "words/terminal_text.h"

namespace {

using orindel::cli::InUserLanguage;
using orindel::cli::kExitDone;
using orindel::cli::kExitUsage;
using orindel::cli::UsageProblem;
using orindel::words::HelpText;

// A text of the help in the user's language.
std::string Text(HelpText text) {
  return InUserLanguage(orindel::words::Help(text));
}

std::string HelpHint() {
  return InUserLanguage(orindel::words::HelpHint(orindel::cli::kProgramName));
}

// What a value's own check refused, for the usage error: CLI11 carries it only inside an English
// sentence of its own.
UsageProblem& Rejected() {
  static UsageProblem rejected;
  return rejected;
}

// A check of `option`'s value: the words that say what is wrong with `text`, or none.
CLI::Validator ValueCheck(std::string option,
                          std::function<std::string(const std::string& text)> problem) {
  return CLI::Validator(
      [option = std::move(option), problem = std::move(problem)](const std::string& text) {
        std::string said = problem(text);
        if (!said.empty()) {
          Rejected() = {orindel::cli::UsageFault::kBadValue, {option, said}};
        }
        return said;
      },
      "");
}

// CLI11 reads integers with strtoll's base 0, which takes "010" for eight; counts and sizes are
// read here instead, in decimal only.
CLI::Validator PartCountValidator() {
  return ValueCheck("--parts", [](const std::string& text) -> std::string {
    return orindel::cli::ParsePartCount(text)
               ? std::string()
               : InUserLanguage(orindel::words::NotAPieceCount(text));
  });
}

CLI::Validator ByteSizeValidator() {
  return ValueCheck("--max-size", [](const std::string& text) -> std::string {
    return orindel::cli::ParseByteSize(text) ? std::string()
                                             : InUserLanguage(orindel::words::NotASize(text));
  });
}

// An empty FOLDER names no folder. It is refused rather than taken for the default, which
// leaving --to out gives.
CLI::Validator FolderValidator() {
  return ValueCheck("--to", [](const std::string& text) -> std::string {
    return text.empty() ? Text(HelpText::kEmptyFolder) : std::string();
  });
}

std::string UsageFailure(const UsageProblem& problem) {
  return std::string(orindel::cli::kProgramName) + ": " +
         orindel::words::TerminalText(InUserLanguage(orindel::words::UsageProblemLine(problem))) +
         "\n" + HelpHint();
}

// The help or the version on standard output; failing, as plan and verify do, when it cannot be
// written there.
int WriteToOutput(const std::string& text) {
  // Through WriteText, as every other text, so that it reaches a console and a file alike.
  if (const auto written = orindel::WriteText(orindel::StandardStream::kOutput, text);
      !written.ok()) {
    orindel::cli::PrintError(orindel::words::StandardOutputFailure(written.error()));
    return orindel::cli::kExitFailed;
  }
  return orindel::cli::FlushStandardOutput() ? kExitDone : orindel::cli::kExitFailed;
}

// A subcommand's help option and group of options, in the user's language; a subcommand takes
// its help option from its parent before it takes the parent's option defaults.
void UseHelpWords(CLI::App* app) {
  app->option_defaults()->group(Text(HelpText::kOptions));
  app->set_help_flag("-h,--help", Text(HelpText::kHelpOption));
}

// A first word that is no command is named as such; the parser would only say that a command is
// missing.
bool IsUnknownCommand(const std::vector<std::string>& arguments) {
  // arguments[0] is the program's name. No word at all, an empty one or one that starts with '-'
  // (as in "--version") is left to the parser.
  if (arguments.size() < 2 || arguments[1].empty() || arguments[1][0] == '-') {
    return false;
  }
  const std::string_view word = arguments[1];
  // These names must match the add_subcommand calls in Run. A command added there but not here
  // would be refused as unknown before the parser saw it.
  return word != "split" && word != "plan" && word != "join" && word != "verify";
}

int Run(const std::vector<std::string>& arguments) {
  if (IsUnknownCommand(arguments)) {
    orindel::cli::PrintError(orindel::words::UnknownCommandLine(
        orindel::words::QuotedPath(orindel::PathFromUtf8(arguments[1]))));
    (void)orindel::WriteText(orindel::StandardStream::kError, HelpHint());
    return kExitUsage;
  }
  CLI::App app(Text(HelpText::kProgram), std::string(orindel::cli::kProgramName));
  // Set before the subcommands exist, which copy them when they are made. A word that begins with
  // '/' is a path on every system, never an option.
  app.allow_windows_style_options(false);
  app.formatter(orindel::cli::HelpFormatter());
  UseHelpWords(&app);
  app.group(Text(HelpText::kCommands));
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string(orindel::cli::kProgramName) + " " ORINDEL_VERSION,
                       Text(HelpText::kVersionOption));
  app.footer(Text(HelpText::kExitStatus));

  orindel::cli::SplitCommand split;
  std::string split_parts;
  std::string split_max_size;
  CLI::App* split_app = app.add_subcommand("split", Text(HelpText::kSplit));
  UseHelpWords(split_app);
  split_app->footer(InUserLanguage(orindel::words::SplitHelpFooter(orindel::StopRequestsShown())));
  split_app->add_option("SOURCE", split.source, Text(HelpText::kSource))
      ->required()
      ->type_name("FILE");
  CLI::Option* parts_option = split_app->add_option("--parts", split_parts, Text(HelpText::kParts))
                                  ->check(PartCountValidator())
                                  ->type_name("N");
  CLI::Option* size_option =
      split_app->add_option("--max-size", split_max_size, Text(HelpText::kMaxSize))
          ->check(ByteSizeValidator())
          ->type_name("SIZE");
  size_option->excludes(parts_option);
  split_app->add_option("--to", split.folder, Text(HelpText::kSplitFolder))
      ->check(FolderValidator())
      ->type_name("FOLDER");
  split_app->add_flag("--quiet,-q", split.quiet, Text(HelpText::kQuiet));
  split_app->add_flag("--checksums", split.checksums, Text(HelpText::kChecksums));
  bool no_sync = false;
  split_app->add_flag("--no-sync", no_sync, Text(HelpText::kNoSync));

  std::string plan_source;
  std::string plan_parts;
  CLI::App* plan_app = app.add_subcommand("plan", Text(HelpText::kPlan));
  UseHelpWords(plan_app);
  plan_app->add_option("SOURCE", plan_source, Text(HelpText::kSource))
      ->required()
      ->type_name("FILE");
  plan_app->add_option("--parts", plan_parts, Text(HelpText::kParts))
      ->check(PartCountValidator())
      ->type_name("N")
      ->required();

  std::string join_script;
  std::string join_folder;
  CLI::App* join_app = app.add_subcommand("join", Text(HelpText::kJoin));
  UseHelpWords(join_app);
  join_app->add_option("SCRIPT", join_script, Text(HelpText::kJoinScript))
      ->required()
      ->type_name("FILE");
  join_app->add_option("--to", join_folder, Text(HelpText::kJoinFolder))
      ->check(FolderValidator())
      ->type_name("FOLDER");

  std::string verify_script;
  CLI::App* verify_app = app.add_subcommand("verify", Text(HelpText::kVerify));
  UseHelpWords(verify_app);
  verify_app->add_option("SCRIPT", verify_script, Text(HelpText::kVerifyScript))
      ->required()
      ->type_name("FILE");

  std::vector<const char*> words;
  words.reserve(arguments.size());
  for (const std::string& word : arguments) {
    words.push_back(word.c_str());
  }
  try {
    app.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::CallForHelp& /*request*/) {
    return WriteToOutput(app.help());
  } catch (const CLI::CallForVersion& /*request*/) {
    return WriteToOutput(std::string(orindel::cli::kProgramName) + " " ORINDEL_VERSION "\n");
  } catch (const CLI::ParseError& error) {
    (void)orindel::WriteText(
        orindel::StandardStream::kError,
        UsageFailure(orindel::cli::FindUsageProblem(app, error, arguments, Rejected())));
    return kExitUsage;
  }
  if (split_app->parsed() && parts_option->count() == 0 && size_option->count() == 0) {
    (void)orindel::WriteText(
        orindel::StandardStream::kError,
        UsageFailure({orindel::cli::UsageFault::kRequired, {"--parts", "--max-size"}}));
    return kExitUsage;
  }

  if (split_app->parsed()) {
    split.sync = !no_sync;
    if (parts_option->count() != 0) {
      split.parts = orindel::cli::ParsePartCount(split_parts);
    } else {
      split.max_size = orindel::cli::ParseByteSize(split_max_size);
    }
    return orindel::cli::RunSplit(split);
  }
  if (plan_app->parsed()) {
    return orindel::cli::RunPlan(plan_source, *orindel::cli::ParsePartCount(plan_parts));
  }
  if (verify_app->parsed()) {
    return orindel::cli::RunVerify(verify_script);
  }
  return orindel::cli::RunJoin(join_script, join_folder);
}

}  // namespace

int main(int argc, char** argv) {
  orindel::KeepLibrariesToTheSystem();
  // What can still throw is running out of memory. It ends with a message and the failure
  // status, not an abort; a split it stopped never put its script in place.
  try {
    orindel::PrepareStandardStreams();
    return Run(orindel::ProgramArguments(argc, argv));
  } catch (const std::exception& error) {
    orindel::cli::PrintError(error.what());
  } catch (...) {
    orindel::cli::PrintError(orindel::words::Help(HelpText::kUnexpectedFailure));
  }
  return orindel::cli::kExitFailed;
}
