/*
 * Carries SIGTERM and SIGINT from the handler through a pipe to a notifier in the event loop,
 * where window calls are allowed. The pipe ends are globals because a handler gets no object, so
 * two relays cannot work side by side. The handlers go in last, once the pipe and the notifier
 * exist.
 */
#include "TermSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/diag.h"
#include "platform/ui/message.h"

namespace kestrune {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
int pipeEnds[2] = {-1, -1};

void OnTermSignal(int signal) {
  // The interrupted code may be about to read errno, which write can change.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &number, 1);
  errno = saved;
}

void SetAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

TermSignalRelay::TermSignalRelay(std::function<HWND()> window) : m_window(std::move(window)) {
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    plat::DebugPrint(u"TermSignalRelay: no pipe (error %d); SIGTERM and SIGINT keep their default action", errno);
    return;
  }
  m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, &TermSignalRelay::OnSignal);
  for (int signal : kSignals) SetAction(signal, OnTermSignal);
}

TermSignalRelay::~TermSignalRelay() {
  // The handlers go first, so none can write to a pipe end that is already closed.
  for (int signal : kSignals) SetAction(signal, SIG_DFL);
  m_notifier.reset();
  for (int& end : pipeEnds) {
    if (end >= 0) close(end);
    end = -1;
  }
}

void TermSignalRelay::OnSignal() {
  unsigned char number = 0;
  // The pipe does not block, so the loop ends once it is empty.
  while (read(pipeEnds[0], &number, 1) == 1) {
    if (HWND window = m_window()) {
      PostMessageW(window, WM_CLOSE, 0, 0);
      continue;
    }
    // With the default action back, raise ends the process by the signal itself.
    SetAction(number, SIG_DFL);
    raise(number);
  }
}

}  // namespace kestrune
