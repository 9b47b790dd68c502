/*
 * Plays the data server for one client on a background thread. The constructor listens before it
 * starts the thread, so a client can connect as soon as the object exists. Serve then reads the
 * request, publishes it, writes the script and closes or holds the connection. The destructor
 * signals an eventfd that nobody reads back, so each later wait sees the stop as well.
 */
#include "scripted_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <filesystem>

#include "IKestrunePipeServer.h"
#include "platform/folders.h"
#include "platform/text.h"

namespace vostreltest {
namespace {

// Waits until fd is readable; false when the stop event came.
bool Readable(int fd, int stop) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
  while (poll(fds, 2, -1) < 0) {
  }
  // The stop wins even when fd is readable too.
  return !(fds[1].revents & POLLIN);
}

}  // namespace

ScriptedServer::ScriptedServer(std::vector<Step> script, bool holdOpen)
    : m_script(std::move(script)), m_holdOpen(holdOpen), m_stop(eventfd(0, EFD_CLOEXEC)) {
  const std::string path = (plat::RuntimeFolder() / plat::Utf16ToUtf8(KESTRUNE_DATA_SERVER_PIPE)).string();
  // A socket file left at this path would make bind fail.
  std::filesystem::remove(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  listen(m_listener, 4);
  m_thread = std::thread(&ScriptedServer::Serve, this);
}

ScriptedServer::~ScriptedServer() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(m_stop, &one, sizeof one);
  m_thread.join();
  close(m_listener);
  close(m_stop);
  std::filesystem::remove(plat::RuntimeFolder() / plat::Utf16ToUtf8(KESTRUNE_DATA_SERVER_PIPE));
}

std::string ScriptedServer::Request() { return m_served ? m_request : std::string(); }

void ScriptedServer::Serve() {
  if (!Readable(m_listener, m_stop)) return;
  const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  // The request: header to its blank line, then the bytes it announces.
  std::string request;
  // npos means that the header's end has not been seen, so reading goes on whatever the size.
  std::size_t wanted = std::string::npos;
  while (request.size() < wanted && Readable(fd, m_stop)) {
    char buffer[4096];
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
    const std::size_t end = request.find("\n\n");
    if (wanted == std::string::npos && end != std::string::npos) {
      std::size_t body = 0;
      const std::size_t length = request.find("Content-Length: ");
      if (length != std::string::npos && length < end)
        std::from_chars(request.data() + length + 16, request.data() + end, body);
      // For "POST /a\nContent-Length: 5\n\n" the blank line is found at 25, so 25 + 2 + 5 = 32
      // bytes are wanted.
      wanted = end + 2 + body;
    }
  }
  // Stored before the atomic flag is set, so a test that sees m_served reads a finished string.
  m_request = request;
  m_served = true;
  for (const Step& step : m_script) {
    pollfd stop{m_stop, POLLIN, 0};
    // The pause is also a wait for the stop, so destruction need not sit through the script.
    if (step.pauseMs && poll(&stop, 1, step.pauseMs) > 0) break;
    std::string_view bytes = step.bytes;
    while (!bytes.empty()) {
      const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) break;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }
  if (m_holdOpen) {
    char byte;
    // A close with unread bytes reads as a reset rather than an end.
    if (Readable(fd, m_stop) && recv(fd, &byte, 1, 0) <= 0) m_clientClosed = true;
  }
  close(fd);
}

}  // namespace vostreltest
