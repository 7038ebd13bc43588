#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "copier.h"
#include "join_script.h"
#include "part_plan.h"

namespace orindel {

struct SplitRequest {
  std::filesystem::path source;
  std::filesystem::path folder;  // the save folder, with or without a trailing separator
  int count = kMinPartCount;
};

enum class SplitFailure {
  kSourceUnreadable,  // the source cannot be opened or is not a regular file
  kFolderMissing,     // the save folder does not exist or is not a folder
  kFolderNotWritable,
  kNotEnoughSpace,  // needed and available say how much
  kUnsafeName,      // name_problem says why the script could not name the source
  kReadFailed,      // reading the source failed during the run
  kSourceShrunk,    // the source ended before all of its planned bytes were read
  kWriteFailed,     // a piece or the script could not be created or written
  kCancelled,       // the observer asked the run to stop
};

struct SplitError {
  SplitFailure failure;
  std::filesystem::path path;  // the file or folder the failure concerns
  std::error_code error;       // the system's reason, where there is one
  std::int64_t needed = 0;     // kNotEnoughSpace: bytes the run needs, and bytes free
  std::int64_t available = 0;
  ScriptNameProblem name_problem = ScriptNameProblem::kNone;
};

// What a run tells while it works. Every call comes from inside Execute, on its thread.
class SplitObserver {
 public:
  virtual ~SplitObserver() = default;
  // Before piece `index` of `count` is cut.
  virtual void PartStarted(int /*index*/, int /*count*/) {}
  // During a piece, after each chunk: `done` of `size` bytes of this piece are written. Returning
  // false stops the run (kCancelled).
  virtual bool PartProgress(int /*index*/, std::int64_t /*done*/, std::int64_t /*size*/) {
    return true;
  }
  // After piece `index` is written and closed and its line is in the script.
  virtual void PartFinished(int /*index*/) {}
};

// The files of a split: NAME[01].bun to NAME[NN].bun and NAME.bat in the save folder.
std::filesystem::path PartPath(const std::filesystem::path& folder, std::string_view bare_name,
                               int index);
std::filesystem::path ScriptPath(const std::filesystem::path& folder, std::string_view bare_name);

// One split of one source. Prepare checks everything it can before anything in the save folder is
// touched; Execute then removes what an earlier split of the same source left (parts numbered from
// 01 without a gap, and the script), writes the pieces one after the other with the script's line
// for each, and closes the script. A failure during Execute removes every file this run wrote,
// since pieces with a script that rebuilds a wrong file are worse than none.
class SplitRun {
 public:
  explicit SplitRun(SplitRequest request, CopyOptions copy = {});
  ~SplitRun();
  SplitRun(const SplitRun&) = delete;
  SplitRun& operator=(const SplitRun&) = delete;

  // Opens the source and takes its length; checks the count, the name, the folder (exists, may be
  // written) and the free space there (counting what removing stale files frees).
  std::optional<SplitError> Prepare();

  // Runs the split; Prepare must have succeeded.
  std::optional<SplitError> Execute(SplitObserver& observer);

  // For a process that ends during Execute (from inside an observer call): removes the piece being
  // written, so that every piece left behind is whole. The script keeps the lines written so far,
  // and the whole pieces stay even if the run then stops with a failure.
  void AbandonCurrentPart();

  const SplitRequest& request() const { return request_; }
  const std::string& bare_name() const { return bare_name_; }
  std::int64_t source_length() const { return length_; }

 private:
  std::optional<SplitError> Fail(SplitFailure failure, std::filesystem::path path,
                                 std::error_code error);
  void RemoveWritten();

  SplitRequest request_;
  CopyOptions copy_;
  std::string bare_name_;
  std::int64_t length_ = 0;
  int source_fd_ = -1;
  bool prepared_ = false;
  bool abandoned_ = false;
  std::vector<std::filesystem::path> written_;    // files this run created, in order
  std::optional<std::filesystem::path> current_;  // the piece being written, if any
};

}  // namespace orindel
