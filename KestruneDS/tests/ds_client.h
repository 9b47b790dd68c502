#pragma once
// Whole requests and their replies over the data server's socket.
#include <string>
#include <string_view>

#include "socket_client.h"

namespace dstest {

struct Reply {
  std::string type;  // empty when nothing (or no header) came back
  std::string body;
};
// The reply's parts, checking that its Content-Length matches the body.
Reply SplitReply(const std::string& raw);

// One whole request on a new connection.
Reply Exchange(std::string_view request);
// GET of "/" host "/" and `path`.
Reply Get(std::string_view path);
// POST of `body` to "/" host "/" and `path`.
Reply Post(std::string_view path, std::string_view body);

}  // namespace dstest
