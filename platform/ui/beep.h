#pragma once
// MessageBeep: a short sound through Qt, or, while a hook is installed, a
// call of the hook (tests count the beeps and their kinds).
#include <functional>

#include "platform/hresult.h"

BOOL MessageBeep(UINT type);

namespace plat {
using BeepHook = std::function<void(UINT type)>;
// Installs the hook (an empty one restores the sound); answers the previous one.
BeepHook SetBeepHook(BeepHook hook);
}  // namespace plat
