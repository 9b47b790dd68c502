#pragma once
// A raw client of the data server's socket, shared by the tests and the
// benchmark: writes bytes, reads until the server closes the connection.
#include <string>
#include <string_view>

namespace dstest {

// A connected socket, closed when it goes.
class Client {
public:
  // Connects to the data server's socket in the runtime folder, or to `path`.
  Client();
  explicit Client(const std::string& path);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  bool Connected() const { return m_fd >= 0; }
  // False when the server is gone.
  bool Send(std::string_view bytes);
  // Tells the server that nothing more will come.
  void CloseWrites();
  // Everything the server writes until it closes.
  std::string ReadAll();

private:
  int m_fd = -1;
};

}  // namespace dstest
