#pragma once
// Who is at the other end of a connected local (AF_UNIX) socket.

namespace plat {
// True when the socket's peer runs under this process's user: the process
// that connected, or for a client the one that listens.
bool PeerIsSameUser(int fd);
}  // namespace plat
