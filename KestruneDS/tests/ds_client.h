#pragma once
// A raw client of the data server's socket: writes bytes, reads the reply
// until the server closes the connection.
#include <string>
#include <string_view>

namespace dstest {

// A connected socket, closed when it goes.
class Client {
public:
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  bool Connected() const { return m_fd >= 0; }
  void Send(std::string_view bytes);
  // Tells the server that nothing more will come.
  void CloseWrites();
  // Everything the server writes until it closes.
  std::string ReadAll();

private:
  int m_fd = -1;
};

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
