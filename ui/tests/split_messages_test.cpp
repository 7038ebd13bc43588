#include "split_messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "errors.h"
#include "test_support.h"

namespace orindel::ui {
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

}  // namespace
}  // namespace orindel::ui
