/*
 * Keeps one shared lost-or-connected state for the library's server and wins the server back on a
 * thread. A failed Open or a report sets the flag and starts Reconnect, which probes until one
 * attempt succeeds. m_mutex guards the thread and its two wake-up flags.
 */
#include "LibraryConnection.h"

#include <algorithm>

#include "PgSupport.h"

namespace kestrunedlpg {

LibraryConnection::LibraryConnection(std::string conninfo, bool readOnly)
    : m_conninfo(std::move(conninfo)), m_readOnly(readOnly) {}

LibraryConnection::~LibraryConnection() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

PGconn* LibraryConnection::Open() {
  if (Lost()) return nullptr;
  PGconn* connection = Connect(m_conninfo, m_readOnly);
  if (!connection) ReportLost();
  return connection;
}

void LibraryConnection::ReportLost() {
  // Goes on only for the first report of a loss. Reconnect clears the flag as its last act,
  // without the mutex, so the join below cannot deadlock.
  if (m_lost.exchange(true)) return;
  std::lock_guard lock(m_mutex);
  if (m_stop) return;
  // A thread that ended with the last return is collected before the next.
  if (m_thread.joinable()) m_thread.join();
  m_now = false;
  m_thread = std::thread(&LibraryConnection::Reconnect, this);
}

bool LibraryConnection::RetryNow() {
  if (!Lost()) return false;
  {
    std::lock_guard lock(m_mutex);
    m_now = true;
  }
  m_wake.notify_all();
  return true;
}

void LibraryConnection::Reconnect() {
  std::chrono::milliseconds wait = kFirstWait;
  for (;;) {
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait_for(lock, wait, [this] { return m_stop || m_now; });
      if (m_stop) return;
      m_now = false;
    }
    if (PGconn* probe = Connect(m_conninfo, m_readOnly)) {
      PQfinish(probe);
      // Raised before the flag is cleared, so whoever sees the library back also sees the new
      // generation.
      ++m_generation;
      m_lost = false;
      return;
    }
    wait = std::min(wait * 2, kLongestWait);
  }
}

}  // namespace kestrunedlpg
