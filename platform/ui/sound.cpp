#include "platform/ui/sound.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSoundEffect>
#include <QTemporaryFile>

#include <map>
#include <string>
#include <utility>

#include "platform/resource.h"

namespace plat {
namespace {
SoundHook g_hook;

// One effect per sound, made on first use: the wave data goes to a temp
// file that lives as long as the effect, which lives with the application.
QSoundEffect* EffectFor(HMODULE module, const char16_t* sound) {
  static std::map<std::pair<HMODULE, std::u16string>, QPointer<QSoundEffect>> effects;
  QPointer<QSoundEffect>& effect = effects[{module, sound}];
  if (effect) return effect;
  HRSRC resource = FindResourceW(module, sound, u"WAVE");
  const void* data = resource ? LockResource(LoadResource(module, resource)) : nullptr;
  if (!data || !qApp) return nullptr;
  effect = new QSoundEffect(qApp);
  auto* file = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/kestrune-XXXXXX.wav"), effect);
  if (!file->open() ||
      file->write(static_cast<const char*>(data), SizeofResource(module, resource)) != SizeofResource(module, resource)) {
    delete effect;
    return nullptr;
  }
  file->close();
  effect->setSource(QUrl::fromLocalFile(file->fileName()));
  return effect;
}
}  // namespace

SoundHook SetSoundHook(SoundHook hook) { return std::exchange(g_hook, std::move(hook)); }
}  // namespace plat

BOOL PlaySoundW(const char16_t* sound, HMODULE module, DWORD flags) {
  if (!sound || (flags & SND_RESOURCE) != SND_RESOURCE) return FALSE;
  if (plat::g_hook) {
    plat::g_hook(sound, flags);
    return TRUE;
  }
  QSoundEffect* effect = plat::EffectFor(module, sound);
  if (!effect) return FALSE;
  effect->play();
  return TRUE;
}
