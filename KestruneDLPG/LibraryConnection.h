#pragma once
// The one place that knows whether the open library's server answers. The
// data layer and every worker it made share it. A worker that finds its
// connection broken reports it here; from then on new connections are
// refused at once (nothing waits on a server that is gone), and a thread of
// its own connects again, waiting a little longer after each failure, until
// the server answers, the user asks to try now, or the layer closes. After
// that, workers replace their connections (one made before the loss cannot
// be trusted) on their next use.
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kestrunedlpg {

class LibraryConnection {
public:
  LibraryConnection(std::string conninfo, bool readOnly);
  // Stops trying.
  ~LibraryConnection();
  LibraryConnection(const LibraryConnection&) = delete;
  LibraryConnection& operator=(const LibraryConnection&) = delete;

  // A new session on the library; null while the connection is lost, or when
  // the server does not answer (which makes it lost).
  PGconn* Open();
  bool Lost() const { return m_lost.load(); }
  // Sessions of a library opened without a login are read-only.
  bool ReadOnly() const { return m_readOnly; }
  // How many times the library came back: a connection opened under an
  // earlier count dates from before a loss.
  unsigned Generation() const { return m_generation.load(); }
  // A worker's connection broke: the library is lost until a new one is made.
  void ReportLost();
  // While lost, the next attempt starts now. False when nothing is lost.
  bool RetryNow();

  // The waits between attempts: the first, and the longest it grows to.
  static constexpr std::chrono::milliseconds kFirstWait{1000};
  static constexpr std::chrono::milliseconds kLongestWait{5000};

private:
  void Reconnect();  // the thread's body

  const std::string m_conninfo;
  const bool m_readOnly;
  std::atomic<bool> m_lost{false};
  std::atomic<unsigned> m_generation{0};
  std::mutex m_mutex;  // the thread and its wake-ups
  std::condition_variable m_wake;
  bool m_stop = false;
  bool m_now = false;
  std::thread m_thread;
};

}  // namespace kestrunedlpg
