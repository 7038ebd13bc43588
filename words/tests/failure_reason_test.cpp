#include "words/failure_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_errors.h"
#include "base/os_error.h"
#include "engine/errors.h"

namespace orindel::words {
namespace {

// The C runtime on Windows has no errno of its own for a quota; its rows take Windows' code.
#ifdef EDQUOT
constexpr int kQuotaErrno = EDQUOT;
#else
constexpr int kQuotaErrno = 0;
#endif

// A reason reads the same in our words whichever system's code gave it: errno on Linux, Windows'
// error codes there, including those the library maps to no condition of its own or to another.
TEST(FailureReasonTest, EachSystemsCodeOfAReasonReadsAlike) {
  struct Case {
    std::error_code error;
    std::string english;
    std::string japanese;
  };
#ifdef _WIN32
  const auto code = [](int windows_error, int /*errno_value*/) {
    return std::error_code(windows_error, std::system_category());
  };
#else
  const auto code = [](int /*windows_error*/, int errno_value) {
    return std::error_code(errno_value, std::system_category());
  };
#endif
  const std::vector<Case> cases = {
      {code(3, ENOENT), "no such file or folder", "ファイルまたはフォルダが見つかりません。"},
      {code(2, ENOENT), "no such file or folder", "ファイルまたはフォルダが見つかりません。"},
      {code(5, EACCES), "access is denied", "アクセスが拒否されました。"},
      {code(267, ENOTDIR), "not a folder", "フォルダではありません。"},
      {code(1921, ELOOP), "a loop of links, or too many links in a row",
       "リンクが循環しているか、リンクをたどる回数が多すぎます。"},
      {code(206, ENAMETOOLONG), "the name is too long", "ファイル名が長すぎます。"},
      {code(112, ENOSPC), "the disk is full", "ディスクの空き容量が不足しています。"},
      {code(19, EROFS), "the drive is read-only", "読み取り専用のドライブです。"},
      {code(1295, kQuotaErrno), "the disk quota is used up",
       "ディスクの使用量が上限に達しました。"},
      {code(23, EIO), "the drive reported an I/O error (a damaged disk, a drive taken away)",
       "ドライブが入出力エラーを返しました (ディスクの傷み、取り外されたドライブなど)。"},
      {code(80, EEXIST), "a file of that name exists", "同じ名前のファイルがあります。"},
      {code(32, EBUSY), "another program is using it", "ほかのプログラムが使用中です。"},
      {std::make_error_code(std::errc::is_a_directory), "a folder, not a file",
       "ファイルではなくフォルダです。"},
      {EngineErrc::kOtherOwner, "it belongs to another user", "ほかのユーザーのファイルです。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.category().name() + std::string(" ") + std::to_string(c.error.value()));
    EXPECT_EQ(FailureReason(c.error, Language::kEnglish), c.english);
    EXPECT_EQ(FailureReason(c.error, Language::kJapanese), c.japanese);
  }
  EXPECT_EQ(FailureReason({}, Language::kJapanese), "");
}

// The file operations' own conditions read in words of ours too, but for a refused link, whose
// reason (the line of a piece that a verify cannot open, say) is the system's text for EMLINK.
TEST(FailureReasonTest, TheFileOperationsOwnConditionsHaveTheirWords) {
  struct Case {
    FileErrc error;
    std::string english;
    std::string japanese;
  };
  const std::string link = ErrorText(std::make_error_code(std::errc::too_many_links));
  const std::vector<Case> cases = {
      {FileErrc::kIsALink, link, link},
      {FileErrc::kHeldElsewhere, "another program is using it", "ほかのプログラムが使用中です。"},
      {FileErrc::kNotALink, "not a link", "リンクではありません。"},
      {FileErrc::kLockHeld, "another run holds it", "ほかの実行が使用中です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.error));
    EXPECT_EQ(FailureReason(c.error, Language::kEnglish), c.english);
    EXPECT_EQ(FailureReason(c.error, Language::kJapanese), c.japanese);
  }
}

// Every failure of the engine's own has words of ours in both languages: none reads in the
// category's English under Japanese.
TEST(FailureReasonTest, EveryEngineFailureHasWordsInBothLanguages) {
  for (int each = static_cast<int>(EngineErrc::kSourceShrunk);
       each <= static_cast<int>(EngineErrc::kChecksumsPieceMissing); ++each) {
    const std::error_code error = static_cast<EngineErrc>(each);
    const std::string japanese = FailureReason(error, Language::kJapanese);
    EXPECT_NE(japanese, error.message()) << each;
    EXPECT_TRUE(japanese.ends_with("。")) << each << " " << japanese;
    EXPECT_FALSE(FailureReason(error, Language::kEnglish).empty()) << each;
  }
}

TEST(FailureReasonTest, TheLocaleNamesJapaneseByItsLanguage) {
  struct Case {
    const char* locale;
    Language language;
  };
  for (const Case& c :
       {Case{"ja_JP.UTF-8", Language::kJapanese}, Case{"ja", Language::kJapanese},
        Case{"ja_JP.eucJP@x", Language::kJapanese}, Case{"ja.SJIS", Language::kJapanese},
        Case{"jam", Language::kEnglish}, Case{"C", Language::kEnglish},
        Case{"en_US.UTF-8", Language::kEnglish}, Case{"", Language::kEnglish}}) {
    EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
  }
}

}  // namespace
}  // namespace orindel::words
