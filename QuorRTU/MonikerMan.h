#pragma once
// The download queue object: the task list and the order of its transfers.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "IMonikerMan.h"
#include "platform/critsec.h"

class QNetworkAccessManager;

namespace quorrtu {

class CMonikerTransfer;

class CMonikerMan : public IMonikerMan, public CQuorObjectRoot {
public:
  // A transfer that makes no progress for this long is aborted and retried.
  static constexpr std::chrono::milliseconds kStallTimeout{30000};

  explicit CMonikerMan(std::chrono::milliseconds stallTimeout = kStallTimeout);
  CMonikerMan(const CMonikerMan&) = delete;
  CMonikerMan& operator=(const CMonikerMan&) = delete;
  ~CMonikerMan();

  HRESULT SetCallbackName(const char16_t* name) override;
  HRESULT AddTask(const char16_t* title, const char16_t* url, const char16_t* file, const char16_t* verb,
                  const char16_t* data) override;
  HRESULT RemoveTask(int index) override;
  HRESULT GetTask(int index, BSTR* title, BSTR* url, BSTR* file, BSTR* verb, BSTR* data) override;
  HRESULT IsBinding(int* binding) override;
  HRESULT GetTaskCount(int* count) override;
  HRESULT Start() override;
  HRESULT Stop() override;

private:
  struct Task {
    std::optional<std::u16string> title;
    std::u16string url;
    std::u16string file;
    std::optional<std::u16string> verb;
    std::optional<std::u16string> data;
    int weight = 100;
  };
  class CallGuard;

  static HRESULT OnNextTaskProc(void* context, std::intptr_t, std::int32_t);
  static HRESULT OnTaskTimeoutProc(void* context, std::intptr_t, std::int32_t);
  void OnNextTask();
  void OnTaskTimeout();
  void StartNextTask();
  void ReleaseTransfer();
  QNetworkAccessManager& Manager();

  std::u16string m_callbackName;
  CRITICAL_SECTION m_lock;  // guards m_tasks
  std::vector<Task> m_tasks;
  std::chrono::milliseconds m_stallTimeout;
  QPointer<QNetworkAccessManager> m_manager;
  CMonikerTransfer* m_transfer = nullptr;
  int m_retryCount = 0;
  bool m_stopping = false;
  int m_taskIndex = 0;
  // Changed by Start and Stop, and gone with the queue: lets the queue see,
  // after calling a handler, whether that handler restarted, stopped or
  // released it.
  std::uint64_t m_generation = 0;
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace quorrtu
