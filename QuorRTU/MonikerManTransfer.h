#pragma once
// One transfer of the download queue: a GET on Qt networking whose data goes
// straight into the task's file, with the progress record, the status texts
// and the stall watchdog. It reports through the queue's named callbacks.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "IMonikerMan.h"
#include "MonikerManText.h"

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;
class QUrl;

namespace quorrtu {

class CMonikerTransfer final : public QObject {
public:
  // `startWeight` and `endWeight` bound the task's share of `totalWeight`.
  CMonikerTransfer(std::u16string callbackName, int startWeight, int endWeight, int totalWeight,
                   std::chrono::milliseconds stallTimeout, int retryCount);

  MONIKERPROGRESS& Record() { return m_record; }
  // True from the start of the transfer until it has ended.
  bool IsBinding() const { return m_active; }

  // Downloads `url` into `file`: the data goes to a temporary file that takes
  // the target's place only when the whole body arrived.
  void Begin(QNetworkAccessManager& manager, const QUrl& url, const QString& file);
  // Ends the task as a failed transfer from the event loop (no request made).
  void FailLater();
  // Aborts a running request, drops its partial data and sends STOPPED.
  void Abort();
  // The queue lets go of the transfer: it stops silently and sends nothing
  // more; it is deleted from the event loop, as it may be inside its own call.
  void Detach();

private:
  // Fills the record for a progress report and sends it; false once the
  // queue has let go of the transfer.
  bool Report(TransferStage stage, std::u16string_view statusText, std::int64_t progress, std::int64_t maximum);
  bool Notify(std::int32_t id, bool withRecord);
  void OnReadyRead();
  void OnFinished();
  void OnStall();
  bool OpenFile();
  bool WriteAvailable();
  // The request ended (completed, failed or timed out): TASKDONE and
  // NEXTTASK, or TIMEOUT after a stall.
  void EndBinding();
  void DropReply();
  int HttpStatus() const;
  std::int64_t ContentLength() const;
  std::u16string CurrentUrl() const;

  std::u16string m_callbackName;
  int m_startWeight;
  int m_endWeight;
  int m_retryCount;
  MONIKERPROGRESS m_record{};
  QTimer m_watchdog;
  QElapsedTimer m_elapsed;
  QNetworkReply* m_reply = nullptr;
  QString m_filePath;
  std::unique_ptr<QSaveFile> m_file;
  std::int64_t m_received = 0;
  bool m_active = false;
  bool m_timedOut = false;
  bool m_detached = false;
};

// Copies a text into a fixed record field, cut to fit with its terminator.
template <std::size_t N>
void CopyField(char16_t (&field)[N], std::u16string_view text) {
  const std::size_t length = text.size() < N ? text.size() : N - 1;
  text.copy(field, length);
  field[length] = u'\0';
}

}  // namespace quorrtu
