#include "split_messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "errors.h"

namespace orindel::ui {
namespace {

// The reasons a user meets are told in Japanese, not in the system's English words.
TEST(SplitMessagesTest, GivesTheCommonReasonsInJapanese) {
  const std::error_code reasons[] = {
      {ENOSPC, std::system_category()},
      {EACCES, std::system_category()},
      {EPERM, std::system_category()},
      {EROFS, std::system_category()},
      {ENAMETOOLONG, std::system_category()},
      {ENOENT, std::system_category()},
      {EIO, std::system_category()},
      {EDQUOT, std::system_category()},
      {EFBIG, std::system_category()},
      EngineErrc::kSizeUnknown,
      EngineErrc::kSourceShrunk,
  };
  for (const std::error_code& reason : reasons) {
    SCOPED_TRACE(reason.message());
    const std::string text = ReasonText(reason);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find(reason.message()), std::string::npos) << text;
    EXPECT_NE(text.find("。"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace orindel::ui
