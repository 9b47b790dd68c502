#pragma once
// The program: single instance and hand-off, the platform start, the frame
// and the message loop; and its crash-report mode.
#include <string>

#include "platform/diag.h"

namespace kestrune {

// Exit codes besides the frame's own quit code.
constexpr int kExitFrameFailed = 1;  // no frame component, or its Initialize or Create failed
constexpr int kExitNoRuntimeFolder = 2;  // no private folder for the lock and the sockets

struct HostSettings {
  // The support mailbox offered in the crash box; empty: no crash mail.
  std::u16string crashMailAddress;
  // Message boxes; null: Qt message boxes.
  QuorMessageBoxHook messageBox = nullptr;
  void* messageBoxContext = nullptr;
};

// The program's entry point, from main().
int KestruneMain(int argc, char** argv, const HostSettings& settings);

// Everything after the platform start: the second instance hands its command
// line to the first and ends; the first runs the frame. Answers the exit code.
int RunHost(const std::u16string& commandLine, int showCommand);

}  // namespace kestrune
