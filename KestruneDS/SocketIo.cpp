#include "SocketIo.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/text.h"

namespace kestruneds {
namespace {

constexpr std::size_t kReadSize = 8192;
constexpr std::string_view kContentLength = "content-length:";

// Waits for `events` on fd; false when the stop event came first or poll failed.
bool WaitFor(int fd, short events, int stopEvent) {
  pollfd fds[2] = {{fd, events, 0}, {stopEvent, POLLIN, 0}};
  for (;;) {
    const int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN)) return false;
    if (fds[0].revents) return true;
  }
}

// The Content-Length of a header (0 when it names none; SIZE_MAX when unreadable).
std::size_t ContentLength(std::string_view header) {
  while (!header.empty()) {
    const std::size_t end = header.find('\n');
    std::string_view line = header.substr(0, end);
    if (plat::StartsWithNoCaseAscii(line, kContentLength)) {
      line.remove_prefix(kContentLength.size());
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      std::size_t length = 0;
      const auto [rest, ec] = std::from_chars(line.data(), line.data() + line.size(), length);
      return ec == std::errc() ? length : SIZE_MAX;
    }
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return 0;
}

}  // namespace

int OpenListeningSocket(const std::filesystem::path& path) {
  // A relative name would put the socket in whatever folder the program was started from.
  if (!path.is_absolute()) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (name.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct stat existing {};
  if (lstat(name.c_str(), &existing) == 0 && S_ISSOCK(existing.st_mode)) unlink(name.c_str());
  // Only the owner may connect; the peer check stands behind this.
  const mode_t previous = umask(0177);
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  umask(previous);
  if (!bound || listen(fd, SOMAXCONN) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool WaitReadable(int fd, int stopEvent) { return WaitFor(fd, POLLIN, stopEvent); }

std::optional<std::string> ReadRequest(int fd, int stopEvent) {
  std::string request;
  std::size_t wanted = SIZE_MAX;  // known once the header has ended
  while (request.size() < wanted) {
    if (!WaitReadable(fd, stopEvent)) return std::nullopt;
    char buffer[kReadSize];
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
    if (wanted != SIZE_MAX) continue;
    // The limit counts the bytes before the header's end, wherever the read that brought it ended.
    const std::size_t headerEnd = request.find("\n\n");
    if (headerEnd == std::string::npos || headerEnd > kMaxHeader) {
      if (request.size() <= kMaxHeader + 1) continue;  // the end may still come within the limit
      request.resize(kMaxHeader);  // cut before any end, so it cannot parse: answered with the error page
      return request;
    }
    const std::size_t body = ContentLength(std::string_view(request).substr(0, headerEnd + 1));
    if (body > kMaxBody) return std::nullopt;
    wanted = headerEnd + 2 + body;
  }
  if (wanted == SIZE_MAX) return request;  // the peer closed before the header ended
  if (request.size() < wanted) return std::nullopt;
  request.resize(wanted);
  return request;
}

bool WriteAll(int fd, int stopEvent, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd, POLLOUT, stopEvent)) return false;
      continue;
    }
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace kestruneds
