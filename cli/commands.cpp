#include "cli/commands.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/os_error.h"
#include "base/path_text.h"
#include "base/stop_request.h"
#include "cli/arguments.h"
#include "cli/progress_line.h"
#include "engine/errors.h"
#include "engine/join_run.h"
#include "engine/part_plan.h"
#include "engine/source_file.h"
#include "engine/split_run.h"
#include "words/command_line_words.h"
#include "words/join_words.h"
#include "words/split_words.h"
#include "words/terminal_text.h"

namespace orindel::cli {

namespace fs = std::filesystem;
using words::PiecesCommand;
using words::TerminalText;

namespace {

struct SourceLength {
  std::optional<std::int64_t> length;
  std::string name;       // as the file system holds it, which the split's files would take
  words::Phrase problem;  // the message when there is no length
};

// The length of a source that a split could read, or the message that says why there is none.
SourceLength ReadSourceLength(const fs::path& path) {
  const auto source = OpenSourceFile(path);
  if (!source.ok()) {
    return {std::nullopt, {}, words::CannotOpenLine(path, source.error())};
  }
  return {source->length, source->name, {}};
}

// The user's thousands separator, as the preview shows it; "," where the locale has none. Only
// the numeric category follows the user's locale, and only while it is read: the system's reasons
// stay in the C locale's words, and the messages choose their language themselves.
std::string UserGroupSeparator() {
  std::string separator = ",";
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    const char* text = std::localeconv()->thousands_sep;
    if (text != nullptr && *text != '\0') {
      separator = text;
    }
  }
  std::setlocale(LC_NUMERIC, "C");
  return separator;
}

// Draws the progress line when there is one and passes a stop request on at the next chunk.
class CommandLineObserver : public SplitObserver {
 public:
  CommandLineObserver(std::optional<ProgressLine>& line, std::int64_t length, int count)
      : line_(line), length_(length), count_(count) {}

  bool RemovingEarlierFile(int, int) override { return !StopRequested(); }

  bool PartStarted(int index, int count) override {
    if (line_) {
      line_->Show(index, count, PartOffset(length_, count_, index), index == 1);
    }
    return !StopRequested();
  }

  bool PartProgress(int index, std::int64_t done, std::int64_t /*size*/) override {
    if (line_) {
      line_->Show(index, count_, PartOffset(length_, count_, index) + done);
    }
    return !StopRequested();
  }

  bool Checksumming() override { return !StopRequested(); }

  void Finish(bool done) {
    if (line_) {
      if (done) {
        line_->Show(count_, count_, length_, true);
      }
      line_->End();
    }
  }

 private:
  std::optional<ProgressLine>& line_;
  std::int64_t length_;
  int count_;
};

}  // namespace

Language MessageLanguage() {
  static const Language language = UserLanguage();
  return language;
}

std::string InUserLanguage(const words::Phrase& phrase) {
  return phrase.In(MessageLanguage());
}

void PrintError(const words::Phrase& message) {
  PrintError(InUserLanguage(message));
}

void PrintError(std::string_view message) {
  const std::string shown = TerminalText(message);
  // A message that cannot be written has nowhere else to go.
  (void)WriteText(StandardStream::kError, std::string(kProgramName) + ": " + shown + "\n");
}

bool FlushStandardOutput() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintError(words::StandardOutputFailure(LastError()));
    return false;
  }
  return true;
}

