#include "SystemPage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "CtlHtml.h"
#include "IKestruneExternalDispatch.h"
#include "IKestruneProtocol.h"
#include "KestrunePseudoUrl.h"
#include "QuorPtr.h"
#include "QuorPublished.h"
#include "platform/diag.h"

namespace kestruneui {
namespace {

// Lets only the system's own addresses (and inline data) load: pages of the
// system never reach the network, whatever a theme or the library's text
// puts into them.
class SystemRequestFilter final : public QWebEngineUrlRequestInterceptor {
public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl& url = info.requestUrl();
    if (!IsSystemUrl(url) && url.scheme() != QLatin1String("data")) info.block(true);
  }
};

IKestruneExternalDispatch* Bridge() {
  return quor::Find<IKestruneExternalDispatch>();
}

void AddBridgeScript(QWebEngineProfile* profile) {
  IKestruneExternalDispatch* bridge = Bridge();
  plat::BstrHolder source;
  if (!bridge || FAILED(bridge->ShimScript(source.out()))) {
    OutputDebugStringW(u"SystemProfile: no script bridge is published\n");
    return;
  }
  QWebEngineScript script;
  script.setName(QStringLiteral("kestrune-bridge"));
  script.setSourceCode(QString::fromStdU16String(std::u16string(source.view())));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(true);
  profile->scripts()->insert(script);
}

bool HandedToDesktop(const QUrl& url) {
  const QString scheme = url.scheme();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

}  // namespace

bool IsSystemUrl(const QUrl& url) {
  return url.scheme() == QLatin1String("kestrune") && url.host() == QLatin1String(DATA_SERVER_HOST);
}

QWebEngineProfile* SystemProfile() {
  static QWebEngineProfile* profile = nullptr;
  if (profile) return profile;
  profile = new QWebEngineProfile(QCoreApplication::instance());  // no storage name: off the record
  QObject::connect(profile, &QObject::destroyed, [] { profile = nullptr; });
  if (auto protocol = quor::CreateObject<IKestruneProtocol>(u"Vostrel", u"IKestruneProtocol"))
    protocol->InstallOn(profile);
  else
    OutputDebugStringW(u"SystemProfile: the scheme handler Vostrel is missing\n");
  AddBridgeScript(profile);
  profile->setUrlRequestInterceptor(new SystemRequestFilter(profile));
  return profile;
}

CSystemPage::CSystemPage(bool popup, QObject* parent) : QWebEnginePage(SystemProfile(), parent), m_popup(popup) {}

bool CSystemPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (IsSystemUrl(url)) {
    if (isMainFrame) m_navigated = true;
    return true;
  }
  if (!isMainFrame) {
    // Frames without network or bridge (data: and about: documents) may show.
    return url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("about");
  }
  if (m_popup && !m_navigated) {
    // A window opened for a foreign address: the desktop shows it instead.
    if (HandedToDesktop(url)) QDesktopServices::openUrl(url);
    emit closeRequested();
    return false;
  }
  if (type == NavigationTypeLinkClicked && HandedToDesktop(url)) QDesktopServices::openUrl(url);
  return false;
}

bool CSystemPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& text, const QString& defaultValue,
                                   QString* result) {
  if (IKestruneExternalDispatch* bridge = Bridge()) {
    plat::BstrHolder answer;
    const HRESULT hr = bridge->HandlePrompt(securityOrigin.toString().toStdU16String().c_str(),
                                            text.toStdU16String().c_str(), answer.out());
    if (hr == S_OK) {
      *result = QString::fromStdU16String(std::u16string(answer.view()));
      return true;
    }
    if (hr != S_FALSE) return false;  // a bridge call that is refused
  }
  return QWebEnginePage::javaScriptPrompt(securityOrigin, text, defaultValue, result);
}

QWebEnginePage* CSystemPage::createWindow(WebWindowType) {
  CPopupHtml* popup = OpenPopupFor(QWebEngineView::forPage(this));
  return popup ? popup->page() : nullptr;
}

}  // namespace kestruneui
