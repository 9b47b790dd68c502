#include "WebEngineSetup.h"

#include <QtGlobal>

#include <unistd.h>

namespace kestrune {

QByteArray WebEngineFlags(const QByteArray& userFlags, bool sandboxed) {
  // The views show plain documents: Chromium composites them in software, so
  // no GPU thread or GL driver is started for them. The pages always render in
  // renderer processes of their own: the engine's single-process mode is a
  // debugging aid that breaks a second profile (print preview) and popups.
  QByteArray flags = "--disable-gpu";
  // The zygotes the renderers are forked from exist for the sandbox. Without
  // it the engine starts each renderer directly, when a page needs one,
  // instead of holding the program's start until two zygote processes have
  // loaded the engine.
  if (!sandboxed) flags += " --no-zygote";
  const QByteArray user = userFlags.trimmed();
  if (!user.isEmpty()) flags += ' ' + user;
  return flags;
}

void ConfigureWebEngine() {
  // The web engine refuses to start its sandbox as root; its views show only
  // the program's own pages, so as root it runs without one (and so without
  // zygotes).
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  const bool sandboxed = !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", WebEngineFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), sandboxed));
  // The views' own scene graph draws in software too, and the X11 platform
  // gets no GL: nothing else in the program draws with GL, and the shared
  // context the web engine makes at start would load the GL driver (under
  // Xvfb Mesa with its JIT compiler, some 50 MiB resident) for nothing. The
  // web engine still gets its context object, only an invalid one, which it
  // takes as "no GL". A choice already in the environment stands.
  if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
}

}  // namespace kestrune
