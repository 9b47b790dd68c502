/*
 * Answers whether a program is still running, either by comparing the exe link of each /proc
 * process with a path or by polling a pidfd for one process id. Both checks return at once, so a
 * caller that wants to wait has to repeat them.
 */
#include "ProcessWait.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace fs = std::filesystem;

namespace quorzad {

fs::path CanonicalProgramPath(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  if (!ec) return canonical;
  return fs::absolute(path, ec).lexically_normal();
}

bool IsProcessRunning(const fs::path& program) {
  constexpr std::string_view kDeleted = " (deleted)";
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only all-digit names in /proc are processes; entries such as "self" or "meminfo" are passed
    // over.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    std::string exe = fs::read_symlink(it->path() / "exe", linkError).string();
    if (linkError) continue;  // gone meanwhile, a kernel thread, or another user's process we may not read
    if (exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
    if (exe == program.string()) return true;
  }
  return false;
}

ProcessIdWatch::ProcessIdWatch(pid_t pid) {
  // Through the system call: the C library's header lacks C linkage for C++.
  if (pid > 0) m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

ProcessIdWatch::~ProcessIdWatch() {
  if (m_pidfd >= 0) close(m_pidfd);
}

bool ProcessIdWatch::IsRunning() const {
  if (m_pidfd < 0) return false;
  pollfd entry{m_pidfd, POLLIN, 0};
  int ready = 0;
  do {
    // A pidfd becomes readable when its process ends. With a zero timeout, 0 therefore means still
    // running, while 1 or a lasting error counts as ended.
    ready = poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 0;
}

}  // namespace quorzad
