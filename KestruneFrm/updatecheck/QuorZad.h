#pragma once
// The update check library: asks the update feed whether a newer version
// exists, tells the user, and on the user's yes starts the update installer
// and closes the owner window. The check itself downloads and runs nothing.
#include "platform/export.h"
#include "platform/ui/handles.h"

extern "C" {
// 2: only a newer version is told (the automatic check); 3: every outcome is
// told, newer, up to date or failed (the user's check).
QUOR_EXPORT void QuorZad_SetUIPreference(int preference);
// Starts the check; the answer comes later, on the owner's thread.
QUOR_EXPORT void QuorZad_Check(HWND owner, const char16_t* feedAddress, const char16_t* productName,
                               const char16_t* version);
}
