#pragma once
// The protocol object: installs the scheme handler and sends the bridge's
// synchronous requests.
#include "IKestruneProtocol.h"

namespace vostrel {

class CKestruneProtocol : public IKestruneProtocol, public CQuorObjectRoot {
public:
  HRESULT InstallOn(QWebEngineProfile* profile) override;
  HRESULT Send(const char16_t* url, const char* body, ULONG bodySize, BSTR* mimeType, BSTR* text) override;
};

}  // namespace vostrel
