// The update check's pure parts: reading the feed's newest version and
// comparing it with the installed one.
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "UpdateVerdict.h"
#include "UpdateTimer.h"
#include "platform/ui/message.h"

namespace kestrunefrm {
namespace {

// The highest version must win by number: 1.10.2 beats 1.9.0, though as text "1.9.0" sorts higher.
// The enclosure with version 'bad' is passed over and does not spoil the rest of the feed.
TEST(UpdateCheck, FeedAgainstTheInstalledVersion) {
  const std::string feed =
      "<rss><channel>"
      "<item><enclosure url='https://x.example/a.tar.gz' version='1.9.0'/></item>"
      "<item><enclosure url='https://x.example/b.tar.gz' version='1.10.2'/></item>"
      "<item><enclosure url='https://x.example/c.tar.gz' version='bad'/></item>"
      "</channel></rss>";
  using quorzad::UpdateOutcome;
  struct Case {
    std::string xml;
    const char* installed;
    UpdateOutcome outcome;
    const char* newest;
  };
  const Case cases[] = {
      {feed, "1.9.9", UpdateOutcome::Newer, "1.10.2"},
      {feed, "1.10.2", UpdateOutcome::UpToDate, "1.10.2"},
      {feed, "1.10", UpdateOutcome::Newer, "1.10.2"},  // 1.10 is 1.10.0
      {feed, "2.0", UpdateOutcome::UpToDate, "1.10.2"},
      {feed, "unknown", UpdateOutcome::Failed, ""},
      {"<rss><channel/></rss>", "1.0", UpdateOutcome::Failed, ""},
      {"<rss><item>", "1.0", UpdateOutcome::Failed, ""},
      {"<rss><channel><item><enclosure url='relative.tar.gz' version='9.0'/></item></channel></rss>", "1.0",
       UpdateOutcome::Failed, ""},
  };
  for (const Case& c : cases) {
    // The "unknown" case expects an empty newest although the feed names 1.10.2, because JudgeFeed
    // stores that field only once both versions are readable.
    const quorzad::UpdateVerdict verdict = quorzad::JudgeFeed(c.xml, c.installed);
    EXPECT_EQ(verdict.newest, c.newest) << c.installed;
    EXPECT_EQ(verdict.outcome, c.outcome) << c.installed << " " << c.xml;
    EXPECT_EQ(verdict.error.empty(), c.outcome != UpdateOutcome::Failed);
  }
}

TEST(UpdateCheck, TheAutomaticCheckTellsOnlyOfANewerVersion) {
  using quorzad::UpdateOutcome;
  for (UpdateOutcome outcome : {UpdateOutcome::Newer, UpdateOutcome::UpToDate, UpdateOutcome::Failed}) {
    EXPECT_TRUE(quorzad::IsTold(outcome, 3));
    EXPECT_EQ(quorzad::IsTold(outcome, 2), outcome == UpdateOutcome::Newer);
  }
}

class TimerWindow final : public plat::MessageWindow<QWidget> {
public:
  // The timer's messages arrive through the window, so it hands WM_TIMER on and reports it as
  // handled only if OnTimer accepts the id.
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
    result = 0;
    return message == WM_TIMER && timer.OnTimer(this, wParam);
  }
  int checks = 0;
  CUpdateTimer timer{[this] { ++checks; }};
};

TEST(UpdateCheck, TheAutomaticCheckRunsOnceAfterFifteenSeconds) {
  TimerWindow window;
  window.timer.Start(&window);
  // The QTimer is found as a child of the window, which lets the test shorten it without access
  // through CUpdateTimer.
  const QList<QTimer*> timers = window.findChildren<QTimer*>();
  ASSERT_EQ(timers.size(), 1);
  EXPECT_EQ(timers[0]->interval(), 15000);
  EXPECT_TRUE(timers[0]->isActive());
  // An id that OnTimer does not accept must leave the message unhandled.
  EXPECT_FALSE(window.timer.OnTimer(&window, 101));
  // Changing the interval of an active QTimer restarts it, so the test need not wait out the 15
  // seconds.
  timers[0]->setInterval(0);  // due now
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.checks == 1; }));
  // A timer still repeating at interval 0 would fire again during these passes and raise the count
  // above 1.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(window.checks, 1);
  for (QTimer* timer : window.findChildren<QTimer*>()) EXPECT_FALSE(timer->isActive());
}

}  // namespace
}  // namespace kestrunefrm
