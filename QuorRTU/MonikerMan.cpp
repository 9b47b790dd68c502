/*
 * Downloads a list of tasks to files, one at a time, and reports through callbacks registered
 * under the queue's name. Start resets the position and StartNextTask creates a transfer for the
 * current task; the next-task and timeout callbacks then lead back to StartNextTask until the list
 * is used up. Callbacks may restart, stop or destroy the queue, so code that calls out and goes on
 * afterwards holds a CallGuard. The lock covers the task list, not the transfer state.
 */
#include "MonikerMan.h"

#include <utility>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QUrl>

#include "MonikerManText.h"
#include "MonikerManTransfer.h"

namespace quorrtu {
namespace {

// A stalled task is tried this many times in all, then given up.
constexpr int kMaxTries = 3;

// Longer addresses (in their encoded form) are refused.
constexpr qsizetype kMaxUrlLength = 1023;

// Asks the desktop's proxy settings for every request of one manager.
class SystemProxyFactory final : public QNetworkProxyFactory {
public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

// A task's URL as a web address, or nothing when it is not one.
std::optional<QUrl> ParseTaskUrl(const std::u16string& text) {
  const QUrl url(QString::fromStdU16String(text));
  const bool web = url.scheme() == u"http" || url.scheme() == u"https";
  // The limit applies to the encoded form, where a character outside ASCII takes several bytes, so
  // a shorter text can still be refused. Text without a scheme fails the web test.
  if (!url.isValid() || !web || url.host().isEmpty() || url.toEncoded().size() > kMaxUrlLength) return std::nullopt;
  return url;
}

// Keeps null apart from empty text: null gives no value, while an empty string stays a value.
std::optional<std::u16string> OptionalText(const char16_t* text) {
  if (!text) return std::nullopt;
  return std::u16string(text);
}

// A null out pointer means the caller does not want that field. An absent text is handed out as a
// null string.
void CopyOut(const std::optional<std::u16string>& text, BSTR* out) {
  if (out) *out = text ? plat::AllocBstr(*text) : nullptr;
}

}  // namespace

// Taken before a call that may run foreign code and asked afterwards. Holds tests the lifetime
// first, because the reference to the queue must not be read once the queue is gone. A changed
// generation means that Start or Stop ran in between.
class CMonikerMan::CallGuard {
public:
  explicit CallGuard(const CMonikerMan& queue)
      : m_queue(queue), m_alive(queue.m_alive), m_generation(queue.m_generation) {}
  // Whether the queue still exists and runs the same list.
  bool Holds() const { return !m_alive.expired() && m_queue.m_generation == m_generation; }

private:
  const CMonikerMan& m_queue;
  std::weak_ptr<int> m_alive;
  std::uint64_t m_generation;
};

CMonikerMan::CMonikerMan(std::chrono::milliseconds stallTimeout) : m_stallTimeout(stallTimeout) {}

CMonikerMan::~CMonikerMan() {
  ReleaseTransfer();
  // Both registrations carry this object's address, so they must not outlive it.
  QuorRemoveCallback(m_callbackName.c_str(), MONIKERMAN_TIMEOUT);
  QuorRemoveCallback(m_callbackName.c_str(), MONIKERMAN_NEXTTASK);
  // The queue may be released from inside one of its replies' signals.
  if (m_manager) m_manager->deleteLater();
}

HRESULT CMonikerMan::SetCallbackName(const char16_t* name) {
  // Has to come before the assignment, while the old name under which the callback was registered
  // is still known.
  QuorRemoveCallback(m_callbackName.c_str(), MONIKERMAN_TIMEOUT);
  m_callbackName = name ? name : u"";
  QuorRegisterCallback(m_callbackName.c_str(), MONIKERMAN_TIMEOUT, this, &CMonikerMan::OnTaskTimeoutProc);
  return S_OK;
}

HRESULT CMonikerMan::AddTask(const char16_t* title, const char16_t* url, const char16_t* file, const char16_t* verb,
                             const char16_t* data) {
  // A task without an address or a file is dropped, yet the call succeeds; the task count shows
  // whether one was added.
  if (!url || !*url || !file || !*file) return S_OK;
  Task task{.title = title && *title ? OptionalText(title) : std::nullopt,
            .url = url,
            .file = file,
            .verb = OptionalText(verb),
            .data = OptionalText(data)};
  CritSecLock lock(m_lock);
  m_tasks.push_back(std::move(task));
  return S_OK;
}

HRESULT CMonikerMan::RemoveTask(int index) {
  CritSecLock lock(m_lock);
  // The index -1 empties the list; other indexes outside it fail. A transfer already running is
  // not touched.
  if (index == -1) {
    m_tasks.clear();
    return S_OK;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= m_tasks.size()) return E_FAIL;
  m_tasks.erase(m_tasks.begin() + index);
  return S_OK;
}

HRESULT CMonikerMan::GetTask(int index, BSTR* title, BSTR* url, BSTR* file, BSTR* verb, BSTR* data) {
  CritSecLock lock(m_lock);
  if (index < 0 || static_cast<std::size_t>(index) >= m_tasks.size()) return E_FAIL;
  const Task& task = m_tasks[index];
  CopyOut(task.title, title);
  CopyOut(task.url, url);
  CopyOut(task.file, file);
  CopyOut(task.verb, verb);
  CopyOut(task.data, data);
  return S_OK;
}

HRESULT CMonikerMan::IsBinding(int* binding) {
  if (!binding) return E_POINTER;
  *binding = m_transfer && m_transfer->IsBinding() ? 1 : 0;
  return S_OK;
}

HRESULT CMonikerMan::GetTaskCount(int* count) {
  if (!count) return E_POINTER;
  CritSecLock lock(m_lock);
  *count = static_cast<int>(m_tasks.size());
  return S_OK;
}

HRESULT CMonikerMan::Start() {
  m_stopping = false;
  // Raised before anything else is torn down, so that guards held further up the stack see the
  // restart.
  ++m_generation;
  ReleaseTransfer();
  m_taskIndex = 0;
  m_retryCount = 0;
  StartNextTask();
  return S_OK;
}

HRESULT CMonikerMan::Stop() {
  m_stopping = true;
  ++m_generation;
  if (m_transfer) {
    // Taken after the generation was raised, so it fails just for a change made during Abort. In
    // that case the rest is skipped, as it would reset a newly started run or touch a destroyed
    // queue.
    const CallGuard guard(*this);
    m_transfer->Abort();
    if (!guard.Holds()) return S_OK;
  }
  ReleaseTransfer();
  m_taskIndex = 0;
  m_retryCount = 0;
  // Sent last, since the receiver may destroy the queue. It is sent even when no transfer was
  // running.
  QuorCallCallback(m_callbackName.c_str(), MONIKERMAN_STOPPED, 0, 0);
  return S_OK;
}

HRESULT CMonikerMan::OnNextTaskProc(void* context, std::intptr_t, std::int32_t) {
  static_cast<CMonikerMan*>(context)->OnNextTask();
  return S_OK;
}

HRESULT CMonikerMan::OnTaskTimeoutProc(void* context, std::intptr_t, std::int32_t) {
  static_cast<CMonikerMan*>(context)->OnTaskTimeout();
  return S_OK;
}

void CMonikerMan::OnNextTask() {
  QuorRemoveCallback(m_callbackName.c_str(), MONIKERMAN_NEXTTASK);
  // The next task gets its own full number of tries.
  m_retryCount = 0;
  if (!m_stopping) StartNextTask();
}

void CMonikerMan::OnTaskTimeout() {
  if (!m_transfer) return;
  MONIKERPROGRESS& record = m_transfer->Record();
  CopyField(record.statusText, MonikerString(IDS_MONIKER_TIMEDOUT));
  const CallGuard guard(*this);
  QuorCallCallback(m_callbackName.c_str(), MONIKERMAN_PROGRESS, reinterpret_cast<std::intptr_t>(&record),
                   sizeof(record));
  if (!guard.Holds()) return;
  // The index already points past the running task. For task 0 it is 1: the first two timeouts
  // step it back to 0 for another try, and the third leaves it at 1, so task 1 follows.
  if (++m_retryCount >= kMaxTries) {
    m_retryCount = 0;  // given up: the next task follows
  } else {
    --m_taskIndex;  // the same task once more
  }
  StartNextTask();
}

void CMonikerMan::StartNextTask() {
  ReleaseTransfer();
  std::optional<Task> task;
  int taskCount = 0;
  int startWeight = 0;
  int endWeight = 0;
  int totalWeight = 0;
  {
    // The task is copied and the weights are summed under one lock, so they agree with each other
    // and stay valid if the list changes later. With weights 1, 2, 3 and index 1, the task spans 1
    // to 3 of a total of 6.
    CritSecLock lock(m_lock);
    taskCount = static_cast<int>(m_tasks.size());
    for (int i = 0; i < taskCount; ++i) {
      totalWeight += m_tasks[i].weight;
      if (i < m_taskIndex) startWeight += m_tasks[i].weight;
    }
    endWeight = startWeight;
    if (m_taskIndex < taskCount) {
      task = m_tasks[m_taskIndex];
      endWeight += task->weight;
    }
  }
  if (!task) {
    // Also reached at once for an empty list. Nothing may follow this call, because the receiver
    // may destroy the queue.
    QuorCallCallback(m_callbackName.c_str(), MONIKERMAN_ALLDONE, 0, 0);
    return;
  }
  QuorRegisterCallback(m_callbackName.c_str(), MONIKERMAN_NEXTTASK, this, &CMonikerMan::OnNextTaskProc);
  m_transfer = new CMonikerTransfer(m_callbackName, startWeight, endWeight, totalWeight, m_stallTimeout, m_retryCount);
  MONIKERPROGRESS& record = m_transfer->Record();
  CopyField(record.overallText, OverallText(m_taskIndex + 1, taskCount));
  CopyField(record.taskTitle, task->title.value_or(u""));
  // The record keeps the zero-based index while the text above counts from one. The index then
  // moves on, which OnTaskTimeout relies on when it steps back.
  record.taskIndex = m_taskIndex;
  ++m_taskIndex;
  // An earlier file must never pass for this task's result.
  const QString file = QString::fromStdU16String(task->file);
  QFile::remove(file);
  if (const auto url = ParseTaskUrl(task->url)) {
    m_transfer->Begin(Manager(), *url, file);
  } else {
    // A refused address still has a transfer and a filled record, and the failure is left to that
    // transfer.
    m_transfer->FailLater();
  }
}

void CMonikerMan::ReleaseTransfer() {
  // The member is cleared before Detach runs, so code entered from there finds no transfer. The
  // queue does not delete the object itself.
  if (m_transfer) std::exchange(m_transfer, nullptr)->Detach();
}

// Created on first use and shared by later transfers. It has no parent, so the destructor has to
// dispose of it; the proxy factory belongs to the manager once set.
QNetworkAccessManager& CMonikerMan::Manager() {
  if (!m_manager) {
    m_manager = new QNetworkAccessManager;
    m_manager->setProxyFactory(new SystemProxyFactory);
  }
  return *m_manager;
}

}  // namespace quorrtu
