#pragma once
// The component's one object: the data server behind IKestrunePipeServer.
#include "DSThread.h"
#include "IKestrunePipeServer.h"

namespace kestruneds {

class CKestrunePipeServer : public IKestrunePipeServer, public CQuorObjectRoot {
public:
  CKestrunePipeServer();

  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT Start() override;
  HRESULT Stop() override;

private:
  CKestruneDSThread m_server;
};

}  // namespace kestruneds
