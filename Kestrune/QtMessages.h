#pragma once
// Qt's own messages (warnings of its modules, the web engine's start-up
// report) go to the debugger output like the program's traces, so the
// terminal stays quiet unless the debug switch is on. What a user must know
// the program shows in its windows.
namespace kestrune {

// Installs the message handler; call before the application object is made.
void RouteQtMessagesToDebugOutput();

}  // namespace kestrune
