#include "SingleInstance.h"

#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "platform/diag.h"
#include "platform/peer.h"

namespace kestrune {
namespace {

constexpr int kConnectTries = 20;
constexpr int kConnectPauseMs = 100;
constexpr int kIoTimeoutMs = 5000;

QString PathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The socket's mode keeps other users out; the peer check makes sure of it.
bool IsSameUser(const QLocalSocket* socket) {
  return plat::PeerIsSameUser(static_cast<int>(socket->socketDescriptor()));
}

}  // namespace

SingleInstance::SingleInstance(std::filesystem::path folder) : m_folder(std::move(folder)) {
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
}

SingleInstance::~SingleInstance() { m_server.close(); }

bool SingleInstance::Acquire() {
  m_lock = std::make_unique<QLockFile>(PathText(m_folder / kInstanceLockName));
  // The instance holds the lock for its whole run: only a dead owner makes it stale.
  m_lock->setStaleLockTime(0);
  if (m_lock->tryLock(0)) return true;
  if (m_lock->error() == QLockFile::LockFailedError) return false;
  plat::DebugPrint(u"SingleInstance::Acquire: the lock file cannot be made (error %d), running without it",
                   static_cast<int>(m_lock->error()));
  m_lock.reset();
  return true;
}

bool SingleInstance::Listen(std::function<void(const std::u16string&)> onRecord) {
  if (!m_lock) return false;
  m_onRecord = std::move(onRecord);
  // We hold the lock, so a socket file left there belongs to a dead instance.
  QLocalServer::removeServer(PathText(SocketPath()));
  if (m_server.listen(PathText(SocketPath()))) return true;
  plat::DebugPrint(u"SingleInstance::Listen: %s", m_server.errorString().toStdU16String());
  return false;
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = m_server.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!IsSameUser(socket)) {
      plat::DebugPrint(u"SingleInstance::OnConnection: refused a peer of another user");
      socket->abort();
      continue;
    }
    // A sender that never completes its record is dropped after a while.
    QTimer::singleShot(kIoTimeoutMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() < static_cast<qint64>(sizeof(HandOffRecord))) return;
      std::u16string text;
      const QByteArray bytes = socket->readAll();
      // Handling the record may run a modal box; the time limit or the sender
      // may end the socket in its loop, and deleteLater then runs there.
      const QPointer<QLocalSocket> guard(socket);
      if (ReadHandOffRecord(bytes, &text)) {
        if (m_onRecord) m_onRecord(text);
      } else {
        plat::DebugPrint(u"SingleInstance::OnConnection: dropped a malformed hand-off record of %d bytes",
                         static_cast<int>(bytes.size()));
      }
      // Closing tells the sender that its record was handled.
      if (guard) guard->disconnectFromServer();
    });
  }
}

bool SingleInstance::Send(const HandOffRecord& record) {
  QLocalSocket socket;
  for (int attempt = 0; attempt < kConnectTries; ++attempt) {
    socket.connectToServer(PathText(SocketPath()));
    if (socket.waitForConnected(kIoTimeoutMs)) break;
    QThread::msleep(kConnectPauseMs);
  }
  if (socket.state() != QLocalSocket::ConnectedState) {
    plat::DebugPrint(u"SingleInstance::Send: the running instance does not answer; the command line is dropped");
    return false;
  }
  if (!IsSameUser(&socket)) {
    plat::DebugPrint(u"SingleInstance::Send: the socket is another user's; the command line is not sent");
    return false;
  }
  socket.write(reinterpret_cast<const char*>(&record), sizeof(record));
  if (!socket.waitForBytesWritten(kIoTimeoutMs)) return false;
  return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(kIoTimeoutMs);
}

}  // namespace kestrune
