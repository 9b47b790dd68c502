#pragma once
// Records the notifications a download queue sends under one callback name,
// and runs the event loop until the ones a test waits for have arrived.
#include <array>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "IMonikerMan.h"

namespace moniker_test {

// What the sequence tests compare of one notification.
struct Notification {
  std::int32_t id = 0;
  int taskProgress = 0;
  int overallProgress = 0;
  std::u16string status;
  bool failed = false;  // TASKDONE of a transfer that brought no whole file
  bool operator==(const Notification&) const = default;
};
void PrintTo(const Notification& notification, std::ostream* out);

Notification Progress(int taskProgress, int overallProgress, std::u16string status);
Notification TaskDone(int taskProgress, int overallProgress, std::u16string status, bool failed = false);
Notification AllDone();
Notification Stopped();

class NotificationRecorder {
public:
  explicit NotificationRecorder(std::u16string callbackName);
  ~NotificationRecorder();
  NotificationRecorder(const NotificationRecorder&) = delete;
  NotificationRecorder& operator=(const NotificationRecorder&) = delete;

  const std::u16string& Name() const { return m_name; }
  const std::vector<Notification>& Notifications() const { return m_notifications; }
  // Full copies of the records of PROGRESS and TASKDONE, in order.
  const std::vector<MONIKERPROGRESS>& Records() const { return m_records; }
  // Called after each notification is recorded, inside the queue's call.
  std::function<void(const Notification&)> onNotification;

  // Runs the event loop until `count` notifications with `id` arrived; false on time-out.
  bool WaitFor(std::int32_t id, int count = 1, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Runs the event loop for a while, for notifications that must not come.
  static void Settle(std::chrono::milliseconds duration);

private:
  // Each recorded id gets its own context, so the callback knows which id it serves.
  struct IdContext {
    NotificationRecorder* recorder = nullptr;
    std::int32_t id = 0;
  };
  static HRESULT OnCallback(void* context, std::intptr_t record, std::int32_t size);
  void Record(std::int32_t id, const MONIKERPROGRESS* record);

  std::u16string m_name;
  std::vector<Notification> m_notifications;
  std::vector<MONIKERPROGRESS> m_records;
  std::array<IdContext, 4> m_contexts;
};

}  // namespace moniker_test
