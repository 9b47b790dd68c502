#pragma once
// One instance per user: a lock file in the runtime folder marks the running
// instance, and a local socket next to it takes the hand-off records of
// later starts. Only the same user can reach the socket.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "HandOff.h"

namespace kestrune {

// The lock is named after the single-instance mutex, the socket after the
// main window's class, as the second start looked them up.
constexpr char kInstanceLockName[] = "{CE1A8F00-19AF-4993-A5DF-AB322DEE6B97}.lock";
constexpr char kHandOffSocketName[] = "Kestrune_AppHost";

class SingleInstance final : public QObject {
public:
  // `folder` holds the lock and the socket: the runtime folder, never empty
  // (the program does not start without one).
  explicit SingleInstance(std::filesystem::path folder);
  ~SingleInstance() override;

  // True when this process is the first instance (the lock is taken, a stale
  // lock of a dead process taken over); false when another holds it. A lock
  // file that cannot be made lets the process run as a first instance.
  bool Acquire();

  // First instance: takes hand-off records from now on; each valid one is
  // given to `onRecord` with its text (empty: only raise the window).
  bool Listen(std::function<void(const std::u16string&)> onRecord);

  // Second instance: sends the record and waits until the running instance
  // has handled it. While the lock is held but nobody listens yet (the first
  // instance is still starting) it tries again for about two seconds, then
  // drops the record. True when the record was delivered.
  bool Send(const HandOffRecord& record);

  std::filesystem::path SocketPath() const { return m_folder / kHandOffSocketName; }

private:
  void OnConnection();

  std::filesystem::path m_folder;
  std::unique_ptr<QLockFile> m_lock;
  QLocalServer m_server;
  std::function<void(const std::u16string&)> m_onRecord;
};

}  // namespace kestrune
