/*
 * Answers the web engine's requests for the data server. requestStarted settles refused URLs,
 * other methods and POST at once; a GET gets a CRequestWT, whose queued callback answers later
 * through Reply. The job is the parent of both the worker and the reply's buffer, so neither
 * outlives it.
 */
#include "SchemeHandler.h"

#include <QBuffer>
#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

#include "ErrorPage.h"
#include "KestrunePseudoUrl.h"
#include "RequestWorker.h"

namespace vostrel {
namespace {

void Reply(QWebEngineUrlRequestJob* job, const std::string& mimeType, const std::string& body) {
  auto* buffer = new QBuffer(job);
  // The job reads the device after this function has returned, so the buffer takes its own copy of
  // the bytes.
  buffer->setData(body.data(), static_cast<qsizetype>(body.size()));
  buffer->open(QIODevice::ReadOnly);
  job->reply(QByteArray::fromStdString(mimeType), buffer);
}

}  // namespace

bool IsDataServerUrl(const QUrl& url) {
  return url.scheme() == QLatin1String("kestrune") && url.host() == QLatin1String(DATA_SERVER_HOST);
}

std::optional<std::string> RequestPath(const QUrl& url) {
  QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
  if (url.hasQuery()) encoded += '?' + url.query(QUrl::FullyEncoded).toLatin1();
  const QByteArray decoded = QByteArray::fromPercentEncoding(encoded);
  // Tested on the decoded bytes: %0A%0A is no line break in the URL, but decoded it would be the
  // blank line that ends the request.
  if (decoded.contains('\n') || decoded.contains('\r') || decoded.contains('\0')) return std::nullopt;
  return "/" DATA_SERVER_HOST + decoded.toStdString();
}

void CSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
  const QByteArray method = job->requestMethod();
  if (!IsDataServerUrl(url) || (method != "GET" && method != "POST")) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  if (method == "POST") {
    // The engine hands a scheme handler no request body: page updates go
    // through the script bridge instead.
    Reply(job, "text/html", ErrorPage({}, "POST " + address + "\r\nFatal error when acquiring post data.\r\n"));
    return;
  }
  const std::optional<std::string> path = RequestPath(url);
  if (!path) {
    job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    return;
  }
  const QPointer<QWebEngineUrlRequestJob> guard(job);
  auto* worker = new CRequestWT("GET " + *path + "\n\n", "GET " + address + "\r\n",
                                [guard](const Exchange& result) {
                                  if (guard) Reply(guard, result.mimeType, result.body);
                                },
                                job);  // goes with the job: stops and joins at once
  // Without a running thread no callback will come, so the job is answered here.
  if (!worker->Start()) Reply(job, "text/html", ErrorPage("Cannot start the request.\r\n", "GET " + address + "\r\n"));
}

}  // namespace vostrel
