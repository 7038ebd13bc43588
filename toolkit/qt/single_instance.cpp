#include "toolkit/qt/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "base/file_system.h"
#include "toolkit/handoff.h"

namespace orindel::qt {

namespace {

using toolkit::HandoffMessage;
using toolkit::kHandoffFirstLine;
using toolkit::kHandoffMessageLimit;
using toolkit::ParseHandoff;

// The request without a file. Its bytes are fixed, so a client that sends anything else is known
// for what it is from its first byte that differs; so is the first line of a handoff.
constexpr char kComeForward[] = "come forward\n";

// How long a client may take to say what it wants before it is dropped.
constexpr int kPatienceMs = 2000;

// Whether the instance's socket in `folder` has a path that a socket's address holds, with its
// closing NUL: a longer one can be neither listened on nor connected to.
bool SocketFits(const std::string& folder, const std::string& program_name) {
  return InstanceSocketPath(folder, program_name).size() < sizeof(sockaddr_un::sun_path);
}

int RemainingMs(const QDeadlineTimer& deadline) {
  return static_cast<int>(deadline.remainingTime());
}

// Whether `received` may still become a request or a handoff, as far as it has come.
bool MayBecomeAsk(const QByteArray& received) {
  const QByteArray handoff_start(kHandoffFirstLine.data(),
                                 static_cast<qsizetype>(kHandoffFirstLine.size()));
  return QByteArray(kComeForward).startsWith(received) || handoff_start.startsWith(received) ||
         (received.startsWith(handoff_start) &&
          received.size() <= static_cast<qsizetype>(kHandoffMessageLimit));
}

// Hands `bytes` to the instance at `socket_path`, within `timeout`.
bool Send(const std::string& socket_path, const std::string& bytes,
          std::chrono::milliseconds timeout) {
  const QDeadlineTimer deadline(timeout);
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socket_path), QIODevice::WriteOnly);
  if (!socket.waitForConnected(RemainingMs(deadline))) {
    return false;
  }
  socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(RemainingMs(deadline))) {
      return false;
    }
  }
  // Once written, the bytes wait in the socket for the instance to read them, also after this
  // process has ended; the close tells the instance that nothing more comes.
  socket.disconnectFromServer();
  return true;
}

}  // namespace

std::string InstanceFolder(const std::string& program_name) {
  // The runtime folder is the session's own for just this; a value that points elsewhere, to a
  // folder that others may write, is not taken at its word. One so deep that the socket's path
  // would not fit in its address would hold the lock without the socket, and a second start
  // would find the first without reaching it: both go to the stand-in instead.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && SocketFits(runtime, program_name)) {
    const auto facts = PathFacts(runtime);
    if (facts && IsPrivateFolder(*facts)) {
      return runtime;
    }
  }
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) {
    return {};
  }
  std::string folder = (temp / (program_name + "-" + std::to_string(::getuid()))).string();
  if (!SocketFits(folder, program_name)) {
    return {};  // nowhere the instances can reach each other: better both run than one vanish
  }
  // Made private from the start. One that is there already may have been made by another user
  // before this one came, so it must be a folder of this user's, not a link, and private as it is.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return {};
  }
  if (!Folder::OpenPrivate(folder).ok()) {
    return {};
  }
  return folder;
}

std::string InstanceLockPath(const std::string& folder, const std::string& program_name) {
  return folder + "/" + program_name + "-" + std::to_string(::getuid()) + ".lock";
}

std::string InstanceSocketPath(const std::string& folder, const std::string& program_name) {
  return folder + "/" + program_name + "-" + std::to_string(::getuid()) + ".socket";
}

bool TakeInstanceLock(const std::string& lock_path, int& fd) {
  fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return true;  // no lock to be had: better to run than to refuse for good
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    fd = -1;
    return false;
  }
  return true;
}

InstanceListener::InstanceListener(const std::string& socket_path,
                                   std::function<void()> on_come_forward,
                                   std::function<void(const std::string&)> on_handed_file)
    : server_(std::make_unique<QLocalServer>()),
      on_come_forward_(std::move(on_come_forward)),
      on_handed_file_(std::move(on_handed_file)) {
  struct stat info = {};
  if (::lstat(socket_path.c_str(), &info) == 0 &&
      (!S_ISSOCK(info.st_mode) || ::unlink(socket_path.c_str()) != 0)) {
    return;
  }
  // The folder already keeps others out; the socket itself admits its owner only, all the same.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(QString::fromStdString(socket_path))) {
    return;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      Serve(client);
    }
  });
}

InstanceListener::~InstanceListener() = default;

bool InstanceListener::listening() const {
  return server_->isListening();
}

void InstanceListener::Serve(QLocalSocket* client) {
  QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
  auto received = std::make_shared<QByteArray>();
  auto drop = [client, received] {
    received->clear();
    client->abort();
    client->deleteLater();
  };
  QTimer::singleShot(kPatienceMs, client, drop);
  // While the bytes may still be the request, no more is read than the request: whatever follows
  // it is not read. Else no more than the longest message and a byte, which tells it too long.
  auto read = [client, received] {
    const QByteArray request(kComeForward);
    while (client->bytesAvailable() > 0) {
      const qsizetype most = request.startsWith(*received)
                                 ? request.size()
                                 : static_cast<qsizetype>(kHandoffMessageLimit) + 1;
      if (received->size() >= most) {
        break;
      }
      received->append(client->read(most - received->size()));
    }
  };
  QObject::connect(client, &QLocalSocket::readyRead, client, [this, received, read, drop] {
    read();
    if (*received == kComeForward) {
      drop();  // one request per connection; whatever follows it is not read
      on_come_forward_();
    } else if (!MayBecomeAsk(*received)) {
      drop();
    }
  });
  QObject::connect(client, &QLocalSocket::readChannelFinished, client,
                   [this, received, read, drop] {
                     read();
                     const std::optional<std::string> path = ParseHandoff(received->toStdString());
                     drop();
                     if (path && on_handed_file_) {
                       on_handed_file_(*path);
                     }
                   });
}

bool AskToComeForward(const std::string& socket_path, std::chrono::milliseconds timeout) {
  return Send(socket_path, kComeForward, timeout);
}

bool HandFileToInstance(const std::string& socket_path, const std::string& path,
                        std::chrono::milliseconds timeout) {
  std::string message = HandoffMessage(path);
  if (!ParseHandoff(message)) {
    return false;
  }
  return Send(socket_path, message, timeout);
}

void BringWindowForward(QWidget* window) {
  if (window == nullptr || !window->isVisible()) {
    return;
  }
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->raise();
  window->activateWindow();
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != window) {
    modal->raise();
    modal->activateWindow();
  }
}

}  // namespace orindel::qt
