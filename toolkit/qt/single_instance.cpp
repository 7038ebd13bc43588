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

namespace orindel::qt {

namespace {

// The one request there is. Its bytes are fixed, so a client that sends anything else is known
// for what it is from its first byte that differs.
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
                                   std::function<void()> on_come_forward)
    : server_(std::make_unique<QLocalServer>()), on_come_forward_(std::move(on_come_forward)) {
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
  auto drop = [client] {
    client->abort();
    client->deleteLater();
  };
  QTimer::singleShot(kPatienceMs, client, drop);
  auto received = std::make_shared<QByteArray>();
  QObject::connect(client, &QLocalSocket::readyRead, client, [this, client, received, drop] {
    const QByteArray request(kComeForward);
    received->append(client->read(request.size() - received->size()));
    if (!request.startsWith(*received)) {
      drop();
    } else if (*received == request) {
      drop();  // one request per connection; whatever follows it is not read
      on_come_forward_();
    }
  });
}

bool AskToComeForward(const std::string& socket_path, std::chrono::milliseconds timeout) {
  const QDeadlineTimer deadline(timeout);
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socket_path), QIODevice::WriteOnly);
  if (!socket.waitForConnected(RemainingMs(deadline))) {
    return false;
  }
  socket.write(kComeForward, sizeof kComeForward - 1);
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(RemainingMs(deadline))) {
      return false;
    }
  }
  // Once written, the request waits in the socket for the instance to read it, also after this
  // process has ended.
  socket.disconnectFromServer();
  return true;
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
