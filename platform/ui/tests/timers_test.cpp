/*
 * Checks window timers on a running event loop: a test sets timers on a Recorder, pumps events and
 * counts the WM_TIMER messages that the recorder has stored. Waits are tied to counts where a
 * timer should fire, and to a fixed stretch of time where it should stay silent.
 */
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "platform/ui/tests/recorder.h"
#include "platform/ui/timers.h"

namespace plat::testing {
namespace {

int TimerMessages(const Recorder& window, UINT_PTR id) {
  int count = 0;
  for (const Received& r : window.received) count += r.message == WM_TIMER && r.wParam == id;
  return count;
}

TEST(WindowTimers, DeliverWmTimerWithTheirIdUntilKilled) {
  Recorder window;
  ASSERT_EQ(SetTimer(&window, 7, 5), 7u);
  ASSERT_EQ(SetTimer(&window, 8, 5), 8u);
  ASSERT_TRUE(ProcessEventsUntil([&] { return TimerMessages(window, 7) >= 3 && TimerMessages(window, 8) >= 3; }));

  EXPECT_TRUE(KillTimer(&window, 7));
  EXPECT_FALSE(KillTimer(&window, 7)) << "already gone";
  const int sevens = TimerMessages(window, 7);
  const int eights = TimerMessages(window, 8);
  // Three more expiries of timer 8 show that the loop ran long enough for timer 7, which had the
  // same 5 ms period, to fire if it were still alive.
  ASSERT_TRUE(ProcessEventsUntil([&] { return TimerMessages(window, 8) >= eights + 3; }));
  EXPECT_EQ(TimerMessages(window, 7), sevens);
}

TEST(WindowTimers, SettingAnIdAgainRestartsTheSameTimer) {
  Recorder window;
  ASSERT_EQ(SetTimer(&window, 100, 60000), 100u);
  // The new period replaces the old one; with 60000 ms still in force, the wait below would give
  // up after its five seconds.
  ASSERT_EQ(SetTimer(&window, 100, 5), 100u);
  ASSERT_TRUE(ProcessEventsUntil([&] { return TimerMessages(window, 100) >= 2; }));
  EXPECT_TRUE(KillTimer(&window, 100));
  EXPECT_FALSE(KillTimer(&window, 100)) << "one timer per id";
}

TEST(WindowTimers, HandlerMayKillItsOwnTimer) {
  Recorder window;
  window.onMessage = [&window](UINT message, WPARAM id) {
    if (message == WM_TIMER) KillTimer(&window, id);
  };
  SetTimer(&window, 999, 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return TimerMessages(window, 999) == 1; }));
  QElapsedTimer waited;
  // Thirty times the 1 ms period, so a timer that outlived its KillTimer would raise the count.
  waited.start();
  while (waited.elapsed() < 30) QCoreApplication::processEvents();
  EXPECT_EQ(TimerMessages(window, 999), 1);
}

TEST(WindowTimers, RefusedWithoutWindowIdOrOffTheGuiThread) {
  Recorder window;
  EXPECT_EQ(SetTimer(nullptr, 1, 10), 0u);
  EXPECT_EQ(SetTimer(&window, 0, 10), 0u);
  EXPECT_EQ(std::async(std::launch::async, [&window] { return SetTimer(&window, 1, 10); }).get(), 0u);
  EXPECT_FALSE(KillTimer(nullptr, 1));
}

TEST(WindowTimers, DieWithTheirWindow) {
  auto window = std::make_unique<Recorder>();
  SetTimer(window.get(), 3, 1);
  window.reset();
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 20) QCoreApplication::processEvents();  // no expiry may touch the dead window
}

}  // namespace
}  // namespace plat::testing
