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
#include "base/user_language.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/usage.h"

namespace {

using orindel::cli::kExitDone;
using orindel::cli::kExitUsage;
using orindel::cli::UsageProblem;

// The text in the user's language; every text of the command line stands here in both.
std::string Say(std::string_view english, std::string_view japanese) {
  return std::string(orindel::InLanguage(orindel::cli::MessageLanguage(), english, japanese));
}

std::string HelpHint() {
  const std::string name(orindel::cli::kProgramName);
  return Say("Run '" + name + " --help' for more information.\n",
             "詳しくは '" + name + " --help' を実行してください。\n");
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
               : "'" + text + "'" +
                     Say(" is not a piece count: a whole number from 2 to 99",
                         " は分割数ではありません: 2 から 99 までの整数を指定してください");
  });
}

CLI::Validator ByteSizeValidator() {
  return ValueCheck("--max-size", [](const std::string& text) -> std::string {
    return orindel::cli::ParseByteSize(text)
               ? std::string()
               : "'" + text + "'" +
                     Say(" is not a size: a number of bytes above 0, optionally followed by K, "
                         "M, G or T (powers of 1024)",
                         " は大きさではありません: 1 以上のバイト数を、必要なら K、M、G、T "
                         "(1024 の累乗) を付けて指定してください");
  });
}

// An empty FOLDER names no folder. It is refused rather than taken for the default, which
// leaving --to out gives.
CLI::Validator FolderValidator() {
  return ValueCheck("--to", [](const std::string& text) -> std::string {
    return text.empty() ? Say("an empty name is no folder; leave the option out for the "
                              "default",
                              "空の名前はフォルダではありません。既定のフォルダにするには、"
                              "このオプションを省いてください")
                        : std::string();
  });
}

std::string UsageFailure(const UsageProblem& problem) {
  return std::string(orindel::cli::kProgramName) + ": " +
         orindel::cli::TerminalText(orindel::cli::UsageProblemMessage(problem)) + "\n" + HelpHint();
}

// The help or the version on standard output; failing, as plan and verify do, when it cannot be
// written there.
int WriteToOutput(const std::string& text) {
  // Through WriteText, as every other text, so that it reaches a console and a file alike.
  if (const auto written = orindel::WriteText(orindel::StandardStream::kOutput, text);
      !written.ok()) {
    orindel::cli::PrintError(orindel::cli::StandardOutputFailure(written.error()));
    return orindel::cli::kExitFailed;
  }
  return orindel::cli::FlushStandardOutput() ? kExitDone : orindel::cli::kExitFailed;
}

// A subcommand's help option and group of options, in the user's language; a subcommand takes
// its help option from its parent before it takes the parent's option defaults.
void UseHelpWords(CLI::App* app) {
  app->option_defaults()->group(Say("Options", "オプション"));
  app->set_help_flag("-h,--help",
                     Say("Print this help message and exit", "このヘルプを表示して終了します"));
}

// A first word that is no command is named as such; the parser would only say that a command is
// missing.
bool IsUnknownCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2 || arguments[1].empty() || arguments[1][0] == '-') {
    return false;
  }
  const std::string_view word = arguments[1];
  return word != "split" && word != "plan" && word != "join" && word != "verify";
}

