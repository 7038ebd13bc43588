// Settings files and folders as another user plants them: `nobody`, through setpriv, in a folder
// that everyone may write, as /tmp is, while this test, as root (as CI runs it), loads and saves
// the settings as the window does. Built on Linux only: Wine has one user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "settings/app_settings.h"
#include "test_support/test_support.h"

namespace orindel::settings {
namespace {

namespace fs = std::filesystem;

using orindel::testing::ListFolder;
using orindel::testing::ReadFile;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

constexpr uid_t kNobody = 65534;

// A folder that everyone may write and only an entry's owner may remove from (1777), as /tmp is.
class SharedFolder {
 public:
  SharedFolder() { ::chmod(dir_.path().c_str(), 01777); }
  const fs::path& path() const { return dir_.path(); }
  fs::path operator/(std::string_view name) const { return dir_ / name; }

  // Runs `script` with sh as `nobody`, in this folder, with `args` as $1 and on; whether it ended
  // well.
  bool AsNobody(const std::string& script, const std::vector<std::string>& args = {}) const {
    std::vector<std::string> words = {"sh", "-c", script, "sh"};
    words.insert(words.end(), args.begin(), args.end());
    return orindel::testing::RunAsNobody(words, dir_.path()) == 0;
  }

 private:
  TempDir dir_;
};

struct Owner {
  uid_t uid = 0;
  mode_t mode = 0;
  bool operator==(const Owner&) const = default;
};

void PrintTo(const Owner& owner, std::ostream* out) {
  *out << "uid " << owner.uid << ", mode 0" << std::oct << owner.mode << std::dec;
}

Owner OwnerOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? Owner{info.st_uid, info.st_mode & 07777} : Owner{};
}

std::string SettingsText(const std::string& folder, int count) {
  return "[Section]\r\n分割ファィルパス=" + folder + "\r\n分割保存フォルダ=" + folder +
         "\r\n分割数= " + std::to_string(count) + "\r\n";
}

void ExpectSettings(const AppSettings& settings, const std::string& folder,
                    const std::string& count) {
  EXPECT_EQ(settings.last_source_folder, folder);
  EXPECT_EQ(settings.save_folder, folder);
  EXPECT_EQ(settings.part_count_text, count);
}

class PlantedSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "only root can act as another user";
    }
  }

  // A folder that a save points the settings at, of this user's.
  TempDir chosen_;
  const std::string chosen_folder_ = Utf8FromPath(chosen_.path());
};

// Root runs a copy of the window from a folder that others may write, where `nobody` has put a
// program as Orindel.ini. Neither its values nor its mode are taken, and it is not rewritten: a
// file of root's with the planted mode would be a set-uid program for `nobody` to run.
TEST_F(PlantedSettingsTest, AFileOfAnotherUsersGivesNothingAndIsNotRewritten) {
  for (const mode_t mode : {06777, 0777, 0644}) {
    SCOPED_TRACE(mode);
    const SharedFolder program;
    const std::string folder = Utf8FromPath(program.path());
    const std::string planted = SettingsText(Utf8FromPath(program / "theirs"), 99);
    ASSERT_TRUE(program.AsNobody("mkdir theirs && printf '%s' \"$1\" > Orindel.ini && chmod " +
                                     std::to_string(mode >> 9) + std::to_string((mode >> 6) & 7) +
                                     std::to_string((mode >> 3) & 7) + std::to_string(mode & 7) +
                                     " Orindel.ini",
                                 {planted}));
    const SettingsPlaces places{folder, "", "", Installation::kBesideItsFiles};

    ExpectSettings(LoadSettings(places), folder, "2");
    SaveSettings(places, chosen_folder_, chosen_folder_, 5);

    EXPECT_EQ(ReadFile(program / "Orindel.ini"), planted);
    EXPECT_EQ(OwnerOf(program / "Orindel.ini"), (Owner{kNobody, mode}));
    EXPECT_EQ(ListFolder(program.path()), (std::vector<std::string>{"Orindel.ini", "theirs"}));
  }
}

