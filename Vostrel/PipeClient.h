#pragma once
// The client side of the data server's socket: one request, one reply.
#include <chrono>
#include <cstddef>
#include <string>

namespace vostrel {

// Replies larger than this are not taken: the handler's page says why.
constexpr std::size_t kMaxReply = 64u * 1024 * 1024;

// What one exchange brought.
struct Exchange {
  std::string mimeType = "text/html";  // kept when no reply header came
  std::string body;                    // the reply after its header
  std::string errorDetails;            // why no body came, for the error page
  bool stopped = false;                // the stop event or the deadline ended it
};

using Deadline = std::chrono::steady_clock::time_point;
constexpr Deadline kNoDeadline = Deadline::max();

// Connects to the data server (up to 10 attempts 100 ms apart, also while its
// socket does not exist yet), writes `request` and reads the reply until it
// is complete or the server closes. Every wait also ends when `stopEvent`
// (an eventfd; -1 for none) becomes readable or the deadline passes.
Exchange RunRequest(const std::string& request, int stopEvent, Deadline deadline);

// The reply's parts from its raw bytes, as RunRequest reads them: the header
// ends at the first empty line; "Content-Length: n" must begin it, and
// "Content-Type: " names the type (empty when missing). Bytes without a
// header end are the body.
void SplitReply(const std::string& raw, Exchange* exchange);

}  // namespace vostrel