int Run(const std::vector<std::string>& arguments) {
  if (IsUnknownCommand(arguments)) {
    const std::string word = orindel::cli::QuotedPath(orindel::PathFromUtf8(arguments[1]));
    orindel::cli::PrintError(
        Say("unknown command " + word + "; the commands are split, plan, join and verify",
            word + " はコマンドではありません。コマンドは split、plan、join、verify です"));
    (void)orindel::WriteText(orindel::StandardStream::kError, HelpHint());
    return kExitUsage;
  }
  CLI::App app(
      Say("Cuts a file into 2 to 99 pieces NAME[01].bun .. NAME[NN].bun of nearly equal size and "
          "writes NAME.bat beside them, a script that rebuilds the file with COPY /B on Windows.",
          "ファイルを 2 から 99 個の、ほぼ同じ大きさの分割ファイル NAME[01].bun .. "
          "NAME[NN].bun に分け、その横に NAME.bat を書きます。NAME.bat は Windows の COPY /B "
          "で元のファイルに戻すバッチファイルです。"),
      std::string(orindel::cli::kProgramName));
  // Set before the subcommands exist, which copy them when they are made. A word that begins with
  // '/' is a path on every system, never an option.
  app.allow_windows_style_options(false);
  app.formatter(orindel::cli::HelpFormatter());
  UseHelpWords(&app);
  app.group(Say("Subcommands", "コマンド"));
  app.require_subcommand(1);
  app.set_version_flag(
      "--version", std::string(orindel::cli::kProgramName) + " " ORINDEL_VERSION,
      Say("Display program version information and exit", "バージョンを表示して終了します"));
  app.footer(
      Say("Exit status: 0 when done, 1 when the work failed (the message says why), 2 for "
          "a usage error.",
          "終了ステータス: 0 は完了、1 は失敗 (メッセージが理由を示します)、2 "
          "はコマンドラインの誤りです。"));

  orindel::cli::SplitCommand split;
  std::string split_parts;
  std::string split_max_size;
  CLI::App* split_app = app.add_subcommand(
      "split", Say("Write the pieces and the join script, replacing those of an earlier split.",
                   "分割ファイルと結合用のバッチファイルを書きます。前回の分割ファイルは置き換えま"
                   "す。"));
  UseHelpWords(split_app);
  const std::string_view stops = orindel::StopRequestsShown();
  split_app->footer(Say(
      "The script NAME.bat is put in place only once every piece is whole and on the disk, and "
      "the split ends then. A split stopped by " +
          std::string(stops) +
          ", or one that fails, removes every file it has written and leaves no script. Only one "
          "split of a name into a folder runs at a time.",
      "バッチファイル NAME.bat は、すべての分割ファイルがそろってディスクに書かれてから置かれ、"
      "分割はそこで終わります。" +
          orindel::cli::StopRequestBefore(
              stops,
              "で中止した分割や失敗した分割は、書き込んだファイルをすべて削除し、バッチ"
              "ファイルを残しません。同じ名前の同じフォルダへの分割は、一度に一つだけ実行"
              "されます。")));
  split_app->add_option("SOURCE", split.source, Say("The file to cut", "分割するファイル"))
      ->required()
      ->type_name("FILE");
  CLI::Option* parts_option =
      split_app
          ->add_option("--parts", split_parts,
                       Say("How many pieces, 2 to 99", "分割数 (2 から 99)"))
          ->check(PartCountValidator())
          ->type_name("N");
  CLI::Option* size_option =
      split_app
          ->add_option("--max-size", split_max_size,
                       Say("Cut into the fewest pieces (2 to 99) that are none larger than SIZE "
                           "bytes; a K, M, G or T suffix counts in powers of 1024",
                           "どの分割ファイルも SIZE バイト以下になる、最も少ない分割数 (2 から "
                           "99) で分割します。K、M、G、T は 1024 の累乗です"))
          ->check(ByteSizeValidator())
          ->type_name("SIZE");
  size_option->excludes(parts_option);
  split_app
      ->add_option("--to", split.folder,
                   Say("The folder to write into (default: the current one)",
                       "書き込むフォルダ (既定: 現在のフォルダ)"))
      ->check(FolderValidator())
      ->type_name("FOLDER");
  split_app->add_flag("--quiet,-q", split.quiet,
                      Say("No progress line on a terminal", "端末に進み具合を表示しません"));
  split_app->add_flag(
      "--checksums", split.checksums,
#ifdef _WIN32
      // Windows has no command that reads the file back.
      Say("Also write NAME.sha256, the SHA-256 of each piece and of the whole file, by which "
          "join and verify tell a damaged piece",
          "NAME.sha256 も書きます。分割ファイルごとと元のファイル全体の SHA-256 で、"
          "join と verify は壊れた分割ファイルを見分けます"));
#else
      Say("Also write NAME.sha256, the SHA-256 of each piece and of the whole file, which "
          "'sha256sum -c' reads and by which join and verify tell a damaged piece",
          "NAME.sha256 も書きます。分割ファイルごとと元のファイル全体の SHA-256 で、"
          "'sha256sum -c' で確かめられ、join と verify は壊れた分割ファイルを見分けます"));
#endif
  bool no_sync = false;
  split_app->add_flag("--no-sync", no_sync,
                      Say("End once the files are written, without waiting for them to reach the "
                          "disk (after a power cut the script may then stand beside pieces that "
                          "are cut short)",
                          "ファイルを書いたら、ディスクに届くのを待たずに終わります (停電のあとで"
                          "は、途中までの分割ファイルの横にバッチファイルがあることがあります)"));

  std::string plan_source;
  std::string plan_parts;
  CLI::App* plan_app = app.add_subcommand(
      "plan", Say("Show each piece's file name, size in bytes and size in KB.",
                  "分割ファイルごとに、ファイル名、バイト数、KB 単位の大きさを表示します。"));
  UseHelpWords(plan_app);
  plan_app->add_option("SOURCE", plan_source, Say("The file to cut", "分割するファイル"))
      ->required()
      ->type_name("FILE");
  plan_app->add_option("--parts", plan_parts, Say("How many pieces, 2 to 99", "分割数 (2 から 99)"))
      ->check(PartCountValidator())
      ->type_name("N")
      ->required();

  std::string join_script;
  std::string join_folder;
  CLI::App* join_app = app.add_subcommand(
      "join", Say("Rebuild the file that a join script names from its pieces, without a command "
                  "interpreter. Refuses when the file already exists.",
                  "結合用のバッチファイルが名指すファイルを、コマンドインタープリターを使わずに分割"
                  "ファイルから元に戻します。そのファイルがすでにあるときは戻しません。"));
  UseHelpWords(join_app);
  join_app
      ->add_option("SCRIPT", join_script,
                   Say("NAME.bat, beside its pieces", "分割ファイルの横にある NAME.bat"))
      ->required()
      ->type_name("FILE");
  join_app
      ->add_option("--to", join_folder,
                   Say("The folder to write the file into (default: the script's folder)",
                       "元に戻したファイルを書くフォルダ (既定: バッチファイルのフォルダ)"))
      ->check(FolderValidator())
      ->type_name("FOLDER");

  std::string verify_script;
  CLI::App* verify_app = app.add_subcommand(
      "verify",
      Say("Check every piece that a join script lists against the checksums beside it "
          "(NAME.sha256), without joining: each is good, damaged or missing. Exit status "
          "0 only when all are good.",
          "結合用のバッチファイルが挙げる分割ファイルを、結合せずに、横にあるチェックサム "
          "(NAME.sha256) と照らし合わせます。それぞれ正常、破損、見つからない、のどれか"
          "です。すべて正常のときだけ終了ステータスは 0 です。"));
  UseHelpWords(verify_app);
  verify_app
      ->add_option("SCRIPT", verify_script,
                   Say("NAME.bat, beside its pieces and NAME.sha256",
                       "分割ファイルと NAME.sha256 の横にある NAME.bat"))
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
    orindel::cli::PrintError(
        Say("an unexpected failure ended the work", "予期しない失敗で処理が終わりました"));
  }
  return orindel::cli::kExitFailed;
}
