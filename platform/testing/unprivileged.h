#pragma once
// Runs part of a test as an ordinary user. CI runs the tests as root, whom
// file permissions and peer checks do not bind; a forked child that drops to
// uid and gid 65534 ("nobody") meets them as a user would.
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace kestrune::testing {

constexpr uid_t kUnprivilegedId = 65534;

// Runs `body` in a forked child, as uid/gid 65534 when this process is root
// and as this process's user otherwise, and answers what `body` returned
// (0 for success). 125 means the child could not drop to the other user, -1
// that it could not be started or did not exit by itself. The child ends
// with _exit: test assertions made in it are lost, so `body` reports
// through its result.
template <class Body>
int RunUnprivileged(Body body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0))
      _exit(125);
    _exit(body());
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kestrune::testing
