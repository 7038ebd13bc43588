#include "base/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "base/utf8.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace orindel {
namespace {

TEST(OsErrorTest, TrimsTheTextToAPhrase) {
  struct Case {
    std::string text;
    std::string phrase;
  };
  const std::vector<Case> cases = {
      {"No such file or directory", "No such file or directory"},
      {"Access is denied.\r\n", "Access is denied"},
      {"ファイルが見つかりません。\r\n", "ファイルが見つかりません"},
      {"Two sentences. The second.  \n", "Two sentences. The second"},
      {"Only one stop..", "Only one stop."},
      {"\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimmedErrorText(c.text), c.phrase) << c.text;
  }
}

// errno holds the C runtime's numbers on every system, and they keep their meaning: on Windows
// the same number in the system category would be a Windows error code (13 is "the data is
// invalid" there, not "permission denied").
TEST(OsErrorTest, ErrnoKeepsItsMeaning) {
  struct Case {
    int number;
    std::errc condition;
    std::string text;
  };
  const std::vector<Case> cases = {
      {ENOENT, std::errc::no_such_file_or_directory, "No such file or directory"},
      {EACCES, std::errc::permission_denied, "Permission denied"},
      {ENOSPC, std::errc::no_space_on_device, "No space left on device"},
      {EEXIST, std::errc::file_exists, "File exists"},
  };
  for (const Case& c : cases) {
    errno = c.number;
    const std::error_code error = LastError();
    EXPECT_EQ(error, c.condition) << c.text;
    EXPECT_EQ(ErrorText(error), c.text);
  }
  // And from a real failure.
  std::FILE* file = std::fopen("orindel-no-such-folder/file", "rb");
  ASSERT_EQ(file, nullptr);
  EXPECT_EQ(LastError(), std::errc::no_such_file_or_directory);
}

#ifdef _WIN32
// A Windows error reads as Windows words it, in the language of the user's Windows, as UTF-8;
// Japanese in the test prefix.
TEST(OsErrorTest, WindowsErrorsReadInTheSystemsLanguage) {
  struct Case {
    DWORD code;
    std::errc condition;
    std::string japanese;
  };
  const std::vector<Case> cases = {
      {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory, "ファイルが見つかりません"},
      {ERROR_ACCESS_DENIED, std::errc::permission_denied, "アクセスが拒否されました"},
      {ERROR_DISK_FULL, std::errc::no_space_on_device, "ディスクがいっぱいです"},
      {ERROR_ALREADY_EXISTS, std::errc::file_exists, "ファイルはすでに存在します"},
  };
  const bool japanese = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE;
  for (const Case& c : cases) {
    ::SetLastError(c.code);
    const std::error_code error = LastWindowsError();
    EXPECT_EQ(error, c.condition) << c.code;
    const std::string text = ErrorText(error);
    EXPECT_TRUE(IsValidUtf8(text)) << c.code;
    EXPECT_EQ(text, TrimmedErrorText(text)) << c.code;
    if (japanese) {
      EXPECT_EQ(text, c.japanese) << c.code;
    } else {
      EXPECT_FALSE(text.empty()) << c.code;
    }
  }
  EXPECT_EQ(ErrorText({0x2FFFFFFF, std::system_category()}), "Windows error 805306367");
  EXPECT_TRUE(IsDiskQuotaExceeded({1295, std::system_category()}));  // ERROR_DISK_QUOTA_EXCEEDED
  EXPECT_FALSE(IsDiskQuotaExceeded({ERROR_DISK_FULL, std::system_category()}));
}
#else
TEST(OsErrorTest, TheQuotaHasAReasonOfItsOwn) {
  EXPECT_TRUE(IsDiskQuotaExceeded({EDQUOT, std::system_category()}));
  EXPECT_FALSE(IsDiskQuotaExceeded({ENOSPC, std::system_category()}));
}
#endif

}  // namespace
}  // namespace orindel
