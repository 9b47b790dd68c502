#pragma once
// The handler of the scheme "kestrune" on the views' profile: requests of the
// data-server host go to the data server, each on a worker of its own.
#include <QWebEngineUrlSchemeHandler>

#include <optional>
#include <string>

class QUrl;

namespace vostrel {

class CSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

// True for a URL of the scheme "kestrune" and the data-server host.
bool IsDataServerUrl(const QUrl& url);

// The request path of a pseudo-URL: "/", the host, then the URL's path and
// query, percent-decoded once as UTF-8. None when the decoded text holds a
// line break or a NUL, which would change the request the server reads.
std::optional<std::string> RequestPath(const QUrl& url);

}  // namespace vostrel
