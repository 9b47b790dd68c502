#pragma once
// The two hooks a window may add to the program's message loop: a filter
// that sees events before they are delivered, and an idle handler called
// when the loop runs out of events.
class QEvent;
class QObject;

// Offered events from the last added filter to the first; the first that
// answers true takes the event, which is then not delivered.
class CMessageFilter {
public:
  virtual bool PreTranslateMessage(QObject* target, QEvent* event) = 0;

protected:
  ~CMessageFilter() = default;
};

// Called once each time the loop runs out of events after real work.
class CIdleHandler {
public:
  virtual bool OnIdle() = 0;

protected:
  ~CIdleHandler() = default;
};
