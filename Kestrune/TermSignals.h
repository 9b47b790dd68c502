#pragma once
// SIGTERM and SIGINT (a logout, `kill`, Ctrl+C) become WM_CLOSE to the frame
// window, so the program closes as if the user had closed it and the options
// are saved. The handlers only write the signal number to a pipe; the main
// thread reads it and posts the message.
#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

#include "platform/ui/handles.h"

namespace kestrune {

class TermSignalRelay final : public QObject {
public:
  // `window` answers the frame window, null while there is none; a signal
  // that arrives then ends the process the default way (nothing to save yet).
  explicit TermSignalRelay(std::function<HWND()> window);
  // Puts the default actions back.
  ~TermSignalRelay() override;

private:
  void OnSignal();

  std::function<HWND()> m_window;
  std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace kestrune
