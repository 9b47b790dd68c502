#pragma once
// A local socket server: a listener thread that accepts connections and one
// thread per connection that reads one request, hands it to HandleRequest
// and writes the reply back. Only peers of the same user are served.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "StdThread.h"

namespace kestruneds {

class CNamedPipeServer : public CStdThreadImpl<CNamedPipeServer> {
public:
  explicit CNamedPipeServer(std::filesystem::path socketPath) : m_socketPath(std::move(socketPath)) {}
  ~CNamedPipeServer() override;

  // Makes the stop event and starts the listener; 0 while already running.
  int Start() override;
  // Signals the stop event, waits for the listener and every connection
  // thread, then closes the event; nothing happens while stopped.
  void Stop() override;

  // The listener thread's body.
  int Run();

  // Called on a connection's thread with the bytes read for it; whatever is
  // left in `reply` is written back.
  virtual void HandleRequest(const std::string& request, std::string* reply);

  const std::filesystem::path& SocketPath() const { return m_socketPath; }

private:
  // Hands an accepted connection to a thread of its own; a connection whose
  // thread cannot be started is closed.
  void StartConnection(int connection);
  void ServeConnection(int connection);
  void ConnectionEnded();
  // Waits up to `milliseconds`; false when the stop event came.
  bool Pause(int milliseconds) const;

  const std::filesystem::path m_socketPath;
  int m_stopEvent = -1;  // -1 while stopped
  std::mutex m_connectionsLock;
  std::condition_variable m_connectionsDone;
  int m_connections = 0;
};

}  // namespace kestruneds
