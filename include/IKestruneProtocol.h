#pragma once
// The handler of the system's pseudo-URL scheme "kestrune" for the embedded
// web views (module "Vostrel"): every request of the data-server host is
// answered from the data server over its local socket.
//
// The main program calls RegisterScheme before it makes the application
// object (the one place that sets the scheme's flags); the views' profile
// gets the handler through IKestruneProtocol::InstallOn, made with
// QuorCreateInstance("Vostrel", "IKestruneProtocol").
#include "QuorCom.h"
#include "platform/bstr.h"

class QWebEngineProfile;

class IKestruneProtocol : public IRoot {
public:
  // Answers the scheme's requests on `profile` from now on, for as long as the
  // profile lives. E_POINTER for no profile.
  virtual HRESULT InstallOn(QWebEngineProfile* profile) = 0;
  // One POST of `body` to the pseudo-URL `url` (scheme, data-server host and
  // path), waiting at most 5 s for the whole reply. S_OK with the reply's
  // type and its text (read as UTF-8); E_INVALIDARG for another scheme or
  // host; E_FAIL when no reply came. The caller frees both texts.
  virtual HRESULT Send(const char16_t* url, const char* body, ULONG bodySize, BSTR* mimeType, BSTR* text) = 0;

protected:
  ~IKestruneProtocol() = default;
};

namespace vostrel {
// Registers the scheme "kestrune" (host syntax; secure, local and
// CORS-enabled; no local file access). Call once before the application
// object exists; S_OK, or E_FAIL when the application object already exists.
QUOR_EXPORT HRESULT RegisterScheme();
}  // namespace vostrel

// The same, under a name the program can look up with dlsym.
extern "C" QUOR_EXPORT HRESULT VostrelRegisterScheme();
