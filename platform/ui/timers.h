#pragma once
// Window timers: each (window, id) pair is one QTimer owned by the window, so
// the timer dies with it. On expiry the window's handler gets WM_TIMER with
// the id in wParam. Called on the GUI thread.
#include "platform/ui/messages.h"

// Starts or restarts the window's timer `id` with a period in milliseconds.
// Answers the id, or 0 for a null window, id 0 or a call off the GUI thread.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs);
// Stops and removes the timer; FALSE when the window has no timer of that id.
BOOL KillTimer(HWND window, UINT_PTR id);
