#include <gtest/gtest.h>

#include <vector>

#include "platform/diag.h"
#include "platform/ui/beep.h"
#include "platform/ui/sound.h"

namespace {

TEST(MessageBeep, GoesToTheInstalledHook) {
  std::vector<UINT> beeps;
  const plat::BeepHook previous = plat::SetBeepHook([&](UINT type) { beeps.push_back(type); });
  MessageBeep(MB_ICONWARNING);
  MessageBeep(MB_OK);
  plat::SetBeepHook(previous);
  EXPECT_EQ(beeps, (std::vector<UINT>{MB_ICONWARNING, MB_OK}));
}

// Only resource sounds are played; the hook hears them in place of the
// speaker, and a sound the module lacks fails.
TEST(PlaySound, ResourceSoundsGoToTheInstalledHook) {
  std::vector<std::u16string> sounds;
  plat::SetSoundHook([&](const char16_t* sound, DWORD flags) {
    EXPECT_EQ(flags, SND_RESOURCE | SND_ASYNC);
    sounds.emplace_back(sound);
  });
  EXPECT_EQ(PlaySoundW(u"BEEP.WAV", nullptr, SND_RESOURCE | SND_ASYNC), TRUE);
  EXPECT_EQ(PlaySoundW(u"/tmp/beep.wav", nullptr, SND_ASYNC), FALSE);
  EXPECT_EQ(PlaySoundW(nullptr, nullptr, SND_RESOURCE), FALSE);
  plat::SetSoundHook({});
  EXPECT_EQ(sounds, std::vector<std::u16string>{u"BEEP.WAV"});
  EXPECT_EQ(PlaySoundW(u"BEEP.WAV", nullptr, SND_RESOURCE | SND_ASYNC), FALSE) << "no such resource";
}

}  // namespace
