#include "stop_request.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "path_text.h"
#include "program_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace orindel {
namespace {

struct StopCase {
  int request;  // as ChildProcess::RequestStop takes it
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
  const std::filesystem::path probe =
      PathFromUtf8(ProgramFolder()) / PathFromUtf8(ORINDEL_BASE_PROBE_NAME);
  testing::ChildProcess child(probe, {"stop"});
  ASSERT_EQ(child.ReadUntil("ready\n"), "ready\n");

  if (!child.RequestStop(row.request)) {
    // Wine 8 sends Ctrl+C only.
    GTEST_SKIP() << "this system cannot send " << row.name;
  }

  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.output(), "ready\n" + row.name + "\n");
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
