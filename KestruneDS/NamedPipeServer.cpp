/*
 * Runs a listener thread that accepts local connections and gives each one a detached thread,
 * which reads a single request, lets HandleRequest fill a reply and sends it. Both kinds of thread
 * wait on m_stopEvent too; it is polled but not read, so one write wakes them all and keeps them
 * from waiting again. Detached threads cannot be joined, so m_connections, guarded by
 * m_connectionsLock, tells Stop when the last of them has finished.
 */
#include "NamedPipeServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "SocketIo.h"
#include "platform/peer.h"

namespace kestruneds {
namespace {
constexpr int kRetryMilliseconds = 100;
}

CNamedPipeServer::~CNamedPipeServer() { Stop(); }

int CNamedPipeServer::Start() {
  if (m_stopEvent != -1) return 0;
  m_stopEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_stopEvent == -1) return 0;
  return CStdThreadImpl::Start();
}

void CNamedPipeServer::Stop() {
  if (m_stopEvent == -1) return;
  const std::uint64_t signal = 1;
  [[maybe_unused]] const ssize_t written = write(m_stopEvent, &signal, sizeof signal);
  CStdThreadImpl::Stop();
  // The listener has ended by now, so the count can only fall. The event is closed after it
  // reaches 0 because connection threads still poll it until then.
  std::unique_lock lock(m_connectionsLock);
  m_connectionsDone.wait(lock, [this] { return m_connections == 0; });
  close(m_stopEvent);
  m_stopEvent = -1;
}

bool CNamedPipeServer::Pause(int milliseconds) const {
  pollfd stop{m_stopEvent, POLLIN, 0};
  // poll gives 0 only when the time ran out, so a failed poll also counts as stopping.
  return poll(&stop, 1, milliseconds) == 0;
}

int CNamedPipeServer::Run() {
  int listener = -1;
  while ((listener = OpenListeningSocket(m_socketPath)) == -1) {
    if (!Pause(kRetryMilliseconds)) return 0;
  }
  while (WaitReadable(listener, m_stopEvent)) {
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0)
      StartConnection(connection);
    else if (errno != EINTR && errno != ECONNABORTED && !Pause(kRetryMilliseconds))
      break;  // out of descriptors: waited a moment unless stopping
  }
  close(listener);
  unlink(m_socketPath.c_str());
  return 0;
}

void CNamedPipeServer::StartConnection(int connection) {
  {
    // Counted before the thread exists; otherwise Stop could see 0 while a connection is just
    // starting.
    std::lock_guard lock(m_connectionsLock);
    ++m_connections;
  }
  try {
    std::thread(&CNamedPipeServer::ServeConnection, this, connection).detach();
  } catch (const std::system_error&) {
    close(connection);
    ConnectionEnded();
  }
}

void CNamedPipeServer::ServeConnection(int connection) {
  if (plat::PeerIsSameUser(connection)) {
    if (const auto request = ReadRequest(connection, m_stopEvent); request && !request->empty()) {
      std::string reply;
      HandleRequest(*request, &reply);
      if (!reply.empty()) WriteAll(connection, m_stopEvent, reply);
    }
  }
  close(connection);
  ConnectionEnded();
}

void CNamedPipeServer::ConnectionEnded() {
  // Notified under the lock: Stop may destroy the server as soon as it sees 0.
  std::lock_guard lock(m_connectionsLock);
  --m_connections;
  m_connectionsDone.notify_all();
}

void CNamedPipeServer::HandleRequest(const std::string&, std::string*) {}

}  // namespace kestruneds
