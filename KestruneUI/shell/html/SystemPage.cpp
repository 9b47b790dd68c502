/*
 * Builds the one web profile that system pages share and decides, page by page, where a
 * navigation, a script prompt or a new window goes. The first CSystemPage creates the profile
 * through SystemProfile, which installs the scheme handler, the bridge script and the request
 * filter once, so the bridge object has to be published before that. Addresses are judged twice:
 * acceptNavigationRequest rules on documents, and the filter on the profile rules on each request.
 * Script calls reach the program as prompts, which javaScriptPrompt offers to the bridge first.
 */
#include "SystemPage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
#include "platform/ui/modal.h"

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
  // Without a bridge the profile still works, but its pages have no script calls, and a bridge
  // published later is not added to it.
  if (!bridge || FAILED(bridge->ShimScript(source.out()))) {
    OutputDebugStringW(u"SystemProfile: no script bridge is published\n");
    return;
  }
  QWebEngineScript script;
  script.setName(QStringLiteral("kestrune-bridge"));
  script.setSourceCode(QString::fromStdU16String(std::u16string(source.view())));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // The main world is the one the page's own scripts run in; in an isolated world they could not
  // see the bridge's objects.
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
  // Clearing the pointer lets a later call make a new profile instead of returning a destroyed
  // one.
  QObject::connect(profile, &QObject::destroyed, [] { profile = nullptr; });
  if (auto protocol = quor::CreateObject<IKestruneProtocol>(u"Vostrel", u"IKestruneProtocol"))
    protocol->InstallOn(profile);
  else
    OutputDebugStringW(u"SystemProfile: the scheme handler Vostrel is missing\n");
  AddBridgeScript(profile);
  // The profile does not take ownership of an interceptor, so the filter is made its child and
  // goes with it.
  profile->setUrlRequestInterceptor(new SystemRequestFilter(profile));
  return profile;
}

CSystemPage::CSystemPage(bool popup, QObject* parent) : QWebEnginePage(SystemProfile(), parent), m_popup(popup) {}

bool CSystemPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (IsSystemUrl(url)) {
    // Only the main frame counts: a system address loaded in a subframe does not end a popup's
    // first-navigation state.
    if (isMainFrame) m_navigated = true;
    return true;
  }
  // This comes before the desktop checks, so a web link inside a subframe is refused without being
  // opened elsewhere.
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
  // Only a click reaches the desktop; a script that sets the location to a web address is refused
  // silently.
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
      TakePopupAnchor(text);
      *result = QString::fromStdU16String(std::u16string(answer.view()));
      return true;
    }
    // S_FALSE alone means the text was no bridge call and falls through to an ordinary prompt;
    // here the script gets null.
    if (hr != S_FALSE) return false;  // a bridge call that is refused
  }
  return QWebEnginePage::javaScriptPrompt(securityOrigin, text, defaultValue, result);
}

// The bridge's script names the element of a call made from the keyboard,
// in the page's pixels; the call's menu opens there.
void CSystemPage::TakePopupAnchor(const QString& prompt) {
  QRect anchor;
  const QString marker = QString::fromUtf16(KESTRUNE_BRIDGE_MARKER);
  // The prompt is the marker followed by a JSON object. Bad JSON or a missing anchor gives an
  // empty array, and then the null rectangle replaces the anchor of an earlier call.
  const QJsonArray box =
      QJsonDocument::fromJson(prompt.mid(marker.size()).toUtf8()).object().value(QLatin1String("anchor")).toArray();
  if (QWebEngineView* view = QWebEngineView::forPage(this); view && box.size() == 4) {
    // Page pixels times zoom give view pixels: at zoom 1.5 a box of 10, 20, 100, 30 becomes 15,
    // 30, 150, 45. Only the corner is then moved to screen coordinates.
    const double zoom = zoomFactor();
    const QRectF local(box[0].toDouble() * zoom, box[1].toDouble() * zoom, box[2].toDouble() * zoom,
                       box[3].toDouble() * zoom);
    anchor = QRect(view->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
  }
  plat::SetPopupAnchor(anchor);
}

bool CSystemPage::javaScriptConfirm(const QUrl&, const QString& text) {
  const std::u16string question = text.toStdU16String();
  return MessageBoxW(QWebEngineView::forPage(this), question.c_str(), u"Kestrune", MB_YESNO | MB_ICONQUESTION) ==
         IDYES;
}

QWebEnginePage* CSystemPage::createWindow(WebWindowType) {
  // A null page refuses the window. Otherwise the new page receives the address as its first
  // navigation, which acceptNavigationRequest judges by the popup rule.
  CPopupHtml* popup = OpenPopupFor(QWebEngineView::forPage(this));
  return popup ? popup->page() : nullptr;
}

}  // namespace kestruneui
