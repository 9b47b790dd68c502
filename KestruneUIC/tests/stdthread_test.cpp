// The worker-thread template: start, stop, exit codes, restarts.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "StdThread.h"

namespace {

// A body that polls the stop flag until it is set, or returns `result` at
// once when `finish` is set; or throws.
class PollingWorker : public CStdThreadImpl<PollingWorker> {
public:
  // Stops the thread here because the body uses this class's members, which are gone by the time
  // the base destructor runs.
  ~PollingWorker() override { Stop(); }
  int Run() {
    ++runs;
    started = true;
    if (stopSelf) Stop();  // refused from inside: only the flag is set
    if (raise) throw std::runtime_error("body failed");
    while (!finish && !IsStopRequested()) std::this_thread::yield();
    // Noted as the body ends, so a test can tell a requested stop from a body that finished by
    // itself.
    sawStop = IsStopRequested();
    return result;
  }
  // The flags are atomic because the test and the worker thread both touch them while the body
  // runs.
  std::atomic<int> runs{0};
  std::atomic<bool> started{false};
  std::atomic<bool> finish{false};
  std::atomic<bool> raise{false};
  std::atomic<bool> stopSelf{false};
  std::atomic<bool> sawStop{false};
  // A plain int, so it may be changed only while no body is running.
  int result = 5;
};

// Spins until the exit code is no longer STILL_ACTIVE, so the body must not return that value.
void WaitFinished(const PollingWorker& worker) {
  while (worker.ExitCode() == STILL_ACTIVE) std::this_thread::yield();
}

// Both spellings of the template are usable.
static_assert(std::is_base_of_v<CStdThreadT<1>, CStdThreadImpl<PollingWorker, 0>>);

TEST(StdThread, StopWithoutStartReturnsAtOnce) {
  PollingWorker worker;
  worker.Stop();
  EXPECT_FALSE(worker.HasHandle());
  EXPECT_FALSE(worker.IsBusy());
}

TEST(StdThread, BodyThatReturnsLeavesItsExitCodeUntilStopped) {
  PollingWorker worker;
  worker.result = 7;
  worker.finish = true;
  ASSERT_EQ(worker.Start(), 1);
  WaitFinished(worker);
  EXPECT_EQ(worker.ExitCode(), 7);
  // A finished body leaves its handle open until Stop, though the worker is no longer busy.
  EXPECT_TRUE(worker.HasHandle());
  EXPECT_FALSE(worker.IsBusy());
  worker.Stop();
  EXPECT_FALSE(worker.HasHandle());
}

TEST(StdThread, StopWaitsForThePollingBody) {
  PollingWorker worker;
  ASSERT_EQ(worker.Start(), 1);
  while (!worker.started) std::this_thread::yield();
  EXPECT_TRUE(worker.IsBusy());
  worker.Stop();
  EXPECT_TRUE(worker.sawStop);
  // The exit code outlives the handle and can still be read after Stop.
  EXPECT_EQ(worker.ExitCode(), 5);
  EXPECT_FALSE(worker.HasHandle());
}

TEST(StdThread, StartAfterStopRunsAFreshBodyWithTheFlagCleared) {
  PollingWorker worker;
  ASSERT_EQ(worker.Start(), 1);
  worker.Stop();
  worker.finish = true;
  // Set to true beforehand, so the false below proves that the second body ran and saw a cleared
  // flag.
  worker.sawStop = true;
  ASSERT_EQ(worker.Start(), 1);
  WaitFinished(worker);
  EXPECT_EQ(worker.runs, 2);
  EXPECT_FALSE(worker.IsStopRequested());
  EXPECT_FALSE(worker.sawStop);
}

TEST(StdThread, ThrowingBodyEndsWithExitCodeZeroAndCanRunAgain) {
  PollingWorker worker;
  worker.raise = true;
  ASSERT_EQ(worker.Start(), 1);
  WaitFinished(worker);
  // The exception does not leave the thread; the exit code is 0 and not the 5 in result.
  EXPECT_EQ(worker.ExitCode(), 0);
  worker.Stop();
  worker.raise = false;
  worker.finish = true;
  ASSERT_EQ(worker.Start(), 1);
  WaitFinished(worker);
  EXPECT_EQ(worker.ExitCode(), 5);
}

TEST(StdThread, StartOverARunningThreadIsRefusedAndOverAFinishedOneJoinsIt) {
  PollingWorker worker;
  ASSERT_EQ(worker.Start(), 1);
  while (!worker.started) std::this_thread::yield();
  // Start returns 0 and leaves the running body alone, so runs stays at 1.
  EXPECT_EQ(worker.Start(), 0);
  EXPECT_EQ(worker.runs, 1);
  worker.finish = true;
  WaitFinished(worker);
  // No Stop is needed in between: the finished thread is joined by Start itself.
  EXPECT_EQ(worker.Start(), 1);
  WaitFinished(worker);
  EXPECT_EQ(worker.runs, 2);
}

TEST(StdThread, StopFromInsideTheBodyOnlySetsTheFlag) {
  PollingWorker worker;
  worker.stopSelf = true;
  ASSERT_EQ(worker.Start(), 1);
  WaitFinished(worker);
  EXPECT_TRUE(worker.sawStop);
  // A body cannot wait for its own thread, so the handle remains until Stop is called from
  // outside.
  EXPECT_TRUE(worker.HasHandle());
  worker.Stop();
  EXPECT_FALSE(worker.HasHandle());
}

TEST(StdThread, BusyAndStoppingFollowTheFlags) {
  PollingWorker worker;
  ASSERT_EQ(worker.Start(), 1);
  // The worker counts as busy once Start has returned, without waiting for the body to report that
  // it started.
  EXPECT_TRUE(worker.IsBusy());
  EXPECT_FALSE(worker.IsStopping());
  worker.Stop();
  EXPECT_FALSE(worker.IsBusy());
  EXPECT_FALSE(worker.IsStopping());
}

}  // namespace
