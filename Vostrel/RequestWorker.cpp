/*
 * Run blocks in RunRequest on the worker thread and passes no deadline, so a server that stays
 * silent is left only through the eventfd that Stop writes.
 */
#include "RequestWorker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include "ErrorPage.h"

namespace vostrel {

CRequestWT::CRequestWT(std::string request, std::string actionDetails, Done done, QObject* parent)
    : QObject(parent),
      m_request(std::move(request)),
      m_actionDetails(std::move(actionDetails)),
      m_done(std::move(done)),
      m_stopEvent(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CRequestWT::~CRequestWT() {
  // The thread still polls the descriptor, so it is joined before the close.
  Stop();
  if (m_stopEvent >= 0) close(m_stopEvent);
}

void CRequestWT::Stop() {
  if (m_stopEvent >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_stopEvent, &one, sizeof one);
  }
  CStdThreadImpl::Stop();
}

int CRequestWT::Run() {
  Exchange result = RunRequest(m_request, m_stopEvent, kNoDeadline);
  // A stopped exchange delivers nothing: m_done is not called and a partial body is dropped.
  if (result.stopped) return 0;
  if (result.body.empty()) result.body = ErrorPage(result.errorDetails, m_actionDetails);
  // Queued to this object: dropped by Qt when the owner has gone meanwhile.
  QMetaObject::invokeMethod(
      this, [this, result = std::move(result)] { m_done(result); }, Qt::QueuedConnection);
  return 0;
}

}  // namespace vostrel
