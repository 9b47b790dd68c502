#pragma once
// The local stream socket under the data server: listening, the peer's user
// check and reading one request. Every wait also ends when the server's stop
// event (an eventfd) becomes readable.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestruneds {

// Limits of one request: its header must end within kMaxHeader bytes and a
// POST body may hold at most kMaxBody bytes.
constexpr std::size_t kMaxHeader = 8192;
constexpr std::size_t kMaxBody = 1024 * 1024;

// A listening socket at `path` (a stale socket file there is replaced),
// reachable by its owner only; -1 on failure and for a relative path.
int OpenListeningSocket(const std::filesystem::path& path);

// Waits until `fd` is readable; false when the stop event came first.
bool WaitReadable(int fd, int stopEvent);

// Reads one request: the header up to its blank line and, when it names a
// Content-Length, that many body bytes. What came before the peer closed is
// handed over when the header never ended, and its first kMaxHeader bytes
// when it does not end within them (neither will parse); nothing is handed
// over for a body that is cut short or too long, or when stopped.
std::optional<std::string> ReadRequest(int fd, int stopEvent);

// Writes all of `data`; false when the peer is gone or the server stops.
bool WriteAll(int fd, int stopEvent, std::string_view data);

}  // namespace kestruneds