// The user's settings folder in a config home that others may write (XDG_CONFIG_HOME in a shared
// folder, here one that `nobody` made). It is used only when it is the user's own, no link and
// closed to everyone else; otherwise nothing is read or written there, and the run keeps what it
// saves in memory.
TEST_F(PlantedSettingsTest, TheUsersFolderIsUsedOnlyWhenItIsTheirsAlone) {
  enum class Stands { kNothing, kOwnPrivate, kOwnOpenToGroup, kOthersOpen, kOthersClosed, kLink };
  const struct {
    const char* label;
    Stands stands;
  } cases[] = {
      {"nothing yet", Stands::kNothing},
      {"the user's own folder, closed to others", Stands::kOwnPrivate},
      {"the user's own folder, open to the group", Stands::kOwnOpenToGroup},
      {"another user's folder open to all", Stands::kOthersOpen},
      {"another user's folder closed to others", Stands::kOthersClosed},
      {"a link to another of the user's folders", Stands::kLink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const SharedFolder shared;
    TempDir home;
    TempDir program;
    ASSERT_TRUE(shared.AsNobody("mkdir -m 0755 config"));
    const fs::path user = shared / "config" / "orindel";
    const fs::path elsewhere = home / "elsewhere";
    const std::string stored = SettingsText(Utf8FromPath(home.path()), 99);
    // The folder whose file a save would touch: the link's target for a link.
    fs::path real = user;
    switch (c.stands) {
      case Stands::kNothing:
        break;
      case Stands::kOwnPrivate:
      case Stands::kOwnOpenToGroup:
        fs::create_directory(user);
        ::chmod(user.c_str(), c.stands == Stands::kOwnPrivate ? 0700 : 0750);
        WriteFile(user / "Orindel.ini", stored);
        break;
      case Stands::kOthersOpen:
      case Stands::kOthersClosed:
        ASSERT_TRUE(shared.AsNobody(
            std::string(c.stands == Stands::kOthersOpen ? "mkdir -m 0777" : "mkdir -m 0700") +
                " config/orindel && printf '%s' \"$1\" > config/orindel/Orindel.ini",
            {stored}));
        break;
      case Stands::kLink:
        fs::create_directory(elsewhere);
        ::chmod(elsewhere.c_str(), 0700);
        WriteFile(elsewhere / "Orindel.ini", stored);
        ASSERT_TRUE(shared.AsNobody("ln -s \"$1\" config/orindel", {Utf8FromPath(elsewhere)}));
        real = elsewhere;
        break;
    }
    const bool used = c.stands == Stands::kNothing || c.stands == Stands::kOwnPrivate;
    const std::vector<std::string> before =
        fs::exists(real) ? ListFolder(real) : std::vector<std::string>{};
    const SettingsPlaces places{Utf8FromPath(program.path()), Utf8FromPath(user),
                                Utf8FromPath(home.path()), Installation::kInstalled};

    ExpectSettings(LoadSettings(places), Utf8FromPath(home.path()),
                   c.stands == Stands::kOwnPrivate ? "99" : "2");
    SaveSettings(places, chosen_folder_, chosen_folder_, 5);

    if (used) {
      EXPECT_EQ(ReadFile(user / "Orindel.ini"), SettingsText(chosen_folder_, 5));
      EXPECT_EQ(OwnerOf(user), (Owner{0, 0700}));
    } else {
      EXPECT_EQ(ReadFile(real / "Orindel.ini"), stored);
      EXPECT_EQ(ListFolder(real), before);
    }
    // Read back within the run, from the file or from memory.
    ExpectSettings(LoadSettings(places), chosen_folder_, "5");
    EXPECT_TRUE(ListFolder(program.path()).empty());
  }
}

// Root's window of the installed program: /usr/bin may be written by root, and may hold an
// Orindel.ini that an earlier run left or another user put there. An installed program takes
// neither, writes nothing beside itself, keeps the settings in root's own folder, and starts its
// folders in the home folder.
TEST_F(PlantedSettingsTest, AnInstalledProgramKeepsItsSettingsInTheUsersFolderOnly) {
  for (const bool planted_by_nobody : {true, false}) {
    SCOPED_TRACE(planted_by_nobody ? "another user's file beside it" : "root's own file beside it");
    const SharedFolder bin;
    TempDir home;
    const std::string beside = SettingsText(Utf8FromPath(bin.path()), 99);
    if (planted_by_nobody) {
      ASSERT_TRUE(bin.AsNobody("printf '%s' \"$1\" > Orindel.ini", {beside}));
    } else {
      WriteFile(bin / "Orindel.ini", beside);
    }
    const fs::path user = home / ".config" / "orindel";
    const SettingsPlaces places{Utf8FromPath(bin.path()), Utf8FromPath(user),
                                Utf8FromPath(home.path()), Installation::kInstalled};

    ExpectSettings(LoadSettings(places), Utf8FromPath(home.path()), "2");
    SaveSettings(places, chosen_folder_, chosen_folder_, 5);

    EXPECT_EQ(ReadFile(bin / "Orindel.ini"), beside);
    EXPECT_EQ(ListFolder(bin.path()), std::vector<std::string>{"Orindel.ini"});
    EXPECT_EQ(ReadFile(user / "Orindel.ini"), SettingsText(chosen_folder_, 5));
    EXPECT_EQ(OwnerOf(user), (Owner{0, 0700}));
    ExpectSettings(LoadSettings(places), chosen_folder_, "5");
  }
}

}  // namespace
}  // namespace orindel::settings
