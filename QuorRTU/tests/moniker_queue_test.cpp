// Whole notification sequences of the download queue against a local server.
#include <QFile>

#include "moniker_queue_fixture.h"

namespace moniker_test {
namespace {

using namespace std::chrono_literals;
using Framing = HttpAnswer::Framing;

TEST_F(MonikerQueueTest, TwoTasksWithAndWithoutLength) {
  m_server.Answer("/a", Ok("hello"));
  m_server.Answer("/b", Ok("world!", Framing::Close));
  QFile earlier(m_dir.filePath("a.txt"));
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write("an earlier, longer file") > 0);
  earlier.close();
  AddTask(Url("/a"), Target("a.txt"), u"First");
  AddTask(Url("/b"), Target("b.txt"));
  int bindingSeen = 0;
  m_recorder.onNotification = [&](const Notification&) { Queue().IsBinding(&bindingSeen); };

  Queue().Start();
  ASSERT_TRUE(m_recorder.WaitFor(MONIKERMAN_ALLDONE));

  EXPECT_EQ(m_recorder.Notifications(),
            Concat({Downloaded(Url("/a"), 5, true, 0), Downloaded(Url("/b"), 6, false, 100), {AllDone()}}));
  EXPECT_EQ(Contents("a.txt"), "hello");
  EXPECT_EQ(Contents("b.txt"), "world!");
  EXPECT_EQ(Files(), QStringList({"a.txt", "b.txt"}));

