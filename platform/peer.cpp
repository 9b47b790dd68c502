/*
 * Compares the socket peer's user id, as the kernel recorded it, with this process's effective
 * one; a failed query answers false.
 */
#include "platform/peer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace plat {
bool PeerIsSameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.uid == geteuid();
}
}  // namespace plat
