#include "base/stop_request.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/tests/probe.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace orindel {
namespace {

struct StopCase {
  int request;  // as Process::RequestStop takes it
  std::string name;
};

// The requests each system has for a program to stop. The console's close, logoff and shutdown
// events cannot be sent by a program.
std::vector<StopCase> StopCases() {
#ifdef _WIN32
  return {{CTRL_C_EVENT, "Ctrl+C"}, {CTRL_BREAK_EVENT, "Ctrl+Break"}};
#else
  return {{SIGINT, "SIGINT"},
          {SIGTERM, "SIGTERM"},
          {SIGHUP, "SIGHUP"},
          {SIGPIPE, "SIGPIPE"},
          {SIGQUIT, "SIGQUIT"}};
#endif
}

void PrintTo(const StopCase& row, std::ostream* out) {
  *out << row.name;
}

class StopRequestTest : public ::testing::TestWithParam<StopCase> {};

// A stop request no longer ends the program: it carries on, sees the request and can name it.
TEST_P(StopRequestTest, IsCaughtAndNamed) {
  const StopCase& row = GetParam();
  testing::Process child(testing::ProbeCommand(testing::ProbePath(), {"stop"}),
                         testing::ProbeOptions());
  ASSERT_EQ(child.ReadUntil("ready\n"), "ready\n");

  if (!child.RequestStop(row.request)) {
    // Wine 8 sends Ctrl+C only.
    GTEST_SKIP() << "this system cannot send " << row.name;
  }

  const testing::ProcessResult result = child.Wait();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "ready\n" + row.name + "\n");
}

INSTANTIATE_TEST_SUITE_P(Requests, StopRequestTest, ::testing::ValuesIn(StopCases()),
                         [](const auto& test) {
                           std::string name = test.param.name;
                           for (char& c : name) {
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace orindel
