#include "toolkit/qt/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support/test_support.h"
#include "toolkit/handoff.h"
#include "toolkit/qt/qt_window_toolkit.h"

namespace orindel::qt {
namespace {

namespace fs = std::filesystem;
using orindel::testing::ReadFile;
using orindel::testing::ScopedEnvironment;
using orindel::testing::TempDir;
using orindel::testing::WriteFile;

// An owner other than root, for the cases that give a folder away; those run only as root, so it
// is never the user running them.
constexpr uid_t kOtherUser = 65534;

// The mode is set by a separate chmod because the one given at creation is cut by the umask: under
// 022 a wanted 01777 would lose its write bits for group and others. The parent must exist
// already.
void MakeFolder(const fs::path& path, mode_t mode) {
  fs::create_directory(path);
  ::chmod(path.c_str(), mode);
}

// Copies at most one byte less than the array holds; std::string::copy adds no NUL, so the zeroed
// last byte is what ends the path. A longer path is cut short without notice.
sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return address;
}

// A folder in `base` so deep that the socket path `socket_of` gives for it is one byte longer
// than a socket's address holds with its closing NUL.
fs::path OneByteTooDeep(const fs::path& base,
                        const std::function<std::string(const fs::path&)>& socket_of) {
  // Where sun_path has 108 bytes, longest is 107. If the one-letter folder gives a socket path of
  // 40 bytes, the name gets 107 + 2 - 40 = 69 letters, and the path 39 + 69 = 108 bytes, one too
  // many. This needs a `socket_of` that adds the same length to any folder, and a `base` short
  // enough that the unsigned subtraction does not wrap. The folder itself is not created here.
  const std::size_t longest = sizeof(sockaddr_un::sun_path) - 1;
  const std::size_t with_one_letter = socket_of(base / "d").size();
  const fs::path folder = base / std::string(longest + 2 - with_one_letter, 'd');
  EXPECT_EQ(socket_of(folder).size(), longest + 1);
  return folder;
}

std::string TestSocketIn(const fs::path& folder) {
  return InstanceSocketPath(folder.string(), "orindel-test");
}

// A client as any program of the user's may write one: it connects, sends what it likes, and
// watches for the instance to hang up on it.
class RawClient {
 public:
  // Connecting to a Unix socket succeeds once the connection is queued at the listener, before it
  // is accepted, so this works on the thread that also runs the listener.
  explicit RawClient(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    const sockaddr_un address = AddressOf(path);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { ::close(fd_); }

  bool connected() const { return connected_; }
  // MSG_NOSIGNAL keeps a send to an instance that has hung up from killing the test with SIGPIPE.
  // MSG_DONTWAIT keeps the flood from blocking the very thread that would have to read it. A short
  // or failed send is accepted.
  void Send(const std::string& bytes) {
    [[maybe_unused]] const ssize_t sent =
        ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  // Closes the sending half alone: the instance reads the end of the stream, while this client can
  // still watch for the hang-up.
  void EndSending() { ::shutdown(fd_, SHUT_WR); }
  // Whether the instance has closed its end, looking without waiting.
  bool HungUp() const {
    // With a timeout of 0 an open, silent connection reports nothing and counts as not hung up.
    pollfd watch = {fd_, POLLIN, 0};
    if (::poll(&watch, 1, 0) != 1) {
      return false;
    }
    char byte = 0;
    // A result of 0 is the end of the stream and a negative one an error, such as a reset when the
    // instance closed with bytes unread; both mean it hung up. Peeking leaves any real byte in
    // place, so asking again gives the same answer.
    return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// A socket file with nobody listening, as an instance that was killed leaves it.
void LeaveStaleSocket(const std::string& path) {
  // Binding creates the file and closing the descriptor does not remove it. Without a listen call,
  // a connection to it is refused.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = AddressOf(path);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
}

// The runtime folder of a session is private to its user; anything else must not be trusted
// with the lock and the socket, and the folder that stands in for it must be private too.
TEST(InstanceFolderTest, IsAlwaysAFolderThatOnlyThisUserMayEnter) {
  // What XDG_RUNTIME_DIR names in a case. kUnset and kMissing both leave the folder uncreated;
  // they differ in whether the variable is set.
  enum class Runtime {
    kUnset,
    kRelative,
    kMissing,
    kPrivate,
    kGroupReadable,
    kOpen,
    kOthers,
    kTooDeep
  };
  // kTooDeep: the temporary folder is so deep that no socket fits in the stand-in.
  enum class StandIn { kAbsent, kPrivate, kOpen, kFile, kLink, kOthers, kTooDeep };
  // The expected answer of InstanceFolder; kNone is the empty string, given when neither folder
  // will do.
  enum class Chosen { kRuntime, kStandIn, kNone };
  const struct {
    const char* name;
    Runtime runtime;
    StandIn stand_in;
    Chosen chosen;
  } cases[] = {
      {"a private runtime folder", Runtime::kPrivate, StandIn::kAbsent, Chosen::kRuntime},
      {"no runtime folder", Runtime::kUnset, StandIn::kAbsent, Chosen::kStandIn},
      {"a relative runtime folder", Runtime::kRelative, StandIn::kAbsent, Chosen::kStandIn},
      {"a runtime folder that is missing", Runtime::kMissing, StandIn::kAbsent, Chosen::kStandIn},
      {"a runtime folder the group may read", Runtime::kGroupReadable, StandIn::kAbsent,
       Chosen::kStandIn},
      {"a runtime folder all may write", Runtime::kOpen, StandIn::kAbsent, Chosen::kStandIn},
      {"another user's runtime folder", Runtime::kOthers, StandIn::kAbsent, Chosen::kStandIn},
      {"a runtime folder too deep for the socket", Runtime::kTooDeep, StandIn::kAbsent,
       Chosen::kStandIn},
      {"a stand-in made before", Runtime::kUnset, StandIn::kPrivate, Chosen::kStandIn},
      {"a stand-in others may enter", Runtime::kUnset, StandIn::kOpen, Chosen::kNone},
      {"a file in the stand-in's place", Runtime::kUnset, StandIn::kFile, Chosen::kNone},
      {"a link in the stand-in's place", Runtime::kUnset, StandIn::kLink, Chosen::kNone},
      {"another user's stand-in", Runtime::kUnset, StandIn::kOthers, Chosen::kNone},
      {"a stand-in too deep for the socket", Runtime::kUnset, StandIn::kTooDeep, Chosen::kNone},
  };
  for (const auto& c : cases) {
    // Without root these cases are skipped silently, so an ordinary run does not cover folders
    // owned by someone else.
    const bool needs_root = c.runtime == Runtime::kOthers || c.stand_in == StandIn::kOthers;
    if (needs_root && ::geteuid() != 0) {
      continue;  // only root can give a folder to another user
    }
    TempDir dir;
    const std::string stand_in_name = "orindel-test-" + std::to_string(::getuid());
    const fs::path runtime = c.runtime == Runtime::kTooDeep
                                 ? OneByteTooDeep(dir / "runtime", TestSocketIn)
                                 : dir / "runtime";
    const fs::path temp =
        c.stand_in == StandIn::kTooDeep
            ? OneByteTooDeep(dir / "tmp",
                             [&](const fs::path& f) { return TestSocketIn(f / stand_in_name); })
            : dir / "tmp";
    // MakeFolder creates just the last folder of a path, and the too-deep one lies inside a
    // further folder.
    fs::create_directories(temp.parent_path());
    MakeFolder(temp, 01777);
    const fs::path stand_in = temp / stand_in_name;

    switch (c.runtime) {
      case Runtime::kTooDeep:
        fs::create_directories(runtime.parent_path());
        MakeFolder(runtime, 0700);
        break;
      case Runtime::kPrivate:
      // The folder is as good as the private one; only the relative spelling in the variable
      // differs, so nothing else can be why it is turned down.
      case Runtime::kRelative:
        MakeFolder(runtime, 0700);
        break;
      case Runtime::kGroupReadable:
        MakeFolder(runtime, 0750);
        break;
      case Runtime::kOpen:
        MakeFolder(runtime, 01777);
        break;
      case Runtime::kOthers:
        MakeFolder(runtime, 0700);
        ::chown(runtime.c_str(), kOtherUser, kOtherUser);
        break;
      case Runtime::kUnset:
      case Runtime::kMissing:
        break;
    }
    switch (c.stand_in) {
      case StandIn::kPrivate:
        MakeFolder(stand_in, 0700);
        break;
      case StandIn::kOpen:
        MakeFolder(stand_in, 0755);
        break;
      case StandIn::kFile:
        WriteFile(stand_in, "");
        break;
      // The link leads to a private folder of the user's own, so a check that followed it would
      // accept it.
      case StandIn::kLink:
        MakeFolder(dir / "elsewhere", 0700);
        fs::create_directory_symlink(dir / "elsewhere", stand_in);
        break;
      case StandIn::kOthers:
        MakeFolder(stand_in, 0700);
        ::chown(stand_in.c_str(), kOtherUser, kOtherUser);
        break;
      case StandIn::kAbsent:
      case StandIn::kTooDeep:
        break;
    }
    const std::string runtime_value =
        c.runtime == Runtime::kRelative ? fs::relative(runtime).string() : runtime.string();
    // Both variables are set before InstanceFolder is called and must stay in scope until the
    // checks are done.
    ScopedEnvironment runtime_variable(
        "XDG_RUNTIME_DIR", c.runtime == Runtime::kUnset ? nullptr : runtime_value.c_str());
    ScopedEnvironment temp_variable("TMPDIR", temp.c_str());

    const std::string folder = InstanceFolder("orindel-test");
    switch (c.chosen) {
      case Chosen::kRuntime:
        EXPECT_EQ(folder, runtime.string()) << c.name;
        break;
      case Chosen::kStandIn: {
        EXPECT_EQ(folder, stand_in.string()) << c.name;
        // lstat does not follow a link, and the mask 07777 takes in the sticky and set-id bits, so
        // the mode must be exactly 0700. In the kAbsent cases it is InstanceFolder that has to
        // have made the folder.
        struct stat info = {};
        ASSERT_EQ(::lstat(stand_in.c_str(), &info), 0) << c.name;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.name;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << c.name;
        break;
      }
      case Chosen::kNone:
        EXPECT_EQ(folder, "") << c.name;
        break;
    }
  }
}

// Where the runtime folder is too deep for a socket's address, both starts meet in the stand-in:
// the second finds the first holding the lock and asks it forward.
TEST(SecondInstanceTest, FindsTheFirstWhenTheRuntimeFolderIsTooDeepForTheSocket) {
  TempDir dir;
  const fs::path runtime = OneByteTooDeep(dir / "runtime", TestSocketIn);
  fs::create_directories(runtime.parent_path());
  MakeFolder(runtime, 0700);
  MakeFolder(dir / "tmp", 01777);
  ScopedEnvironment runtime_variable("XDG_RUNTIME_DIR", runtime.c_str());
  ScopedEnvironment temp_variable("TMPDIR", (dir / "tmp").c_str());

  int requests = 0;
  const std::string first_folder = InstanceFolder("orindel-test");
  int first_lock = -1;
  // The descriptor stays open to the end, holding the lock. Both starts live in one process here,
  // so the lock has to conflict between two separate opens; one owned by the process as a whole
  // would let the second start in.
  ASSERT_TRUE(TakeInstanceLock(InstanceLockPath(first_folder, "orindel-test"), first_lock));
  InstanceListener first(InstanceSocketPath(first_folder, "orindel-test"), [&] { ++requests; });
  EXPECT_TRUE(first.listening());

  const std::string second_folder = InstanceFolder("orindel-test");
  int second_lock = -1;
  EXPECT_FALSE(TakeInstanceLock(InstanceLockPath(second_folder, "orindel-test"), second_lock));
  EXPECT_TRUE(AskToComeForward(InstanceSocketPath(second_folder, "orindel-test"),
                               std::chrono::milliseconds(1000)));
  // The callback may not run until events are processed, so the count is waited for, not read at
  // once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return requests == 1; }, 10000));
  ::close(first_lock);
}

class InstanceListenerTest : public ::testing::Test {
 protected:
  void SetUp() override { ::chmod(dir_.path().c_str(), 0700); }

  // A client that sends `parts`, and then closes its end when `ends_sending`, while another start
  // is served all the same; the instance must hang up on it. How many come-forward requests the
  // two made.
  int ServeBesideAnotherStart(const char* name, const std::vector<std::string>& parts,
                              bool ends_sending) {
    const int before = requests_;
    RawClient client(path_);
    EXPECT_TRUE(client.connected()) << name;
    for (const std::string& part : parts) {
      client.Send(part);
      QCoreApplication::processEvents();
    }
    RawClient next(path_);
    next.Send("come forward\n");
    next.EndSending();
    EXPECT_TRUE(QTest::qWaitFor([&] { return next.HungUp(); }, 10000)) << name;
    if (ends_sending) {
      client.EndSending();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.HungUp(); }, 10000))
        << name << ": the client was kept";
    QCoreApplication::processEvents();
    return requests_ - before;
  }

  TempDir dir_;
  const std::string path_ = (dir_ / "orindel-test.socket").string();
  int requests_ = 0;
};

// Whatever a client sends, or holds back, the instance goes on serving others; only the one
// request brings the window forward, once per connection.
TEST_F(InstanceListenerTest, AnswersTheRequestAloneAndWaitsForNoClient) {
  InstanceListener listener(path_, [this] { ++requests_; });
  ASSERT_TRUE(listener.listening());
  const struct {
    const char* name;
    std::vector<std::string> parts;
    bool ends_sending;
    int requests;
  } cases[] = {
      {"the request", {"come forward\n"}, true, 1},
      {"the request in pieces", {"come ", "forw", "ard\n"}, true, 1},
      {"the request twice", {"come forward\ncome forward\n"}, true, 1},
      {"the request held open", {"come forward\n"}, false, 1},
      {"other words", {"go away\n"}, true, 0},
      {"the request's start only", {"come forw"}, true, 0},
      {"the request unfinished and held open", {"come forw"}, false, 0},
      {"nothing", {}, true, 0},
      {"nothing, held open", {}, false, 0},
      {"a flood", {std::string(1 << 16, 'x')}, true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ServeBesideAnotherStart(c.name, c.parts, c.ends_sending), c.requests + 1) << c.name;
  }
}

// A handoff is taken whole, once its sender has closed its end, and only then; the come-forward
// request is answered as before beside it, and anything else is dropped, without holding up the
// next start.
TEST_F(InstanceListenerTest, TakesAWholeHandoffOnceItsSenderHasClosedAndNothingElse) {
  std::vector<std::string> handed;
  InstanceListener listener(
      path_, [this] { ++requests_; }, [&](const std::string& path) { handed.push_back(path); });
  ASSERT_TRUE(listener.listening());
  const std::string path = "/home/user/動画/旅行.mp4";
  const std::string message = "orindel-open 1\n" + std::to_string(path.size()) + "\n" + path;
  const std::string longest = std::string(toolkit::kHandoffPathLimit, 'a');
  const struct {
    const char* name;
    std::vector<std::string> parts;
    bool ends_sending;
    std::vector<std::string> handed;
    int requests;
  } cases[] = {
      {"a handoff", {message}, true, {path}, 0},
      {"a handoff in pieces",
       {message.substr(0, 3), message.substr(3, 14), message.substr(17)},
       true,
       {path},
       0},
      {"the longest handoff",
       {"orindel-open 1\n" + std::to_string(longest.size()) + "\n" + longest},
       true,
       {longest},
       0},
      {"a handoff held open", {message}, false, {}, 0},
      {"a handoff with more after it", {message, "x"}, true, {}, 0},
      {"two handoffs", {message + message}, true, {}, 0},
      {"a handoff cut short", {message.substr(0, message.size() - 1)}, true, {}, 0},
      {"a handoff of a name that is not UTF-8", {"orindel-open 1\n5\n/a/b\xff"}, true, {}, 0},
      {"a handoff's first line, then a flood",
       {"orindel-open 1\n" + std::string(1 << 16, '9')},
       true,
       {},
       0},
      {"the request, then a handoff", {"come forward\n" + message}, true, {}, 1},
      {"a handoff's first line, then the request", {"orindel-open 1\ncome forward\n"}, true, {}, 0},
  };
  for (const auto& c : cases) {
    handed.clear();
    EXPECT_EQ(ServeBesideAnotherStart(c.name, c.parts, c.ends_sending), c.requests + 1) << c.name;
    EXPECT_EQ(handed, c.handed) << c.name;
  }
}

// A second start's handoff reaches the listener whole; a name that a handoff cannot carry is not
// sent, and with nobody listening the start is told so.
TEST_F(InstanceListenerTest, ASecondStartHandsItsFileOverOrSaysItCouldNot) {
  std::vector<std::string> handed;
  const auto timeout = std::chrono::milliseconds(1000);
  EXPECT_FALSE(HandFileToInstance(path_, "/home/user/a.bin", timeout)) << "nobody listens";
  InstanceListener listener(
      path_, [this] { ++requests_; }, [&](const std::string& path) { handed.push_back(path); });
  ASSERT_TRUE(listener.listening());
  for (const std::string& refused :
       {std::string(), std::string("/tmp/caf\xe9"), std::string("/a\0b", 4),
        std::string(toolkit::kHandoffPathLimit + 1, 'a')}) {
    EXPECT_FALSE(HandFileToInstance(path_, refused, timeout));
  }
  const std::string path = "/home/user/ダウンロード/a b.iso";
  EXPECT_TRUE(HandFileToInstance(path_, path, timeout));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !handed.empty(); }, 10000));
  QCoreApplication::processEvents();
  EXPECT_EQ(handed, std::vector<std::string>{path});
  EXPECT_EQ(requests_, 0);
}

