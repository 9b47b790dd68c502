#include "PipeClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>

#include "IKestrunePipeServer.h"
#include "platform/folders.h"
#include "platform/peer.h"
#include "platform/text.h"

namespace vostrel {
namespace {

constexpr int kConnectAttempts = 10;
constexpr auto kConnectPause = std::chrono::milliseconds(100);
constexpr std::size_t kReadSize = 8192;
constexpr std::string_view kHeaderEnd = "\n\n";
constexpr std::string_view kContentLength = "Content-Length: ";
constexpr std::string_view kContentType = "Content-Type: ";
constexpr std::size_t kMaxMimeType = 259;

// Milliseconds left until the deadline, for poll (-1: none).
int MillisecondsLeft(Deadline deadline) {
  if (deadline == kNoDeadline) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

enum class Wait { Ready, Stopped, TimedOut };

// Waits for `events` on fd, at most `timeoutMs` (-1: no limit); the stop
// event ends the wait at once.
Wait WaitFor(int fd, short events, int stopEvent, int timeoutMs) {
  pollfd fds[2] = {{fd, events, 0}, {stopEvent, POLLIN, 0}};
  for (;;) {
    const int ready = poll(fds, 2, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN)) return Wait::Stopped;
    if (ready == 0) return Wait::TimedOut;
    if (fds[0].revents) return Wait::Ready;
  }
}

// A pause between connection attempts; false when the stop event or the
// deadline came first.
bool Pause(int stopEvent, Deadline deadline) {
  int timeout = static_cast<int>(kConnectPause.count());
  const int left = MillisecondsLeft(deadline);
  if (left >= 0 && left < timeout) return false;
  pollfd stop{stopEvent, POLLIN, 0};
  for (;;) {
    const int ready = poll(&stop, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    return ready == 0;
  }
}

// A socket connected to the data server, or -1 with the last error in
// *error. Only an absolute path is tried, and only a server of this user is
// kept: a socket another user listens on gets no byte of the request.
int Connect(int stopEvent, Deadline deadline, int* error) {
  const std::filesystem::path socketPath = plat::RuntimeFolder() / plat::Utf16ToUtf8(KESTRUNE_DATA_SERVER_PIPE);
  if (!socketPath.is_absolute()) {
    *error = ENOENT;
    return -1;
  }
  const std::string path = socketPath.string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    *error = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    if (attempt > 0 && !Pause(stopEvent, deadline)) break;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      *error = errno;
      return -1;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      if (plat::PeerIsSameUser(fd)) return fd;
      *error = EPERM;
      close(fd);
      return -1;
    }
    *error = errno;
    close(fd);
  }
  return -1;
}

bool WriteAll(int fd, std::string_view data, int stopEvent, Deadline deadline) {
  while (!data.empty()) {
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (WaitFor(fd, POLLOUT, stopEvent, MillisecondsLeft(deadline)) != Wait::Ready) return false;
      continue;
    }
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// The value of the header line that begins with `name`, up to its line feed.
std::string_view HeaderValue(std::string_view header, std::string_view name) {
  for (std::size_t at = 0; at < header.size();) {
    const std::size_t end = header.find('\n', at);
    const std::string_view line = header.substr(at, end == std::string_view::npos ? end : end - at);
    if (line.substr(0, name.size()) == name) return line.substr(name.size());
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return {};
}

// The reply's header, once complete: its length and the body length it names.
struct Header {
  std::size_t length = 0;
  std::size_t contentLength = 0;
};

bool FindHeader(std::string_view raw, Header* header) {
  const std::size_t end = raw.find(kHeaderEnd);
  if (end == std::string_view::npos) return false;
  header->length = end + kHeaderEnd.size();
  header->contentLength = 0;
  // The length must begin the header, as the server always writes it.
  if (raw.substr(0, kContentLength.size()) == kContentLength) {
    const char* digits = raw.data() + kContentLength.size();
    std::from_chars(digits, raw.data() + end, header->contentLength);
  }
  return true;
}

std::string TooLarge() { return "The reply is larger than " + std::to_string(kMaxReply) + " bytes.\r\n"; }

}  // namespace

void SplitReply(const std::string& raw, Exchange* exchange) {
  Header header;
  if (!FindHeader(raw, &header)) {
    exchange->body = raw;
    return;
  }
  const std::string_view head = std::string_view(raw).substr(0, header.length);
  exchange->mimeType = std::string(HeaderValue(head, kContentType).substr(0, kMaxMimeType));
  exchange->body = raw.substr(header.length);
  if (header.contentLength > 0 && exchange->body.size() > header.contentLength) exchange->body.resize(header.contentLength);
}

Exchange RunRequest(const std::string& request, int stopEvent, Deadline deadline) {
  Exchange exchange;
  int error = 0;
  const int fd = Connect(stopEvent, deadline, &error);
  if (fd < 0) {
    exchange.errorDetails = "Cannot connect to the pipe. Error code: " + std::to_string(error) + ".\r\n";
    return exchange;
  }
  std::string raw;
  if (WriteAll(fd, request, stopEvent, deadline)) {
    Header header;
    bool headerFound = false;
    for (;;) {
      if (headerFound && header.contentLength > 0 && raw.size() >= header.length + header.contentLength) break;
      const Wait wait = WaitFor(fd, POLLIN, stopEvent, MillisecondsLeft(deadline));
      if (wait != Wait::Ready) {
        exchange.stopped = true;
        break;
      }
      char buffer[kReadSize];
      const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // the server closed
      raw.append(buffer, static_cast<std::size_t>(got));
      if (raw.size() > kMaxReply + kReadSize) {
        exchange.errorDetails = TooLarge();
        raw.clear();
        break;
      }
      if (!headerFound) headerFound = FindHeader(raw, &header);
    }
  } else {
    exchange.stopped = true;
  }
  close(fd);
  SplitReply(raw, &exchange);
  if (exchange.body.size() > kMaxReply) {
    exchange.errorDetails = TooLarge();
    exchange.body.clear();
  }
  return exchange;
}

}  // namespace vostrel
