// The message loop's filters and idle handlers, inside a running loop.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "MessageLoop.h"
#include "platform/ui/message.h"

namespace kestrune {
namespace {

// Records the keys it is offered; takes the one it is told to.
struct KeyFilter final : CMessageFilter {
  // Qt's key codes are not 0, so with the default the filter records keys but takes none.
  explicit KeyFilter(std::vector<QString>& seen, QString name, int takes = 0)
      : seen(seen), name(std::move(name)), takes(takes) {}
  bool PreTranslateMessage(QObject*, QEvent* event) override {
    // A key click also sends a release; leaving it out gives one entry for each click.
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    seen.push_back(name + ":" + QKeySequence(key).toString());
    return key == takes;
  }
  std::vector<QString>& seen;
  QString name;
  int takes;
};

// Counts its calls, so a test can take the difference over a span to see whether idle time was
// given in it.
struct CountingIdle final : CIdleHandler {
  bool OnIdle() override {
    ++calls;
    return false;
  }
  int calls = 0;
};

// Keeps the keys that were really delivered, to set against those the filters were offered.
class KeyWidget final : public QWidget {
public:
  std::vector<int> keys;

protected:
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// Runs `body` inside the loop, which then ends with `code`.
int RunWith(CMessageLoop& loop, std::function<void()> body, int code = 0) {
  // A zero timer fires only once events are being processed, so `body` runs inside Run(). The quit
  // is posted after it returns, which lets a body that opens a nested loop finish that loop first.
  QTimer::singleShot(0, [body, code] {
    body();
    PostQuitMessage(code);
  });
  return loop.Run();
}

TEST(MessageLoopTest, FiltersAreOfferedLastAddedFirstAndATakenEventIsNotDelivered) {
  std::vector<QString> seen;
  KeyFilter first(seen, "first");
  KeyFilter second(seen, "second", Qt::Key_F5);
  KeyWidget widget;
  widget.show();
  CMessageLoop loop;
  loop.AddMessageFilter(&first);
  loop.AddMessageFilter(&second);
  EXPECT_EQ(RunWith(loop, [&] {
              QTest::keyClick(&widget, Qt::Key_F5);
              QTest::keyClick(&widget, Qt::Key_A);
            }, 5),
            5);
  // F5 goes to `second`, which takes it, so neither `first` nor the widget sees it. A is declined
  // by `second`, then by `first`, and reaches the widget.
  EXPECT_EQ(seen, (std::vector<QString>{"second:F5", "second:A", "first:A"}));
  EXPECT_EQ(widget.keys, std::vector<int>{Qt::Key_A});

  seen.clear();
  loop.RemoveMessageFilter(&second);
  RunWith(loop, [&] { QTest::keyClick(&widget, Qt::Key_F5); });
  // Without `second` nobody takes F5, so it now gets as far as `first`.
  EXPECT_EQ(seen, std::vector<QString>{"first:F5"});
}

TEST(MessageLoopTest, NestedLoopsKeepTheirEventsAndIdleTimeToThemselves) {
  std::vector<QString> seen;
  KeyFilter filter(seen, "filter", Qt::Key_F5);
  CountingIdle idle;
  KeyWidget widget;
  widget.show();
  CMessageLoop loop;
  loop.AddMessageFilter(&filter);
  loop.AddIdleHandler(&idle);
  // Stays -1 if the inner timer never fires, so the final check for 0 cannot pass by accident.
  int idleInNested = -1;
  RunWith(loop, [&] {
    QEventLoop nested;
    // Queued before exec() but fired by the nested loop, so the click below happens while that
    // loop is the innermost one.
    QTimer::singleShot(0, &nested, [&] {
      const int before = idle.calls;
      QTest::keyClick(&widget, Qt::Key_F5);  // a modal dialog's loop: not offered
      // The 20 ms leave the nested loop without work; a call of the idle handler in that time
      // would show as a difference above 0.
      QTimer::singleShot(20, &nested, [&, before] {
        idleInNested = idle.calls - before;
        nested.quit();
      });
    });
    nested.exec();
  });
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(widget.keys, std::vector<int>{Qt::Key_F5});
  EXPECT_EQ(idleInNested, 0);
}

TEST(MessageLoopTest, IdleHandlersRunWhenTheLoopRunsOutOfWork) {
  CountingIdle first;
  CountingIdle second;
  CMessageLoop loop;
  loop.AddIdleHandler(&first);
  loop.AddIdleHandler(&second);
  bool idledBeforeQuit = false;
  // RunWith would quit right after its body, before the loop had run out of work. Here the outer
  // timer only starts an inner one, and the 10 ms between them are the idle time under test.
  QTimer::singleShot(0, [&] {
    // Quit only after the loop has been idle once.
    QTimer::singleShot(10, [&] {
      // Equal counts show that both handlers had their turn, not just the first.
      idledBeforeQuit = first.calls > 0 && second.calls == first.calls;
      PostQuitMessage(0);
    });
  });
  EXPECT_EQ(loop.Run(), 0);
  EXPECT_TRUE(idledBeforeQuit);
}

TEST(MessageLoopTest, AQuitPostedBeforeTheLoopRunsEndsItAtOnce) {
  CMessageLoop loop;
  // No loop is running yet, so the code 3 has to be kept until Run() picks it up.
  PostQuitMessage(3);
  EXPECT_EQ(loop.Run(), 3);
}

}  // namespace
}  // namespace kestrune