// The running window takes a handed file as a drop, and so not while a message box or a chooser
// of its own stands open: that start only brings it forward, and what is open is not changed
// underneath.
TEST(HandedFileTest, AWindowUnderAModalDialogOfItsOwnTakesNoFile) {
  TempDir dir;
  MakeFolder(dir / "runtime", 0700);
  ScopedEnvironment runtime_variable("XDG_RUNTIME_DIR", (dir / "runtime").c_str());
  QtApplication first("orindel-test");
  ASSERT_FALSE(first.PreviousInstanceRunning());
  QWidget window;
  first.SetMainWindow(&window);
  window.show();
  std::vector<std::string> handed;
  first.SetHandedFileReceiver([&](const std::string& path) { handed.push_back(path); });

  QtApplication second("orindel-test");
  ASSERT_TRUE(second.PreviousInstanceRunning());
  QDialog box(&window);
  box.setWindowModality(Qt::WindowModal);
  box.show();
  ASSERT_NE(QApplication::activeModalWidget(), nullptr);
  // Another program's window has the input; the handoff gives it back to the box, and that
  // tells that the handoff has been served.
  QWidget elsewhere;
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &elsewhere; }, 10000));
  EXPECT_TRUE(second.HandToPreviousInstance("/home/user/under-a-box.bin"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; }, 10000));
  box.hide();
  EXPECT_TRUE(second.HandToPreviousInstance("/home/user/after.bin"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !handed.empty(); }, 10000));
  QCoreApplication::processEvents();
  EXPECT_EQ(handed, std::vector<std::string>{"/home/user/after.bin"});
}

