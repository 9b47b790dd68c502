#pragma once
// The user guide's window: the program folder's HTML guide in a viewer of its
// own, as the platform's help viewer shows a help file, so the guide opens
// whether or not the desktop has a web browser.
#include <QString>

namespace kestrunefrm {

// Shows the local HTML file at `path` in the help window, made on first use
// and brought to the front after; links to other places go to the desktop.
// Answers false, showing nothing, when the file cannot be read.
bool ShowHelpWindow(const QString& path);

}  // namespace kestrunefrm
