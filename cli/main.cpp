// orindel-split: the split, its preview and the join, from the command line.

#include <CLI/CLI.hpp>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "console.h"
#include "messages.h"
#include "path_text.h"
#include "stop_request.h"

namespace {

using orindel::cli::kExitDone;
using orindel::cli::kExitUsage;

// CLI11 reads integers with strtoll's base 0, which takes "010" for eight; counts and sizes are
// read here instead, in decimal only.
CLI::Validator PartCountValidator() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        return orindel::cli::ParsePartCount(text)
                   ? std::string()
                   : "'" + text + "' is not a piece count: a whole number from 2 to 99";
      },
      "");
}

CLI::Validator ByteSizeValidator() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        return orindel::cli::ParseByteSize(text)
                   ? std::string()
                   : "'" + text +
                         "' is not a size: a number of bytes above 0, optionally followed by K, M, "
                         "G or T (powers of 1024)";
      },
      "");
}

// An empty FOLDER names no folder. It is refused rather than taken for the default, which
// leaving --to out gives.
CLI::Validator FolderValidator() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        return text.empty() ? "an empty name is no folder; leave the option out for the default"
                            : std::string();
      },
      "");
}

std::string UsageFailure(const CLI::App* /*app*/, const CLI::Error& error) {
  return std::string(orindel::cli::kProgramName) + ": " + orindel::cli::TerminalText(error.what()) +
         "\nRun '" + std::string(orindel::cli::kProgramName) + " --help' for more information.\n";
}

// A first word that is no command is named as such; the parser would only say that a command is
// missing.
bool IsUnknownCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2 || arguments[1].empty() || arguments[1][0] == '-') {
    return false;
  }
  const std::string_view word = arguments[1];
  return word != "split" && word != "plan" && word != "join";
}

int Run(const std::vector<std::string>& arguments) {
  if (IsUnknownCommand(arguments)) {
    orindel::cli::PrintError("unknown command " +
                             orindel::cli::QuotedPath(orindel::PathFromUtf8(arguments[1])) +
                             "; the commands are split, plan and join");
    orindel::WriteText(
        orindel::StandardStream::kError,
        "Run '" + std::string(orindel::cli::kProgramName) + " --help' for more information.\n");
    return kExitUsage;
  }
  CLI::App app(
      "Cuts a file into 2 to 99 pieces NAME[01].bun .. NAME[NN].bun of nearly equal size and "
      "writes NAME.bat beside them, a script that rebuilds the file with COPY /B on Windows.",
      std::string(orindel::cli::kProgramName));
  // Set before the subcommands exist, which copy it when they are made.
  app.failure_message(UsageFailure);
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string(orindel::cli::kProgramName) + " " ORINDEL_VERSION);
  app.footer(
      "Exit status: 0 when done, 1 when the work failed (the message says why), 2 for a usage "
      "error.");

  orindel::cli::SplitCommand split;
  std::string split_parts;
  std::string split_max_size;
  CLI::App* split_app = app.add_subcommand(
      "split", "Write the pieces and the join script, replacing those of an earlier split.");
  split_app->footer(
      "The script NAME.bat is put in place only once every piece is whole and on the disk, and "
      "the split ends then. A split stopped by " +
      std::string(orindel::StopRequestsShown()) +
      ", or one that fails, removes every file it has written and leaves no script. Only one split "
      "of a name into a folder runs at a time.");
  split_app->add_option("SOURCE", split.source, "The file to cut")->required()->type_name("FILE");
  CLI::Option* parts_option =
      split_app->add_option("--parts", split_parts, "How many pieces, 2 to 99")
          ->check(PartCountValidator())
          ->type_name("N");
  CLI::Option* size_option =
      split_app
          ->add_option("--max-size", split_max_size,
                       "Cut into the fewest pieces (2 to 99) that are none larger than SIZE "
                       "bytes; a K, M, G or T suffix counts in powers of 1024")
          ->check(ByteSizeValidator())
          ->type_name("SIZE");
  size_option->excludes(parts_option);
  split_app->add_option("--to", split.folder, "The folder to write into (default: the current one)")
      ->check(FolderValidator())
      ->type_name("FOLDER");
  split_app->add_flag("--quiet,-q", split.quiet, "No progress line on a terminal");
  bool no_sync = false;
  split_app->add_flag("--no-sync", no_sync,
                      "End once the files are written, without waiting for them to reach the "
                      "disk (after a power cut the script may then stand beside pieces that are "
                      "cut short)");

  std::string plan_source;
  std::string plan_parts;
  CLI::App* plan_app =
      app.add_subcommand("plan", "Show each piece's file name, size in bytes and size in KB.");
  plan_app->add_option("SOURCE", plan_source, "The file to cut")->required()->type_name("FILE");
  plan_app->add_option("--parts", plan_parts, "How many pieces, 2 to 99")
      ->check(PartCountValidator())
      ->type_name("N")
      ->required();

  std::string join_script;
  std::string join_folder;
  CLI::App* join_app = app.add_subcommand(
      "join",
      "Rebuild the file that a join script names from its pieces, without a command interpreter. "
      "Refuses when the file already exists.");
  join_app->add_option("SCRIPT", join_script, "NAME.bat, beside its pieces")
      ->required()
      ->type_name("FILE");
  join_app
      ->add_option("--to", join_folder,
                   "The folder to write the file into (default: the script's folder)")
      ->check(FolderValidator())
      ->type_name("FOLDER");

  try {
    std::vector<const char*> words;
    words.reserve(arguments.size());
    for (const std::string& word : arguments) {
      words.push_back(word.c_str());
    }
    app.parse(static_cast<int>(words.size()), words.data());
    if (split_app->parsed() && parts_option->count() == 0 && size_option->count() == 0) {
      throw CLI::RequiredError("--parts or --max-size");
    }
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == kExitDone ? kExitDone : kExitUsage;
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
  return orindel::cli::RunJoin(join_script, join_folder);
}

}  // namespace

int main(int argc, char** argv) {
  // What can still throw is running out of memory. It ends with a message and the failure
  // status, not an abort; a split it stopped never put its script in place.
  try {
    orindel::PrepareStandardStreams();
    return Run(orindel::ProgramArguments(argc, argv));
  } catch (const std::exception& error) {
    orindel::cli::PrintError(error.what());
  } catch (...) {
    orindel::cli::PrintError("an unexpected failure ended the work");
  }
  return orindel::cli::kExitFailed;
}
