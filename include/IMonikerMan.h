#pragma once
// The download queue of the utilities component: a list of URLs downloaded
// into files one after another on the thread that starts it, reported as
// named callbacks under a name its owner chooses.
#include <cstddef>
#include <cstdint>

#include "QuorCom.h"
#include "platform/bstr.h"

// Notification ids sent with QuorCallCallback under the queue's callback name.
enum : std::int32_t {
  MONIKERMAN_PROGRESS = 0x10000002,  // MONIKERPROGRESS*, sizeof(MONIKERPROGRESS)
  MONIKERMAN_TASKDONE = 0x10000003,  // MONIKERPROGRESS*, sizeof(MONIKERPROGRESS)
  MONIKERMAN_ALLDONE = 0x10000004,   // null, 0
  MONIKERMAN_STOPPED = 0x10000005,   // null, 0
  // The queue's own handlers; owners leave these two ids alone.
  MONIKERMAN_NEXTTASK = 0x10001003,
  MONIKERMAN_TIMEOUT = 0x10001006,
};

// The progress record handed to PROGRESS and TASKDONE handlers. It belongs to
// the queue and is valid only during the call; a handler copies what it keeps.
// Texts are NUL-terminated UTF-16 within their fields.
struct MONIKERPROGRESS {
  std::int32_t taskProgress;     // 0 .. taskWeight within the current task
  std::int32_t taskWeight;       // the current task's weight (100)
  std::int32_t overallProgress;  // weights of the tasks before + taskProgress
  std::int32_t totalWeight;      // weights of all tasks
  std::int32_t result;           // with TASKDONE: S_OK when the file arrived whole, else a failure
  std::uint8_t reserved[1020];
  char16_t statusText[512];
  char16_t overallText[512];
  char16_t taskTitle[512];
  char16_t speedText[512];
  std::int32_t taskIndex;  // from 0
};
static_assert(sizeof(MONIKERPROGRESS) == 5140);
static_assert(offsetof(MONIKERPROGRESS, result) == 16);
static_assert(offsetof(MONIKERPROGRESS, statusText) == 1040);
static_assert(offsetof(MONIKERPROGRESS, overallText) == 2064);
static_assert(offsetof(MONIKERPROGRESS, taskTitle) == 3088);
static_assert(offsetof(MONIKERPROGRESS, speedText) == 4112);
static_assert(offsetof(MONIKERPROGRESS, taskIndex) == 5136);

class IMonikerMan : public IRoot {
public:
  // Keeps the name the notifications are sent under.
  virtual HRESULT SetCallbackName(const char16_t* name) = 0;
  // Appends a download of `url` into `file`; a missing URL or file adds
  // nothing. The transfer is a plain GET whatever the verb.
  virtual HRESULT AddTask(const char16_t* title, const char16_t* url, const char16_t* file, const char16_t* verb,
                          const char16_t* data) = 0;
  // Removes the task at `index`, or every task for -1.
  virtual HRESULT RemoveTask(int index) = 0;
  // Copies of a task's texts as new BSTRs the caller frees (null when not given).
  virtual HRESULT GetTask(int index, BSTR* title, BSTR* url, BSTR* file, BSTR* verb, BSTR* data) = 0;
  // 1 while a transfer runs, else 0.
  virtual HRESULT IsBinding(int* binding) = 0;
  virtual HRESULT GetTaskCount(int* count) = 0;
  // Starts the list from its first task on the calling thread, which runs a Qt event loop.
  virtual HRESULT Start() = 0;
  // Aborts the running transfer and stops the list.
  virtual HRESULT Stop() = 0;

protected:
  ~IMonikerMan() = default;
};
