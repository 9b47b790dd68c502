#pragma once
// PlaySound for the resource module's wave sounds, through Qt Multimedia's
// sound effects. Without an audio device nothing is heard and nothing fails.
// While a hook is installed the hook is called instead (tests count sounds).
#include <functional>

#include "platform/hresult.h"
#include "platform/module.h"

constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_RESOURCE = 0x00040004;

// Plays the "WAVE" resource `sound` of `module` (SND_RESOURCE) and returns at
// once: every sound plays asynchronously. FALSE for any other kind of sound
// or a missing resource. GUI thread only.
BOOL PlaySoundW(const char16_t* sound, HMODULE module, DWORD flags);

namespace plat {
using SoundHook = std::function<void(const char16_t* sound, DWORD flags)>;
// Installs the hook (an empty one restores the sound); answers the previous one.
SoundHook SetSoundHook(SoundHook hook);
}  // namespace plat
