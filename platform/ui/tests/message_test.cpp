/*
 * Exercises posting and sending between threads and windows, with recorder windows that log what
 * reaches them. Posts wait in the queue until the test runs the event loop; sends return the
 * handler's result, which for a recorder is expected to be wParam + lParam. Other tests follow
 * unhandled messages up the parent chain and check that a window's end drops its queue and frees
 * waiting senders.
 */
#include <QDialog>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "platform/ui/tests/recorder.h"

namespace plat::testing {
namespace {

TEST(MessageLayer, PostsFromWorkerThreadsArriveOnGuiThreadInOrder) {
  Recorder window;
  constexpr int kThreads = 4, kPerThread = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&window, t] {
      // wParam carries the post's place in its thread's sequence and lParam the thread, so the
      // receiver can check each thread's order by itself.
      for (int i = 0; i < kPerThread; ++i) EXPECT_TRUE(PostMessageW(&window, WM_APP + 3, i, t));
    });
  }
  // Joining without running events works because a post does not wait for its delivery; all 800
  // messages are then handled in the loop below.
  for (auto& worker : workers) worker.join();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.received.size() == kThreads * kPerThread; }));

  std::vector<WPARAM> next(kThreads, 0);
  for (const Received& r : window.received) {
    EXPECT_EQ(r.message, WM_APP + 3u);
    EXPECT_TRUE(r.onGuiThread);
    // Threads may interleave freely, but within one thread the numbers must rise by one from 0, so
    // a lost, doubled or swapped message fails here.
    EXPECT_EQ(r.wParam, next[static_cast<std::size_t>(r.lParam)]++);
  }
}

TEST(MessageLayer, PostKeepsOrderOnOwnThreadAndCarriesAnyId) {
  Recorder window;
  // The ids reach from the WM_USER range to the largest 32-bit value, so a layer that narrowed or
  // filtered ids would fail.
  const UINT ids[] = {0xFD99, WM_USER, 0xA402, 0xFFFFFFFFu};
  for (UINT id : ids) EXPECT_TRUE(PostMessageW(&window, id, 1, -1));
  EXPECT_TRUE(window.received.empty()) << "posting never delivers at once";
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.received.size() == std::size(ids); }));
  for (std::size_t i = 0; i < std::size(ids); ++i) {
    EXPECT_EQ(window.received[i].message, ids[i]);
    EXPECT_EQ(window.received[i].lParam, -1);
  }
}

TEST(MessageLayer, SendOnGuiThreadCallsHandlerDirectly) {
  Recorder window;
  EXPECT_EQ(SendMessageW(&window, WM_USER + 1, 40, 2), 42);
  ASSERT_EQ(window.received.size(), 1u);
  EXPECT_EQ(SendMessageW(nullptr, WM_USER, 1, 1), 0);
}

