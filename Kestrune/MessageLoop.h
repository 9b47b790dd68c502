#pragma once
// The program's one message loop over QApplication::exec. Message filters see
// the events of the main loop as one application event filter, the last added
// first; idle handlers run when the loop is about to wait for new events.
// Published as "CMessageLoop".
#include <QObject>

#include <vector>

#include "platform/ui/loop_hooks.h"

namespace kestrune {

class CMessageLoop final : public QObject {
public:
  CMessageLoop();
  ~CMessageLoop() override;

  void AddMessageFilter(CMessageFilter* filter);
  void RemoveMessageFilter(CMessageFilter* filter);
  void AddIdleHandler(CIdleHandler* handler);
  void RemoveIdleHandler(CIdleHandler* handler);

  // Runs the loop until the quit message; answers its exit code.
  int Run();

protected:
  bool eventFilter(QObject* target, QEvent* event) override;

private:
  bool IsOffered(QObject* target, const QEvent* event) const;
  void OnAboutToBlock();

  std::vector<CMessageFilter*> m_filters;
  std::vector<CIdleHandler*> m_idleHandlers;
  int m_runLevel = 0;   // the event-loop level of Run's loop; 0 while it does not run
  bool m_idleDue = true;
};

}  // namespace kestrune
