#pragma once
// The data server's socket server: answers one request at a time.
#include <mutex>

#include "NamedPipeServer.h"

namespace kestruneds {

class CKestruneDSThread : public CNamedPipeServer {
public:
  using CNamedPipeServer::CNamedPipeServer;
  // Connection threads call HandleRequest: they end before the lock goes.
  ~CKestruneDSThread() override { Stop(); }

  void HandleRequest(const std::string& request, std::string* reply) override;

private:
  std::recursive_mutex m_requestLock;
};

}  // namespace kestruneds