  const auto& records = m_recorder.Records();
  ASSERT_EQ(records.size(), 14u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const bool first = i < 7;
    EXPECT_EQ(records[i].totalWeight, 200);
    EXPECT_EQ(records[i].taskWeight, 100);
    EXPECT_EQ(records[i].taskIndex, first ? 0 : 1);
    EXPECT_EQ(std::u16string(records[i].overallText),
              first ? u"Overall progress (Task 1 of 2)." : u"Overall progress (Task 2 of 2).");
    EXPECT_EQ(std::u16string(records[i].taskTitle), first ? u"First" : u"");
    const std::u16string speed = records[i].speedText;
    EXPECT_TRUE(speed.empty() || speed.ends_with(u" KB/s"));
  }
  EXPECT_EQ(bindingSeen, 0) << "idle once everything is done";
  int binding = 1;
  EXPECT_EQ(Queue().IsBinding(&binding), S_OK);
  EXPECT_EQ(binding, 0);
}

TEST_F(MonikerQueueTest, RequestsLookLikeABrowsersInTheUsersLanguage) {
  m_server.Answer("/a", Ok("hello"));
  AddTask(Url("/a"), Target("a.txt"));
  Queue().Start();
  ASSERT_TRUE(m_recorder.WaitFor(MONIKERMAN_ALLDONE));

  ASSERT_EQ(m_server.Requests().size(), 1);
  const QByteArray request = m_server.Requests().front().toLower();
  EXPECT_TRUE(request.startsWith("get /a http/1.1")) << request.constData();
  EXPECT_TRUE(request.contains("\r\nuser-agent: mozilla/5.0 ")) << request.constData();
  EXPECT_TRUE(request.contains("\r\naccept-language: en-us,en;q=0.9")) << request.constData();
}

TEST_F(MonikerQueueTest, RedirectIsFollowed) {
  m_server.Answer("/old", Status("302 Found", "Location: /new\r\n"));
  m_server.Answer("/new", Ok("moved"));
  AddTask(Url("/old"), Target("a.txt"));

  Queue().Start();
  ASSERT_TRUE(m_recorder.WaitFor(MONIKERMAN_ALLDONE));

  const std::u16string target = Url("/new");
  EXPECT_EQ(m_recorder.Notifications(),
            Concat({{Progress(0, 0, u"Connecting to: 127.0.0.1"), Progress(0, 0, u"Sending information to server ..."),
                     Progress(0, 0, u"Redirecting to: " + target)},
                    Downloaded(target, 5, true, 0),
                    {AllDone()}}));
  EXPECT_EQ(Contents("a.txt"), "moved");
}

TEST_F(MonikerQueueTest, FailedTasksLeaveNoFileAndTheQueueGoesOn) {
  m_server.Answer("/gone", Status("404 Not Found", {}, "not here"));
  m_server.Answer("/a", Ok("hello"));
  QFile stale(m_dir.filePath("gone.txt"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly) && stale.write("stale result") > 0);
  stale.close();
  AddTask(u"not a web address", Target("bad.txt"));
  AddTask(Url("/gone"), Target("gone.txt"));
  AddTask(Url("/a"), Target("missing-folder/a.txt"));
  AddTask(Url("/a"), Target("a.txt"));

  Queue().Start();
  ASSERT_TRUE(m_recorder.WaitFor(MONIKERMAN_ALLDONE));

  const std::u16string sending = u"Sending information to server ...";
  EXPECT_EQ(m_recorder.Notifications(),
            Concat({{TaskDone(0, 0, u"", true)},
                    {Progress(0, 100, u"Connecting to: 127.0.0.1"), Progress(0, 100, sending),
                     TaskDone(0, 100, sending, true)},
                    {Progress(0, 200, u"Connecting to: 127.0.0.1"), Progress(0, 200, sending),
                     Progress(0, 200, u"Downloading ..."), TaskDone(0, 200, u"Downloading ...", true)},
                    Downloaded(Url("/a"), 5, true, 300),
                    {AllDone()}}));
  EXPECT_EQ(Files(), QStringList({"a.txt"}));
}

TEST_F(MonikerQueueTest, AddressesThatAreNotWebAddressesFail) {
  const std::u16string tooLong = Url("/") + std::u16string(1100, u'x');
  const std::u16string addresses[] = {u"no address", u"file:///etc/hostname", u"ftp://127.0.0.1/x", u"http://",
                                      u"http://[::1/", tooLong};
  for (const auto& address : addresses) AddTask(address, Target("x.txt"));

  Queue().Start();
  ASSERT_TRUE(m_recorder.WaitFor(MONIKERMAN_ALLDONE));

  std::vector<Notification> expected;
  for (int i = 0; i < 6; ++i) expected.push_back(TaskDone(0, 100 * i, u"", true));
  expected.push_back(AllDone());
  EXPECT_EQ(m_recorder.Notifications(), expected);
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_TRUE(m_server.Requests().isEmpty());
}

// A task that stalls after two bytes of its body, then one that completes.
class MonikerStallTest : public MonikerQueueTest {
protected:
  void SetUp() override {
    UseStallTimeout(500ms);
    m_server.Answer("/stall", Ok("he", Framing::StallAfterHeaders));
    m_server.Answer("/a", Ok("hello"));
    AddTask(Url("/stall"), Target("stall.txt"));
    AddTask(Url("/a"), Target("a.txt"));
  }
  std::u16string PartialStatus() const { return u"Downloading " + Url("/stall") + u" (2 bytes / 102 bytes)"; }
  // The reports of one try of the stalled task, up to its stall.
  std::vector<Notification> StalledTry(const std::u16string& retry = u"") const {
    return {Progress(0, 0, u"Connecting to: 127.0.0.1" + retry),
            Progress(0, 0, u"Sending information to server ..." + retry), Progress(0, 0, u"Downloading ..." + retry),
            Progress(1, 1, PartialStatus() + retry)};
  }
  static Notification TimedOut() { return Progress(1, 1, u"Task timed out, restarting ..."); }
};

// Three tries of the stalled task, then the next one; the partial file goes.
TEST_F(MonikerStallTest, StalledTaskIsTriedThreeTimesThenGivenUp) {
  Queue().Start();
  ASSERT_TRUE(m_recorder.WaitFor(MONIKERMAN_ALLDONE));

  EXPECT_EQ(m_recorder.Notifications(),
            Concat({StalledTry(), {Stopped(), TimedOut()}, StalledTry(u" (retry 1)"), {Stopped(), TimedOut()},
                    StalledTry(u" (retry 2)"), {Stopped(), TimedOut()}, Downloaded(Url("/a"), 5, true, 100),
                    {AllDone()}}));
  EXPECT_EQ(Files(), QStringList({"a.txt"}));
  EXPECT_EQ(m_server.Requests().size(), 4);
}

TEST_F(MonikerQueueTest, StopWhileIdleSendsStopped) {
  EXPECT_EQ(Queue().Stop(), S_OK);
  EXPECT_EQ(m_recorder.Notifications(), std::vector<Notification>{Stopped()});
  int binding = 1;
  Queue().IsBinding(&binding);
  EXPECT_EQ(binding, 0);
}

TEST_F(MonikerStallTest, StopWhileRunningAbortsWithoutAnEnd) {
  m_recorder.onNotification = [&](const Notification& n) {
    if (n.status == PartialStatus()) Queue().Stop();
  };

  Queue().Start();
  ASSERT_TRUE(m_recorder.WaitFor(MONIKERMAN_STOPPED, 2));
  NotificationRecorder::Settle(1200ms);

  EXPECT_EQ(m_recorder.Notifications(), Concat({StalledTry(), {Stopped(), Stopped()}}));
  EXPECT_TRUE(Files().isEmpty());
  int binding = 1;
  Queue().IsBinding(&binding);
  EXPECT_EQ(binding, 0);
}

// A Stop from the time-out report keeps the stalled task from being tried again.
TEST_F(MonikerStallTest, StopFromTheTimeOutReportEndsTheList) {
  m_recorder.onNotification = [&](const Notification& n) {
    if (n == TimedOut()) Queue().Stop();
  };

  Queue().Start();
  ASSERT_TRUE(m_recorder.WaitFor(MONIKERMAN_STOPPED, 2));
  NotificationRecorder::Settle(1200ms);

  EXPECT_EQ(m_recorder.Notifications(), Concat({StalledTry(), {Stopped(), TimedOut(), Stopped()}}));
  EXPECT_EQ(m_server.Requests().size(), 1);
}

// The import engine's way: on ALLDONE it stops the queue, replaces its tasks and starts again.
TEST_F(MonikerQueueTest, AllDoneHandlerRestartsTheQueue) {
  m_server.Answer("/a", Ok("hello"));
  m_server.Answer("/b", Ok("second"));
  AddTask(Url("/a"), Target("a.txt"));
  bool restarted = false;
  m_recorder.onNotification = [&](const Notification& n) {
    if (n.id != MONIKERMAN_ALLDONE || std::exchange(restarted, true)) return;
    Queue().Stop();
    Queue().RemoveTask(-1);
    AddTask(Url("/b"), Target("b.txt"));
    Queue().Start();
  };

  Queue().Start();
  ASSERT_TRUE(m_recorder.WaitFor(MONIKERMAN_ALLDONE, 2));
  NotificationRecorder::Settle(100ms);

  EXPECT_EQ(m_recorder.Notifications(), Concat({Downloaded(Url("/a"), 5, true, 0), {AllDone(), Stopped()},
                                                Downloaded(Url("/b"), 6, true, 0), {AllDone()}}));
  EXPECT_EQ(Contents("b.txt"), "second");
}

// A restart from TASKDONE must not be followed by the ended transfer's next task.
TEST_F(MonikerQueueTest, TaskDoneHandlerRestartsTheList) {
  m_server.Answer("/a", Ok("hello"));
  m_server.Answer("/b", Ok("second"));
  AddTask(Url("/a"), Target("a.txt"));
  AddTask(Url("/b"), Target("b.txt"));
  bool restarted = false;
  m_recorder.onNotification = [&](const Notification& n) {
    if (n.id == MONIKERMAN_TASKDONE && !std::exchange(restarted, true)) Queue().Start();
  };

  Queue().Start();
  ASSERT_TRUE(m_recorder.WaitFor(MONIKERMAN_ALLDONE));
  NotificationRecorder::Settle(100ms);

  EXPECT_EQ(m_recorder.Notifications(), Concat({Downloaded(Url("/a"), 5, true, 0), Downloaded(Url("/a"), 5, true, 0),
                                                Downloaded(Url("/b"), 6, true, 100), {AllDone()}}));
}

TEST_F(MonikerStallTest, ReleasingTheQueueEndsItsTransfer) {
  m_recorder.onNotification = [&](const Notification& n) {
    if (n.taskProgress > 0) ReleaseQueue();
  };

  Queue().Start();
  NotificationRecorder::Settle(1200ms);

  EXPECT_EQ(m_recorder.Notifications(), StalledTry());
  EXPECT_TRUE(Files().isEmpty());
  for (std::int32_t id : {MONIKERMAN_NEXTTASK, MONIKERMAN_TIMEOUT}) {
    EXPECT_EQ(QuorCallCallback(m_recorder.Name().c_str(), id, 0, 0), E_FAIL) << id;
  }
}

}  // namespace
}  // namespace moniker_test
