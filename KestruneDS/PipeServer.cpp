#include "PipeServer.h"

#include "platform/diag.h"
#include "platform/folders.h"
#include "platform/text.h"

namespace kestruneds {

CKestrunePipeServer::CKestrunePipeServer()
    : m_server(plat::RuntimeFolder() / plat::Utf16ToUtf8(KESTRUNE_DATA_SERVER_PIPE)) {}

HRESULT CKestrunePipeServer::Start() {
  OutputDebugStringW(u"CKestrunePipeServer::Start\n");
  // Without a private runtime folder the name would be relative to the current folder, which others may share.
  if (!m_server.SocketPath().is_absolute()) {
    OutputDebugStringW(u"CKestrunePipeServer::Start: no private runtime folder, the server does not listen\n");
    return E_FAIL;
  }
  m_server.Start();
  return S_OK;
}

HRESULT CKestrunePipeServer::Stop() {
  OutputDebugStringW(u"CKestrunePipeServer::Stop\n");
  m_server.Stop();
  return S_OK;
}

}  // namespace kestruneds
