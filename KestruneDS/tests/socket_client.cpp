/*
 * Connects to the server's Unix socket, writes raw bytes and collects the reply until the
 * connection closes. A failed connect leaves the descriptor at -1, which Connected reports.
 */
#include "socket_client.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "IKestrunePipeServer.h"
#include "platform/folders.h"
#include "platform/text.h"

namespace dstest {

Client::Client() : Client((plat::RuntimeFolder() / plat::Utf16ToUtf8(KESTRUNE_DATA_SERVER_PIPE)).string()) {}

Client::Client(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(m_fd);
    m_fd = -1;
  }
}

Client::~Client() {
  if (m_fd >= 0) close(m_fd);
}

bool Client::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // One call may take only part of the bytes, so the loop sends the rest. MSG_NOSIGNAL turns a
    // closed peer into a false result instead of a SIGPIPE.
    const ssize_t sent = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void Client::CloseWrites() { shutdown(m_fd, SHUT_WR); }

std::string Client::ReadAll() {
  std::string all;
  char buffer[8192];
  ssize_t got = 0;
  while ((got = recv(m_fd, buffer, sizeof buffer, 0)) > 0) all.append(buffer, static_cast<std::size_t>(got));
  // A receive error ends the loop like a normal close, keeping what came before.
  return all;
}

}  // namespace dstest
