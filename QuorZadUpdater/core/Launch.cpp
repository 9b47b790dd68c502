#include "Launch.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorzad {

bool LaunchProgram(const std::filesystem::path& program, std::string& error) {
  uid_t uid = geteuid();
  gid_t gid = getegid();
  if (uid == 0) {
    struct stat folder {};
    if (stat(program.parent_path().c_str(), &folder) != 0 || folder.st_uid == 0) {
      error = "The program is not started again: it would run as root.";
      return false;
    }
    uid = folder.st_uid;
    gid = folder.st_gid;
  }
  const bool dropToOwner = uid != geteuid();
  const std::string path = program.string();
  const std::string folder = program.parent_path().string();
  // Everything the child needs is ready before the fork: between fork and
  // exec only async-signal-safe calls run.
  char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
  const pid_t child = fork();
  if (child < 0) {
    error = std::string("The program cannot be started again: ") + std::strerror(errno);
    return false;
  }
  if (child == 0) {
    // The intermediate child starts the program and ends at once, so the
    // program is nobody's child here and never becomes our zombie.
    if (setsid() < 0 && errno != EPERM) _exit(127);
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 127 : 0);
    if (dropToOwner && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(127);
    if (chdir(folder.c_str()) != 0) _exit(127);
    execv(path.c_str(), argv);
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "The program cannot be started again.";
    return false;
  }
  return true;
}

}  // namespace quorzad
