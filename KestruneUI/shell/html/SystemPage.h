#pragma once
// CSystemPage: the page of the HTML item view and of every popup, on the one
// profile of the system's pages. It keeps its frame on the system's scheme
// and host, hands web and mail links to the desktop, answers the bridge's
// prompts and opens popups.
#include <QWebEnginePage>

class QUrl;
class QWebEngineProfile;

namespace kestruneui {

// True for the scheme "kestrune" with the data-server host.
bool IsSystemUrl(const QUrl& url);

// The off-the-record profile of the system's pages, made on first use with
// the scheme handler, the bridge's script in every frame, and a request
// filter that lets nothing but the system's own addresses load. It goes with
// the application object.
QWebEngineProfile* SystemProfile();

class CSystemPage : public QWebEnginePage {
  Q_OBJECT
public:
  // `popup`: a popup's page, whose first foreign navigation hands the address
  // on and closes the popup.
  CSystemPage(bool popup, QObject* parent);

signals:
  // A popup page whose first navigation went elsewhere asks to be closed.
  void closeRequested();

protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& text, const QString& defaultValue,
                        QString* result) override;
  // A page's question (window.confirm) as the program asks one: Yes and No
  // under the question icon.
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& text) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

private:
  // Leaves where a menu opened by this bridge call goes (plat::SetPopupAnchor).
  void TakePopupAnchor(const QString& prompt);

  const bool m_popup;
  bool m_navigated = false;  // a navigation of the main frame was accepted
};

}  // namespace kestruneui
