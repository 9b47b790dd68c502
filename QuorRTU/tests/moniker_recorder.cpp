#include "moniker_recorder.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/text.h"

namespace moniker_test {
namespace {

constexpr std::int32_t kRecordedIds[] = {MONIKERMAN_PROGRESS, MONIKERMAN_TASKDONE, MONIKERMAN_ALLDONE,
                                         MONIKERMAN_STOPPED};

const char* IdName(std::int32_t id) {
  switch (id) {
    case MONIKERMAN_PROGRESS: return "PROGRESS";
    case MONIKERMAN_TASKDONE: return "TASKDONE";
    case MONIKERMAN_ALLDONE: return "ALLDONE";
    case MONIKERMAN_STOPPED: return "STOPPED";
  }
  return "?";
}

}  // namespace

void PrintTo(const Notification& notification, std::ostream* out) {
  *out << IdName(notification.id) << " " << notification.taskProgress << "/" << notification.overallProgress << " \""
       << plat::Utf16ToUtf8(notification.status) << "\"" << (notification.failed ? " failed" : "");
}

Notification Progress(int taskProgress, int overallProgress, std::u16string status) {
  return {MONIKERMAN_PROGRESS, taskProgress, overallProgress, std::move(status)};
}
Notification TaskDone(int taskProgress, int overallProgress, std::u16string status, bool failed) {
  return {MONIKERMAN_TASKDONE, taskProgress, overallProgress, std::move(status), failed};
}
Notification AllDone() { return {MONIKERMAN_ALLDONE, 0, 0, {}}; }
Notification Stopped() { return {MONIKERMAN_STOPPED, 0, 0, {}}; }

NotificationRecorder::NotificationRecorder(std::u16string callbackName) : m_name(std::move(callbackName)) {
  for (std::size_t i = 0; i < std::size(kRecordedIds); ++i) {
    m_contexts[i] = {this, kRecordedIds[i]};
    QuorRegisterCallback(m_name.c_str(), kRecordedIds[i], &m_contexts[i], &NotificationRecorder::OnCallback);
  }
}

NotificationRecorder::~NotificationRecorder() {
  for (std::int32_t id : kRecordedIds) QuorRemoveCallback(m_name.c_str(), id);
}

HRESULT NotificationRecorder::OnCallback(void* context, std::intptr_t record, std::int32_t size) {
  const auto* idContext = static_cast<IdContext*>(context);
  const bool withRecord = record != 0 && size == static_cast<std::int32_t>(sizeof(MONIKERPROGRESS));
  idContext->recorder->Record(idContext->id, withRecord ? reinterpret_cast<const MONIKERPROGRESS*>(record) : nullptr);
  return S_OK;
}

void NotificationRecorder::Record(std::int32_t id, const MONIKERPROGRESS* record) {
  Notification notification;
  notification.id = id;
  if (record) {
    notification.taskProgress = record->taskProgress;
    notification.overallProgress = record->overallProgress;
    notification.status = record->statusText;
    notification.failed = id == MONIKERMAN_TASKDONE && FAILED(record->result);
    m_records.push_back(*record);
  }
  m_notifications.push_back(notification);
  if (onNotification) onNotification(notification);
}

bool NotificationRecorder::WaitFor(std::int32_t id, int count, std::chrono::milliseconds limit) {
  const QDeadlineTimer deadline(limit);
  const auto arrived = [&] {
    return std::count_if(m_notifications.begin(), m_notifications.end(),
                         [id](const Notification& n) { return n.id == id; }) >= count;
  };
  while (!arrived() && !deadline.hasExpired()) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return arrived();
}

void NotificationRecorder::Settle(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace moniker_test
