#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;
class QWidget;

// How the instances of a program, for one user, find each other: the first one holds a lock and
// listens on a local socket beside it; a later one, finding the lock taken, asks the first one
// through the socket to bring its window forward, or hands it the file it was started with
// (handoff.h), and ends.
namespace orindel::qt {

// The folder of the lock and the socket: the user's runtime folder, or else a folder of the
// user's own in the temporary folder. Whoever may write there could hold the lock or listen in
// the instance's place, so only a folder that this user owns and nobody else may enter will do,
// and only one shallow enough that the socket's path fits in a socket's address (107 bytes);
// empty when there is none.
std::string InstanceFolder(const std::string& program_name);
std::string InstanceLockPath(const std::string& folder, const std::string& program_name);
std::string InstanceSocketPath(const std::string& folder, const std::string& program_name);

// The lock that tells a second instance that the first one runs. It is an flock, which the
// kernel releases when the process ends in any way, so a killed instance never leaves it stale.
// True when this process now holds it; `fd` then stays open for the life of the process.
bool TakeInstanceLock(const std::string& lock_path, int& fd);

// The running instance's end of the socket. Only the holder of the lock may listen: the lock
// tells it that a socket left at the path is stale, and it takes the path over. Anything else
// found there is not its own and stays; the instance then runs without listening. Each client
// is served on the event loop and never waited for: one that sends anything but the come-forward
// request or one handoff message, more than the longest message, or not all of it in a while, is
// dropped. A handoff is taken once its sender has closed its end, so that nothing follows it.
class InstanceListener {
 public:
  InstanceListener(const std::string& socket_path, std::function<void()> on_come_forward,
                   std::function<void(const std::string&)> on_handed_file = {});
  ~InstanceListener();  // stops listening and removes the socket
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

  bool listening() const;

 private:
  void Serve(QLocalSocket* client);

  std::unique_ptr<QLocalServer> server_;
  std::function<void()> on_come_forward_;
  std::function<void(const std::string&)> on_handed_file_;
};

// A second start's end: asks the instance listening at `socket_path` to bring its window forward.
// False when there is nobody to ask, or when the request could not be handed over within
// `timeout` (an instance that hangs must not hold up the start that asks it).
bool AskToComeForward(const std::string& socket_path, std::chrono::milliseconds timeout);

// A second start's end when it was given a file: hands `path` (UTF-8) to the instance listening
// at `socket_path`, as the same bounded ask. False as well for a path that a handoff message
// cannot carry, which is not sent.
bool HandFileToInstance(const std::string& socket_path, const std::string& path,
                        std::chrono::milliseconds timeout);

// Shows the window as it was before it was minimised, puts it in front and gives it the input,
// or to its modal dialog when one is open, since that is where the input goes. A window that is
// not shown (not yet, or no longer) stays as it is.
void BringWindowForward(QWidget* window);

}  // namespace orindel::qt
