#include "test_support/skip_policy.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace orindel::testing {

namespace {

// A reason a test may skip for under CI, and why that cannot be helped there. A reason matches
// when the skip's message starts with it.
struct AllowedSkip {
  std::string_view reason;
  std::string_view why;
};

#ifdef _WIN32
// The Windows tests run under Wine, as root, on a Linux machine.
constexpr AllowedSkip kAllowed[] = {
    {"this system makes no symbolic links",
     "Wine's CreateSymbolicLinkW says it made a link and makes nothing"},
    {"this system cannot make the scene",
     "the scene needs a symbolic link, or a folder kept from being renamed, which Wine lacks"},
    {"this file system does not tell where a file's holes are",
     "Wine fails FSCTL_QUERY_ALLOCATED_RANGES"},
    {"cannot mount a tmpfs here", "a full disk is a Linux mount; Windows has no tmpfs"},
    {"cannot mount a read-only tmpfs here", "Windows has no tmpfs to mount read-only"},
    {"cannot mount a scratch file system here", "Windows has no tmpfs"},
    {"this system cannot send Ctrl+Break", "Wine 8 sends only Ctrl+C to a console group"},
    {"the locales of the C library are Linux's", "the case is about glibc's locales"},
    {"a name of Linux only", "Windows cannot hold the name the case is about"},
    {"Windows has no limit on the size of the files a process writes",
     "the case is about RLIMIT_FSIZE"},
};
#else
// CI runs the Linux tests as root with the right to mount, with every package installed: no
// reason to skip there.
constexpr std::array<AllowedSkip, 0> kAllowed{};
#endif

bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

// Turns a skip that breaks the rule into a failure of its test. Called before GoogleTest's own
// printer hears of the test's end, so the test is reported as failed and not as skipped.
class SkipPolicy : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const ::testing::TestResult& result = *info.result();
    if (!result.Skipped()) {
      return;
    }
    std::string reason;
    for (int i = 0; i < result.total_part_count(); ++i) {
      if (result.GetTestPartResult(i).skipped()) {
        reason = result.GetTestPartResult(i).message();
      }
    }
    if (reason.empty()) {
      ADD_FAILURE() << "The test skipped without saying why: give GTEST_SKIP() its reason.";
    } else if (UnderCi() && !SkipAllowedUnderCi(reason.c_str())) {
      ADD_FAILURE() << "The test skipped under CI for a reason not allowed there on this system ("
                    << reason << "): the machine should have what it needs. The reasons CI "
                    << "allows are listed in test_support/skip_policy.cpp.";
    }
  }
};

}  // namespace

bool SkipAllowedUnderCi(const char* reason) {
  const std::string_view text(reason);
  for (const AllowedSkip& allowed : kAllowed) {
    if (text.starts_with(allowed.reason)) {
      return true;
    }
  }
  return false;
}

int RunTests(int& argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // GoogleTest tells the end of a test to its listeners in the reverse order of their joining:
  // this one, joining after the printer, is heard first.
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipPolicy);
  return RUN_ALL_TESTS();
}

}  // namespace orindel::testing
