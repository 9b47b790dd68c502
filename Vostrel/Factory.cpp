// The component's factory and the scheme's registration.
#include <QCoreApplication>
#include <QWebEngineUrlScheme>

#include "KestruneProtocol.h"

namespace vostrel {

const QuorFactoryEntry kFactory[] = {
    {u"IKestruneProtocol", &QuorNewObject<CKestruneProtocol, IKestruneProtocol>},
};

HRESULT RegisterScheme() {
  if (QCoreApplication::instance()) return E_FAIL;
  if (QWebEngineUrlScheme::schemeByName("kestrune").name().isEmpty()) {
    QWebEngineUrlScheme scheme("kestrune");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // No LocalAccessAllowed: the scheme's pages never read local files.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
  }
  return S_OK;
}

}  // namespace vostrel

extern "C" QUOR_EXPORT HRESULT VostrelRegisterScheme() { return vostrel::RegisterScheme(); }

QUOR_COMPONENT_ENTRY_POINTS(vostrel::kFactory)