// The lock tells the instance that a socket at its path is left over from one that was killed,
// so it takes the path over; anything else there was never its own.
TEST_F(InstanceListenerTest, TakesOverALeftoverSocketAndNothingElse) {
  enum class Found { kNothing, kLeftoverSocket, kFile, kFolder, kLink };
  const struct {
    const char* name;
    Found found;
    bool listens;
  } cases[] = {
      {"nothing", Found::kNothing, true}, {"a leftover socket", Found::kLeftoverSocket, true},
      {"a file", Found::kFile, false},    {"a folder", Found::kFolder, false},
      {"a link", Found::kLink, false},
  };
  for (const auto& c : cases) {
    // Clears what the previous case left; a link is removed itself, not its target.
    fs::remove_all(path_);
    WriteFile(dir_ / "target", "the user's own");
    switch (c.found) {
      case Found::kLeftoverSocket:
        LeaveStaleSocket(path_);
        break;
      case Found::kFile:
        WriteFile(path_, "the user's own");
        break;
      case Found::kFolder:
        fs::create_directory(path_);
        break;
      case Found::kLink:
        fs::create_symlink(dir_ / "target", path_);
        break;
      case Found::kNothing:
        break;
    }
    requests_ = 0;
    {
      // The inner scope destroys the listener before the checks below, which look at what it
      // leaves behind.
      InstanceListener listener(path_, [this] { ++requests_; });
      EXPECT_EQ(listener.listening(), c.listens) << c.name;
      if (c.listens) {
        struct stat info = {};
        ASSERT_EQ(::lstat(path_.c_str(), &info), 0) << c.name;
        EXPECT_TRUE(S_ISSOCK(info.st_mode)) << c.name;
        // No permission bit for group or others may be set on the socket.
        EXPECT_EQ(info.st_mode & 077, 0u) << c.name << ": others may connect";
        EXPECT_TRUE(AskToComeForward(path_, std::chrono::milliseconds(1000))) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([this] { return requests_ == 1; }, 10000)) << c.name;
      }
    }
    EXPECT_EQ(ReadFile(dir_ / "target"), "the user's own") << c.name;
    switch (c.found) {
      case Found::kNothing:
      case Found::kLeftoverSocket:
        // symlink_status looks at the path itself, so even a dangling link there would count as
        // something left.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path_))) << c.name << ": the socket stayed";
        break;
      case Found::kFile:
        EXPECT_EQ(ReadFile(path_), "the user's own") << c.name;
        break;
      case Found::kFolder:
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(path_))) << c.name;
        break;
      case Found::kLink:
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path_))) << c.name;
        break;
    }
  }
}

}  // namespace
}  // namespace orindel::qt
