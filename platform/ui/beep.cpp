/*
 * Sounds the application beep or calls an installed hook, which a mutex guards.
 */
#include "platform/ui/beep.h"

#include <QApplication>

#include <mutex>

namespace plat {
namespace {
std::mutex g_lock;
BeepHook g_hook;
}  // namespace

BeepHook SetBeepHook(BeepHook hook) {
  std::lock_guard lock(g_lock);
  std::swap(g_hook, hook);
  return hook;
}
}  // namespace plat

BOOL MessageBeep(UINT type) {
  plat::BeepHook hook;
  {
    std::lock_guard lock(plat::g_lock);
    hook = plat::g_hook;
  }
  // Called outside the lock, so a hook may itself call SetBeepHook without deadlock.
  if (hook) hook(type);
  else QApplication::beep();
  return TRUE;
}