TEST(MessageLayer, SendFromWorkerWaitsForResultFromGuiThread) {
  Recorder window;
  auto answer = std::async(std::launch::async, [&window] { return SendMessageW(&window, WM_USER + 2, 20, 22); });
  // The worker's send completes only when this thread handles the message, so events must run
  // while it waits; calling get() straight away would block both threads.
  ASSERT_TRUE(ProcessEventsUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(answer.get(), 42);
  ASSERT_EQ(window.received.size(), 1u);
  EXPECT_TRUE(window.received[0].onGuiThread);
}

TEST(MessageLayer, UnhandledCommandsAndNotificationsGoUpToTheParent) {
  struct Case {
    UINT message;
    bool reachesParent;
  };
  const Case cases[] = {{WM_COMMAND, true}, {WM_NOTIFY, true}, {WM_USER + 9, false}, {WM_TIMER, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Recorder parent;
    // The plain widget between the two recorders has no handler, so a forwarded message must pass
    // through it to reach the parent.
    auto* plainChild = new QWidget(&parent);
    auto* deaf = new Recorder(plainChild, {WM_USER});  // handles WM_USER only
    const LRESULT result = SendMessageW(deaf, c.message, 5, 6);
    EXPECT_EQ(deaf->received.size(), 1u);
    EXPECT_EQ(parent.received.size(), c.reachesParent ? 1u : 0u);
    // With 5 and 6 as parameters the parent answers 11, and that answer must come back to the
    // sender through the child.
    EXPECT_EQ(result, c.reachesParent ? 11 : 0) << "unhandled messages answer 0";
  }
}

TEST(MessageLayer, HandledCommandStaysWithChildAndTopLevelWindowEndsTheRoad) {
  Recorder owner;
  auto* child = new Recorder(&owner, {WM_COMMAND});
  EXPECT_EQ(SendMessageW(child, WM_COMMAND, 1, 2), 3);
  EXPECT_TRUE(owner.received.empty());

  // The dialog has `owner` as its QObject parent but is a window itself, so the climb from the
  // control has to stop there, not at the end of the parent chain.
  auto* dialog = new QDialog(&owner);  // a window of its own, owned by `owner`
  auto* control = new QWidget(dialog);
  EXPECT_EQ(SendMessageW(control, WM_COMMAND, 1, 2), 0);
  EXPECT_TRUE(owner.received.empty()) << "commands are not forwarded past a window to its owner";
}

TEST(MessageLayer, WindowDestroyedWithQueuedMessagesDropsThem) {
  auto window = std::make_unique<Recorder>();
  int delivered = 0;
  window->onMessage = [&delivered](UINT, WPARAM) { ++delivered; };
  // After the reset this pointer serves only as an address to look up; it must never be
  // dereferenced.
  QWidget* const gone = window.get();
  ASSERT_TRUE(PostMessageW(gone, WM_USER, 0, 0));
  window.reset();
  // Running the queue after the window's end gives a leftover message its chance to arrive, so the
  // zero below means something.
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered, 0);
  EXPECT_FALSE(PostMessageW(gone, WM_USER, 0, 0)) << "a dead window takes no posts";
  EXPECT_FALSE(PostMessageW(nullptr, WM_USER, 0, 0));
}

TEST(MessageLayer, SenderWaitingOnDestroyedWindowGetsZero) {
  auto window = std::make_unique<Recorder>();
  QWidget* const target = window.get();
  // The promise tells that the worker is running, so the pause below is not spent on starting the
  // thread.
  std::promise<void> sending;
  auto answer = std::async(std::launch::async, [target, &sending] {
    sending.set_value();
    return SendMessageW(target, WM_USER, 1, 1);
  });
  sending.get_future().wait();
  // Most likely the call is queued by now; either way the window goes unprocessed.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // No events are processed here, so the window's destruction is what has to release the waiting
  // sender; otherwise get() would never return.
  window.reset();
  EXPECT_EQ(answer.get(), 0);
}

TEST(MessageLayer, PlainWidgetsTakeNoPosts) {
  QWidget plain;
  EXPECT_FALSE(PostMessageW(&plain, WM_USER, 0, 0));
  EXPECT_EQ(SendMessageW(&plain, WM_USER, 1, 1), 0);
}

// A message map given to a plain widget, as the pool's controls take over a
// dialog's tree: sent and posted messages reach it until it is removed.
TEST(MessageLayer, SubclassedPlainWidgetGetsSentAndPostedMessages) {
  struct Map final : MessageHandler {
    std::vector<UINT> got;
    bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
      got.push_back(message);
      // Twice wParam differs from the 0 of an unhandled message, so 21 giving 42 proves that the
      // map answered.
      result = static_cast<LRESULT>(wParam) * 2;
      return true;
    }
  } map;
  // The widget is declared after the map and so ends before it, leaving no attached map that is
  // already destroyed.
  auto plain = std::make_unique<QWidget>();
  EXPECT_FALSE(PostMessageW(plain.get(), WM_USER, 0, 0)) << "a plain widget takes no posts";

  SubclassWindow(plain.get(), &map);
  EXPECT_EQ(SendMessageW(plain.get(), WM_USER, 21, 0), 42);
  EXPECT_TRUE(PostMessageW(plain.get(), WM_USER + 1, 0, 0));
  ASSERT_TRUE(ProcessEventsUntil([&] { return map.got.size() == 2; }));
  EXPECT_EQ(map.got, (std::vector<UINT>{WM_USER, WM_USER + 1}));

  UnsubclassWindow(plain.get());
  EXPECT_EQ(SendMessageW(plain.get(), WM_USER, 21, 0), 0);
  EXPECT_FALSE(PostMessageW(plain.get(), WM_USER, 0, 0));
  // The map is attached once more so that the widget's destruction, not an explicit removal, has
  // to detach it.
  SubclassWindow(plain.get(), &map);
  QWidget* gone = plain.get();
  plain.reset();
  EXPECT_FALSE(PostMessageW(gone, WM_USER, 0, 0)) << "the widget's end removes its map";
  // Still the two messages from the first attachment: neither the send after the removal nor the
  // refused posts reached the map.
  EXPECT_EQ(map.got.size(), 2u);
}

}  // namespace
}  // namespace plat::testing
