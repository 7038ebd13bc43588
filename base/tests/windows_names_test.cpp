#include "base/windows_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orindel {
namespace {

// A name that Windows takes for a device opens the device in every folder, whatever follows its
// first dot; a split must never give that name to a file.
TEST(WindowsNamesTest, KnowsTheNamesWindowsKeepsForDevices) {
  struct Case {
    std::string name;
    bool device;
  };
  const std::vector<Case> cases = {
      {"CON", true},
      {"nul", true},
      {"Aux", true},
      {"PRN.txt", true},
      {"lpt9.tar.gz", true},
      {"COM1", true},
      {"com5.log", true},
      {"NUL.", true},
      // Blanks before the dot are dropped before the name is compared.
      {"aux .txt", true},
      {"com1  .log", true},
      {"LPT3 ", true},
      // Windows 10 and 11 read the superscripts ¹ ² ³ (Latin-1) as port digits: "COM¹" opens a
      // port, so a file of that name could not be made or opened there.
      {"com¹", true},
      {"COM².txt", true},
      {"lpt³", true},
      // The console's input and output: under the command interpreter IF EXIST "CONOUT$" holds
      // in every folder, so a script for that name would rebuild nothing.
      {"CONIN$", true},
      {"conout$", true},
      {"Conout$.txt", true},
      {"CONIN$ .log", true},
      {"conin$.tar.gz", true},
      // Only ¹ ² ³: the other superscripts are no port digits.
      {"COM⁴", false},
      {"LPT⁰", false},
      // Only one digit from 1 to 9 makes a port.
      {"COM0", false},
      {"LPT0.txt", false},
      {"COM10.txt", false},
      {"LPT", false},
      {"COM.txt", false},
      {"COMA", false},
      // The whole part before the dot must be the name.
      {"CONSOLE", false},
      {"auxiliary.txt", false},
      {"xnul", false},
      {"con_", false},
      {"CONIN", false},
      {"conout.txt", false},
      {"CONOUT$$", false},
      {"$CONIN", false},
      {"report.con", false},
      {".aux", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWindowsDeviceName(c.name), c.device) << '"' << c.name << '"';
  }
}

}  // namespace
}  // namespace orindel
