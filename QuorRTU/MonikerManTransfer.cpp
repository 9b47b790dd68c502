/*
 * Downloads one URL into a file and tells the queue's named callback how it goes. Begin connects
 * the reply's signals; arriving data is written block by block, OnFinished commits the file, and
 * EndBinding cleans up and sends the closing notifications. Every report restarts the stall
 * watchdog, whose timeout takes the path through Abort to EndBinding instead. A callback may
 * detach the transfer, so code that goes on after one first checks that it is still attached.
 */
#include "MonikerManTransfer.h"

#include <utility>

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace quorrtu {
namespace {

// Web stores and data-source sites answer browsers; a bare client string
// gets error pages from some of them.
constexpr char kUserAgent[] = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Kestrune/1.0";

// Data is read and written in blocks of this size; nothing of a download is kept in memory.
constexpr qint64 kBlockSize = 4096;

}  // namespace

CMonikerTransfer::CMonikerTransfer(std::u16string callbackName, int startWeight, int endWeight, int totalWeight,
                                   std::chrono::milliseconds stallTimeout, int retryCount)
    : m_callbackName(std::move(callbackName)),
      m_startWeight(startWeight),
      m_endWeight(endWeight),
      m_retryCount(retryCount) {
  // A task from weight 100 to 200 of 300 starts with a task weight of 100 and an overall progress
  // of 100, the share of the tasks before it.
  m_record.totalWeight = totalWeight;
  m_record.taskWeight = endWeight - startWeight;
  m_record.overallProgress = startWeight;
  m_record.result = E_FAIL;  // until the file has arrived whole
  m_watchdog.setSingleShot(true);
  m_watchdog.setInterval(stallTimeout);
  connect(&m_watchdog, &QTimer::timeout, this, &CMonikerTransfer::OnStall);
}

void CMonikerTransfer::Begin(QNetworkAccessManager& manager, const QUrl& url, const QString& file) {
  m_filePath = file;
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
  request.setRawHeader("Accept-Language", AcceptLanguage(QLocale()));
  // Redirects are followed, but not from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  m_reply = manager.get(request);
  // The lambdas read m_reply when they run. DropReply disconnects the reply as it clears that
  // pointer, so they do not meet a null one.
  connect(m_reply, &QNetworkReply::socketStartedConnecting, this,
          [this] { Report(TransferStage::Connecting, m_reply->url().host().toStdU16String(), 0, 0); });
  connect(m_reply, &QNetworkReply::requestSent, this, [this] { Report(TransferStage::SendingRequest, {}, 0, 0); });
  connect(m_reply, &QNetworkReply::redirected, this,
          [this](const QUrl& target) { Report(TransferStage::Redirecting, target.toString().toStdU16String(), 0, 0); });
  connect(m_reply, &QNetworkReply::readyRead, this, &CMonikerTransfer::OnReadyRead);
  connect(m_reply, &QNetworkReply::finished, this, &CMonikerTransfer::OnFinished);
  m_active = true;
  // The clock starts before the connection is made, so the reported rate includes the connection
  // time.
  m_elapsed.start();
  // Guards the connection too, which may hang before any progress.
  m_watchdog.start();
}

void CMonikerTransfer::FailLater() {
  // Queued, so that the caller returns before the callbacks run. Detach may come in between, hence
  // the check. The record still holds E_FAIL, which TASKDONE then delivers.
  QMetaObject::invokeMethod(this, [this] { if (!m_detached) EndBinding(); }, Qt::QueuedConnection);
}

// Without a running request nothing is sent, so a second call stays silent. Destroying the
// uncommitted QSaveFile discards the partial data and leaves the target as it was.
void CMonikerTransfer::Abort() {
  m_watchdog.stop();
  if (!m_reply) return;
  DropReply();
  m_file.reset();
  Notify(MONIKERMAN_STOPPED, false);
}

void CMonikerTransfer::Detach() {
  // Makes a Notify further up the stack return false, so that its callers stop there.
  m_detached = true;
  m_active = false;
  m_watchdog.stop();
  DropReply();
  m_file.reset();
  deleteLater();
}

bool CMonikerTransfer::Report(TransferStage stage, std::u16string_view statusText, std::int64_t progress,
                              std::int64_t maximum) {
  m_watchdog.start();
  CopyField(m_record.speedText, SpeedText(progress, m_elapsed.elapsed()));
  CopyField(m_record.statusText, StatusLine(stage, statusText, progress, maximum, m_retryCount));
  const double fraction = FractionDone(stage, progress, maximum);
  const int weight = m_endWeight - m_startWeight;
  // With weights 100 to 200 and 50 of 200 bytes, the fraction 0.25 gives a task progress of 25 and
  // an overall progress of 125.
  m_record.taskProgress = static_cast<std::int32_t>(weight * fraction);
  m_record.overallProgress = static_cast<std::int32_t>(m_startWeight + weight * fraction);
  // Nothing more is awaited from the network, so no stall may be raised after this report.
  if (stage == TransferStage::EndDownload) m_watchdog.stop();
  return Notify(MONIKERMAN_PROGRESS, true);
}

// The handler gets the address of the live record and its size, or two zeros. The return value is
// not the handler's answer but whether the transfer is still attached.
bool CMonikerTransfer::Notify(std::int32_t id, bool withRecord) {
  QuorCallCallback(m_callbackName.c_str(), id, withRecord ? reinterpret_cast<std::intptr_t>(&m_record) : 0,
                   withRecord ? static_cast<std::int32_t>(sizeof(m_record)) : 0);
  return !m_detached;
}

void CMonikerTransfer::OnReadyRead() {
  // The body of an error answer is no result: it is read and dropped, but
  // it still shows that the transfer is alive.
  if (HttpStatus() >= 400) {
    m_watchdog.start();
    m_reply->skip(m_reply->bytesAvailable());
    return;
  }
  // A missing file marks the first data of the body.
  if (!m_file) {
    if (!Report(TransferStage::BeginDownload, {}, 0, ContentLength())) return;
    if (!OpenFile()) return EndBinding();
  }
  if (!WriteAvailable()) return EndBinding();
  Report(TransferStage::Downloading, CurrentUrl(), m_received, ContentLength());
}

void CMonikerTransfer::OnFinished() {
  // The status is tested as well, since OnReadyRead has dropped the body of an error answer.
  bool complete = m_reply->error() == QNetworkReply::NoError && HttpStatus() < 400;
  // An empty body may finish without OnReadyRead having opened the file, so it is opened here.
  // Commit comes last and runs only when the remaining data was written; it puts the file in the
  // target's place.
  if (complete) complete = (m_file || OpenFile()) && WriteAvailable() && m_file->commit();
  m_file.reset();
  if (complete) {
    m_record.result = S_OK;
    if (!Report(TransferStage::EndDownload, CurrentUrl(), m_received, ContentLength())) return;
    // The report above took its shares from the byte counts; this one states the full share
    // whatever they gave.
    m_record.taskProgress = m_endWeight - m_startWeight;
    m_record.overallProgress = m_endWeight;
    if (!Notify(MONIKERMAN_PROGRESS, true)) return;
  }
  EndBinding();
}

void CMonikerTransfer::OnStall() {
  // Set before the abort, so that EndBinding sends TIMEOUT in place of TASKDONE and NEXTTASK. The
  // handler sees STOPPED first and may detach there.
  m_timedOut = true;
  Abort();
  if (!m_detached) EndBinding();
}

bool CMonikerTransfer::OpenFile() {
  m_file = std::make_unique<QSaveFile>(m_filePath);
  if (m_file->open(QIODevice::WriteOnly)) return true;
  m_file.reset();
  return false;
}

bool CMonikerTransfer::WriteAvailable() {
  char block[kBlockSize];
  while (m_reply->bytesAvailable() > 0) {
    const qint64 read = m_reply->read(block, kBlockSize);
    // A failed read or a short write ends the download as failed. 10000 waiting bytes pass as
    // blocks of 4096, 4096 and 1808.
    if (read <= 0 || m_file->write(block, read) != read) return false;
    m_received += read;
  }
  return true;
}

void CMonikerTransfer::EndBinding() {
  // Timer, file and reply are gone before the handler is called, so it meets no half-finished
  // transfer. m_active stays true until the handlers have returned, unless one of them detaches.
  m_watchdog.stop();
  m_file.reset();
  DropReply();
  if (m_timedOut) {
    if (!Notify(MONIKERMAN_TIMEOUT, false)) return;
  } else {
    if (!Notify(MONIKERMAN_TASKDONE, true) || !Notify(MONIKERMAN_NEXTTASK, false)) return;
  }
  m_active = false;
}

void CMonikerTransfer::DropReply() {
  // The pointer is cleared and the signals are disconnected before abort(), which emits finished()
  // at once and would otherwise enter OnFinished again.
  QNetworkReply* reply = std::exchange(m_reply, nullptr);
  if (!reply) return;
  reply->disconnect(this);
  if (reply->isRunning()) reply->abort();
  // Never deleted inside its own signal.
  reply->deleteLater();
}

// 0 when there was no HTTP answer; that passes the tests against 400, and the reply's error
// decides.
int CMonikerTransfer::HttpStatus() const {
  return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// 0 when the header is missing, which the status line and the fraction take as an unknown size.
std::int64_t CMonikerTransfer::ContentLength() const {
  return m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
}

std::u16string CMonikerTransfer::CurrentUrl() const { return m_reply->url().toString().toStdU16String(); }

}  // namespace quorrtu
