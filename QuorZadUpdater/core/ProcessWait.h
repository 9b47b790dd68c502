#pragma once
// Whether the program to wait for still runs: every process of the system
// is looked at, by the file its /proc entry says it runs, and an optional
// process id is watched through a pidfd.
#include <sys/types.h>

#include <filesystem>

namespace quorzad {

// The path the wait compares with: canonical when the file exists, else the
// absolute, normalised path (a program already replaced or removed).
std::filesystem::path CanonicalProgramPath(const std::filesystem::path& path);

// True while any process runs `program` (a canonical path). A program file
// replaced or removed while it runs is still found: its link reads
// "<path> (deleted)".
bool IsProcessRunning(const std::filesystem::path& program);

// Watches one process id from the start on.
class ProcessIdWatch {
public:
  explicit ProcessIdWatch(pid_t pid);
  ~ProcessIdWatch();
  ProcessIdWatch(const ProcessIdWatch&) = delete;
  ProcessIdWatch& operator=(const ProcessIdWatch&) = delete;
  // True until the process has ended (false at once when no such process exists).
  bool IsRunning() const;

private:
  int m_pidfd = -1;
};

}  // namespace quorzad
