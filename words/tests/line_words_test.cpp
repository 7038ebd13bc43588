#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/errors.h"
#include "words/join_words.h"
#include "words/split_words.h"

namespace orindel::words {
namespace {

// Each way a split can fail has its entry, which gives both of its forms: none falls to the words
// of last resort, in the window or on the command line, in either language.
TEST(SplitWordsTest, EveryFailureHasWordsInBothForms) {
  for (int each = 0; each <= static_cast<int>(SplitFailure::kCancelled); ++each) {
    const SplitError error{static_cast<SplitFailure>(each), "/save/a.bin[01].bun",
                           std::make_error_code(std::errc::io_error)};
    SCOPED_TRACE(each);
    const std::string box = SplitFailureBox(error, ",");
    const Phrase line = SplitFailureLine(error);
    EXPECT_FALSE(box.starts_with("分割できませんでした。")) << box;
    EXPECT_FALSE(line.english.starts_with("the split of ")) << line.english;
    EXPECT_EQ(line.japanese.find("の分割に失敗しました"), std::string::npos) << line.japanese;
    EXPECT_NE(line.japanese, line.english);
  }
  for (int each = 0; each <= static_cast<int>(JoinFailure::kCancelled); ++each) {
    const JoinError error{static_cast<JoinFailure>(each), "/save/a.bin[01].bun",
                          std::make_error_code(std::errc::io_error)};
    SCOPED_TRACE(each);
    const Phrase line = JoinFailureLine(error);
    EXPECT_FALSE(line.english.starts_with("the join of ")) << line.english;
    EXPECT_NE(line.japanese, line.english);
  }
}

// A run stopped once under way says in both forms what became of the files: those it could not
// remove, each named, and what of the earlier split is left.
TEST(SplitWordsTest, BothFormsNameTheFilesLeft) {
  SplitError error{SplitFailure::kWriteFailed, "/save/a.bin[02].bun",
                   std::make_error_code(std::errc::no_space_on_device)};
  error.wrote_files = true;
  error.left_behind = {"/save/a.bin[01].bun", "/save/a.bin[02].bun"};
  error.earlier_split_removed = true;
  error.earlier_left = {"/save/a.bin[07].bun"};
  const std::string box = SplitFailureBox(error, ",");
  EXPECT_NE(
      box.find("削除できませんでした:\n/save/a.bin[01].bun\n/save/a.bin[02].bun\n\n前回の分割"
               "ファイルは削除済みです。残っているのは次のファイルです:\n/save/a.bin[07].bun"),
      std::string::npos)
      << box;
  const Phrase line = SplitFailureLine(error);
  EXPECT_NE(line.english.find("could not be removed: '/save/a.bin[01].bun' '/save/a.bin[02].bun'; "
                              "the earlier split there was removed, all but: "
                              "'/save/a.bin[07].bun'"),
            std::string::npos)
      << line.english;
  EXPECT_NE(
      line.japanese.find("削除できませんでした: '/save/a.bin[01].bun' '/save/a.bin[02].bun'"
                         "。前回の分割ファイルは削除済みです。残っているのは次のファイルです: "
                         "'/save/a.bin[07].bun'"),
      std::string::npos)
      << line.japanese;
}

}  // namespace
}  // namespace orindel::words
