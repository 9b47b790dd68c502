// The data server's request reading and parsing: the bytes a client writes
// to the socket, read as the server reads them and parsed when complete.
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "DSRequest.h"
#include "IKestruneSQL.h"
#include "SocketIo.h"
#include "fuzz_support.h"

namespace {
kestruneds::DsServices services;
int stopEvent = -1;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  services.sql = fuzz::Create<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
  stopEvent = eventfd(0, EFD_CLOEXEC);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Inputs larger than the socket buffer would block the writer.
  if (size > 64 * 1024) return 0;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
  const int buffer = 256 * 1024;
  setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  if (size > 0 && write(ends[1], data, size) != static_cast<ssize_t>(size)) std::abort();
  shutdown(ends[1], SHUT_WR);
  if (const auto request = kestruneds::ReadRequest(ends[0], stopEvent)) {
    kestruneds::CDSRequest parsed(services);
    parsed.Parse(*request);
  }
  close(ends[0]);
  close(ends[1]);
  return 0;
}
