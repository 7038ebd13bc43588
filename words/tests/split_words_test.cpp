#include "words/split_words.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "test_support/test_support.h"
#include "words/window_words.h"

namespace orindel::words {
namespace {

using orindel::testing::RowsHere;
using orindel::testing::Systems;

#ifdef _WIN32
constexpr int kQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED
#else
constexpr int kQuotaExceeded = EDQUOT;
#endif

struct ReasonCase {
  std::error_code reason;
  // The portable conditions hold on both; a system's own codes on that system alone.
  Systems systems = Systems::kBoth;
};

std::error_code Windows(int code) {
  return {code, std::system_category()};
}

// The reasons a user meets are told in Japanese, not in the system's own words.
TEST(SplitMessagesTest, GivesTheCommonReasonsInJapanese) {
  const std::vector<ReasonCase> cases = {
      {std::make_error_code(std::errc::no_space_on_device)},
      {std::make_error_code(std::errc::permission_denied)},
      {std::make_error_code(std::errc::operation_not_permitted)},
      {std::make_error_code(std::errc::read_only_file_system)},
      {std::make_error_code(std::errc::filename_too_long)},
      {std::make_error_code(std::errc::no_such_file_or_directory)},
      {std::make_error_code(std::errc::io_error)},
      {std::make_error_code(std::errc::file_too_large)},
      {{kQuotaExceeded, std::system_category()}},
      {EngineErrc::kSizeUnknown},
      {EngineErrc::kSourceShrunk},
      // What the system's calls leave: errno on Linux, Windows' error codes there.
      {{ENOSPC, std::system_category()}, Systems::kLinux},
      {{EACCES, std::system_category()}, Systems::kLinux},
      {{EROFS, std::system_category()}, Systems::kLinux},
      {Windows(112), Systems::kWindows},  // ERROR_DISK_FULL
      {Windows(39), Systems::kWindows},   // ERROR_HANDLE_DISK_FULL
      {Windows(5), Systems::kWindows},    // ERROR_ACCESS_DENIED
      {Windows(2), Systems::kWindows},    // ERROR_FILE_NOT_FOUND
      {Windows(3), Systems::kWindows},    // ERROR_PATH_NOT_FOUND
      {Windows(19), Systems::kWindows},   // ERROR_WRITE_PROTECT
      {Windows(206), Systems::kWindows},  // ERROR_FILENAME_EXCED_RANGE
  };
  for (const auto& c : RowsHere(cases)) {
    SCOPED_TRACE(c.reason.category().name() + std::string(" ") + std::to_string(c.reason.value()));
    const std::string text = ReasonText(c.reason);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find(c.reason.message()), std::string::npos) << text;
    EXPECT_NE(text.find("。"), std::string::npos) << text;
  }
}

// How often `part` stands in `text`.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// The reason that follows a headline says something the headline has not said already: the
// headline's own words stand once in the message, whichever code each system gives for the cause.
TEST(SplitMessagesTest, AReasonNeverSaysAgainWhatTheHeadlineSays) {
  struct Case {
    SplitFailure failure;
    std::error_code reason;
    std::string said;  // the headline's words for what went wrong
    Systems systems = Systems::kBoth;
  };
  const std::vector<Case> cases = {
      {SplitFailure::kFolderMissing, std::make_error_code(std::errc::no_such_file_or_directory),
       "見つかりません"},
      {SplitFailure::kFolderMissing,
       {ENOENT, std::system_category()},
       "見つかりません",
       Systems::kLinux},
      {SplitFailure::kFolderMissing, Windows(2), "見つかりません", Systems::kWindows},
      {SplitFailure::kFolderMissing, Windows(3), "見つかりません", Systems::kWindows},
      {SplitFailure::kReadFailed, std::make_error_code(std::errc::io_error), "読"},
      {SplitFailure::kWriteFailed, std::make_error_code(std::errc::io_error), "書"},
      {SplitFailure::kReadFailed, {EIO, std::system_category()}, "読", Systems::kLinux},
      {SplitFailure::kWriteFailed, {EIO, std::system_category()}, "書", Systems::kLinux},
  };
  for (const auto& c : RowsHere(cases)) {
    const std::string text = SplitFailureBox({c.failure, "/save/a.bin[01].bun", c.reason}, ",");
    SCOPED_TRACE(text);
    EXPECT_EQ(Occurrences(text, c.said), 1u);
  }
  // A reason that says more than the headline stays.
  for (const auto& [failure, reason] :
       {std::pair{SplitFailure::kFolderMissing, std::make_error_code(std::errc::not_a_directory)},
        std::pair{SplitFailure::kSourceUnreadable,
                  std::make_error_code(std::errc::no_such_file_or_directory)}}) {
    const std::string text = SplitFailureBox({failure, "/save/a.bin", reason}, ",");
    EXPECT_NE(text.find(ReasonText(reason)), std::string::npos) << text;
  }
}

// A failure once the run was under way tells what became of this run's files and, when the
// earlier split was removed by then, that it is gone and what of it is left.
TEST(SplitMessagesTest, TellsWhatOfTheEarlierSplitIsLeft) {
  struct Case {
    const char* label;
    bool wrote_files;
    bool earlier_removed;
    std::vector<std::filesystem::path> earlier_left;
    std::vector<std::string> said;
    std::vector<std::string> not_said;
  };
  const std::vector<Case> cases = {
      {"nothing of the earlier split touched",
       true,
       false,
       {},
       {"書き込んだファイルは削除しました"},
       {"前回"}},
      {"the earlier split removed",
       true,
       true,
       {},
       {"書き込んだファイルは削除しました", "前回の分割ファイルは削除済みです。"},
       {"残っている"}},
      {"the earlier split removed but for a piece",
       false,
       true,
       {"/save/a.bin[03].bun"},
       {"前回の分割ファイルは削除済みです。",
        "残っているのは次のファイルです:\n/save/a.bin[03].bun"},
       {"書き込んだ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SplitError error{SplitFailure::kWriteFailed, "/save/a.bin[01].bun",
                     std::make_error_code(std::errc::no_space_on_device)};
    error.wrote_files = c.wrote_files;
    error.earlier_split_removed = c.earlier_removed;
    error.earlier_left = c.earlier_left;
    const std::string text = SplitFailureBox(error, ",");
    for (const auto& part : c.said) {
      EXPECT_NE(text.find(part), std::string::npos) << text;
    }
    for (const auto& part : c.not_said) {
      EXPECT_EQ(text.find(part), std::string::npos) << text;
    }
  }
}

// Every way a split can fail has words of its own, not the message of last resort.
TEST(SplitMessagesTest, EveryFailureHasItsOwnHeadline) {
  for (const SplitFailure failure :
       {SplitFailure::kOutOfEntries, SplitFailure::kPieceTooLarge, SplitFailure::kNoCountFits,
        SplitFailure::kCannotRemove, SplitFailure::kSourceChanged, SplitFailure::kFileInTheWay,
        SplitFailure::kChecksumsUnusable}) {
    for (const std::error_code reason :
         {std::error_code(), std::make_error_code(std::errc::is_a_directory),
          std::error_code(EngineErrc::kOtherOwner), std::error_code(EngineErrc::kOtherNames)}) {
      const std::string text = SplitFailureBox({failure, "/save/a.bin.bat.tmp", reason}, ",");
      EXPECT_FALSE(text.starts_with("分割できませんでした。")) << static_cast<int>(failure);
    }
  }
  // What stands in the way says what it is.
  EXPECT_NE(SplitFailureBox({SplitFailure::kFileInTheWay, "/save/x",
                             std::make_error_code(std::errc::is_a_directory)},
                            ",")
                .find("フォルダ"),
            std::string::npos);
  EXPECT_NE(SplitFailureBox({SplitFailure::kFileInTheWay, "/save/x", EngineErrc::kOtherOwner}, ",")
                .find("ほかのユーザー"),
            std::string::npos);
  // Checksums in the way of a re-split say what is wrong with them, and where.
  SplitError checksums{SplitFailure::kChecksumsUnusable, "/save/a.bin.sha256",
                       EngineErrc::kChecksumsOtherFile};
  checksums.line = 4;
  const std::string in_the_way = SplitFailureBox(checksums, ",");
  EXPECT_NE(
      in_the_way.find("4 行目: 分割したファイルでも分割ファイルでもないファイルのチェックサム"),
      std::string::npos)
      << in_the_way;
  EXPECT_NE(in_the_way.find("/save/a.bin.sha256"), std::string::npos) << in_the_way;
  // A conversion that could not be set up blames the system, with its reason, and not the name.
  const std::string unconverted =
      SplitFailureBox({SplitFailure::kUnsafeName, "/data/a.bin",
                       std::make_error_code(std::errc::too_many_files_open), 0, 0,
                       ScriptNameProblem::kCodePageUnavailable},
                      ",");
  EXPECT_NE(unconverted.find("開いているファイルが多すぎます。"), std::string::npos) << unconverted;
  EXPECT_EQ(unconverted.find("このファイル名は"), std::string::npos) << unconverted;
}

}  // namespace
}  // namespace orindel::words
