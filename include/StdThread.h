#pragma once
// The worker-thread template. CStdThreadT owns the thread and its two flags;
// CStdThreadImpl binds it to a worker class T that derives from
// CStdThreadImpl<T> and provides `int Run()`. Run reads IsStopRequested()
// often enough that Stop returns promptly.
//
// Start and Stop are called by one controlling thread at a time (callers that
// start and stop from several threads serialise the calls themselves); the
// busy test may be read from any thread.
//
// A worker class whose Run touches its own members stops the thread in its
// own destructor: the template's destructor runs after those members are gone.
#include <atomic>
#include <system_error>
#include <thread>

// The exit code of a thread that has not ended yet.
constexpr int STILL_ACTIVE = 259;

template <int Flags = 1>
class CStdThreadT {
public:
  CStdThreadT() = default;
  CStdThreadT(const CStdThreadT&) = delete;
  CStdThreadT& operator=(const CStdThreadT&) = delete;
  virtual ~CStdThreadT() = default;

  // 1 when a thread was started, 0 when none was (creation failed, or the
  // previous thread is still running and was not stopped).
  virtual int Start() = 0;
  // Sets the stop flag and waits for the body to return; nothing happens
  // when no thread exists. Called from inside the body it only sets the flag
  // and returns (waiting there would never end).
  virtual void Stop() = 0;

  // A thread exists (running, or finished and not yet stopped).
  bool HasHandle() const { return m_hasHandle.load(); }
  // STILL_ACTIVE while the body runs, then its result.
  int ExitCode() const { return m_exitCode.load(); }
  bool IsStopRequested() const { return m_stop.load(); }
  bool IsSuspended() const { return m_suspended.load(); }
  // Running (or held suspended): what the busy test of the controllers reads.
  bool IsBusy() const { return (HasHandle() && ExitCode() == STILL_ACTIVE) || IsSuspended(); }
  bool IsStopping() const { return IsBusy() && IsStopRequested(); }

protected:
  std::thread m_thread;
  // No operation holds a thread suspended; Stop and the busy test honour it.
  std::atomic<bool> m_suspended{false};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_hasHandle{false};
  std::atomic<int> m_exitCode{STILL_ACTIVE};
};

template <class T, int Flags = 0>
class CStdThreadImpl : public CStdThreadT<> {
public:
  ~CStdThreadImpl() override { Stop(); }

  int Start() override {
    if (m_thread.joinable()) {
      if (ExitCode() == STILL_ACTIVE || m_thread.get_id() == std::this_thread::get_id()) return 0;
      m_thread.join();  // finished but never stopped: collect it first
      m_hasHandle = false;
    }
    m_stop = false;
    m_exitCode = STILL_ACTIVE;
    try {
      m_thread = std::thread(&CStdThreadImpl::ThreadProc, this);
    } catch (const std::system_error&) {
      return 0;
    }
    m_hasHandle = true;
    return 1;
  }

  void Stop() override {
    if (!m_thread.joinable()) return;
    m_stop = true;
    m_suspended = false;
    if (m_thread.get_id() == std::this_thread::get_id()) return;
    m_thread.join();
    m_hasHandle = false;
  }

private:
  static void ThreadProc(CStdThreadImpl* self) {
    int code = 0;
    try {
      code = static_cast<T*>(self)->Run();
    } catch (...) {
      code = 0;  // an escaping exception ends the thread with exit code 0
    }
    self->m_exitCode = code;
  }
};
