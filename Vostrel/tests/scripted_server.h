#pragma once
// A stand-in for the data server on its real socket path: takes one
// connection, records the request and answers by a script of writes and pauses.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vostreltest {

struct Step {
  std::string bytes;
  int pauseMs = 0;  // before the bytes are written
};

class ScriptedServer {
public:
  // `holdOpen`: after the script, wait until the client closes instead of closing.
  explicit ScriptedServer(std::vector<Step> script, bool holdOpen = false);
  ~ScriptedServer();

  // The request as the server read it (header and Content-Length bytes), once served.
  std::string Request();
  // True once the client closed its end while the server held it open.
  bool ClientClosed() const { return m_clientClosed.load(); }

private:
  void Serve();

  std::vector<Step> m_script;
  bool m_holdOpen;
  int m_listener = -1;
  int m_stop = -1;
  std::thread m_thread;
  std::string m_request;
  std::atomic<bool> m_served{false};
  std::atomic<bool> m_clientClosed{false};
};

}  // namespace vostreltest