int RunSplit(const SplitCommand& command) {
  // Caught before anything is touched, so that a stop is always one the run can clean up after.
  CatchStopRequests();
  SplitRequest request{PathFromUtf8(command.source), PathFromUtf8(command.folder),
                       command.parts.value_or(kMinPartCount)};
  // The run measures the source once and chooses the count for --max-size from that measure.
  request.max_piece_size = command.max_size;
  request.durability = command.sync ? Durability::kOnDisk : Durability::kInCache;
  request.checksums = command.checksums ? Checksums::kSha256 : Checksums::kNone;
  SplitRun run(request);
  if (const auto prepared = run.Prepare(); !prepared.ok()) {
    const SplitError& error = prepared.error();
    if (error.failure == SplitFailure::kNoCountFits) {
      // Say how small the pieces can get, so the user knows what to ask for instead.
      PrintError(
          words::NoCountFitsLine(error.path, run.source_length(), error.available, error.needed));
      return kExitFailed;
    }
    PrintError(words::SplitFailureLine(error));
    return kExitFailed;
  }

  if (StopRequested()) {
    // The claim on the name goes with the run; nothing else was touched.
    PrintError(words::StoppedBeforeWritingLine(StopRequestName()));
    return kExitFailed;
  }

  std::optional<ProgressLine> line;
  if (!command.quiet && IsTerminal(StandardStream::kError) &&
      EnableTerminalEscapes(StandardStream::kError)) {
    line.emplace(StandardStream::kError, run.source_length());
  }
  CommandLineObserver observer(line, run.source_length(), run.count());
  const auto done = run.Execute(observer);
  observer.Finish(done.ok());
  if (!done.ok()) {
    if (done.error().failure == SplitFailure::kCancelled && StopRequested()) {
      PrintError(words::StoppedSplitLine(done.error(), StopRequestName()));
    } else {
      PrintError(words::SplitFailureLine(done.error()));
    }
    return kExitFailed;
  }
  return kExitDone;
}

int RunPlan(const std::string& source, int parts) {
  const SourceLength length = ReadSourceLength(PathFromUtf8(source));
  if (!length.length) {
    PrintError(length.problem);
    return kExitFailed;
  }
  const std::string separator = UserGroupSeparator();
  const std::string& bare_name = length.name;
  const std::vector<std::int64_t> sizes = PartPlan(*length.length, parts);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string row = TerminalText(PartFileName(bare_name, static_cast<int>(i) + 1)) + "\t" +
                            std::to_string(sizes[i]) + "\t" + KilobyteText(sizes[i], separator) +
                            "\n";
    if (!WriteText(StandardStream::kOutput, row).ok()) {
      break;
    }
  }
  if (!FlushStandardOutput()) {
    return kExitFailed;
  }
  // The rows are those of a name the split would take; when it would not, the split's own check
  // and message say so after them, and plan fails as the split would, so that a script can rely
  // on its status.
  if (const auto checked = CheckScriptName(bare_name); !checked.ok()) {
    SplitError refused{SplitFailure::kUnsafeName, PathFromUtf8(source),
                       checked.error().code_page_error};
    refused.name_problem = checked.error().problem;
    PrintError(words::SplitFailureLine(refused));
    return kExitFailed;
  }
  return kExitDone;
}

int RunJoin(const std::string& script, const std::string& folder) {
  // A stop is taken at the next chunk, and the join then removes its temporary file.
  CatchStopRequests();
  const auto outcome = JoinPieces(PathFromUtf8(script), PathFromUtf8(folder), {},
                                  [](std::int64_t, std::int64_t) { return !StopRequested(); });
  if (!outcome.ok()) {
    if (outcome.error().failure == JoinFailure::kCancelled && StopRequested()) {
      PrintError(words::StoppedJoinLine(StopRequestName()));
    } else {
      PrintError(words::JoinFailureLine(outcome.error()));
    }
    return kExitFailed;
  }
  return kExitDone;
}

int RunVerify(const std::string& script) {
  CatchStopRequests();
  const auto outcome = VerifyPieces(PathFromUtf8(script),
                                    [](std::int64_t, std::int64_t) { return !StopRequested(); });
  if (!outcome.ok()) {
    if (outcome.error().failure == JoinFailure::kCancelled && StopRequested()) {
      PrintError(words::StoppedJoinLine(StopRequestName(), PiecesCommand::kVerify));
    } else {
      PrintError(words::JoinFailureLine(outcome.error(), PiecesCommand::kVerify));
    }
    return kExitFailed;
  }
  for (const PieceCheck& piece : outcome->pieces) {
    if (!WriteText(StandardStream::kOutput, InUserLanguage(words::PieceCheckLine(piece)) + "\n")
             .ok()) {
      break;
    }
  }
  if (!FlushStandardOutput()) {
    return kExitFailed;
  }
  if (!outcome->all_good()) {
    PrintError(words::VerifyFailureLine(outcome.value()));
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace orindel::cli
