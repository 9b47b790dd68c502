#pragma once
// How the web engine runs, set before the application object is made: its
// views draw in software, and as root it runs without its sandbox and the
// zygote processes that serve it.
#include <QByteArray>

namespace kestrune {

// The Chromium flags the program runs the web engine with: its own (as it
// runs with its sandbox or without), then `userFlags` (what
// QTWEBENGINE_CHROMIUM_FLAGS held), which come later and so win where the two
// disagree.
QByteArray WebEngineFlags(const QByteArray& userFlags, bool sandboxed);

// Sets the environment the web engine reads when it starts. Call before the
// application object is made.
void ConfigureWebEngine();

}  // namespace kestrune
