#pragma once
// Opens a local file named by stored data (a linked file, a picture path) with
// the desktop's handler. Stored paths come from every user of a shared
// library, so only an existing folder (opened in the file manager) or an
// existing regular file without any execute bit that is not a program by its
// type (a launcher, an executable or library, a shell script, a Java archive,
// a Windows program) is handed over; anything else is refused and the caller
// tells the user why.
#include <QString>

class QUrl;

namespace plat {

enum class OpenFileResult { Opened, Missing, Refused };

OpenFileResult OpenLocalFile(const QString& path);

// Opens a web or mail address named by outside data (a theme package, a
// setting) with the desktop's handler: only http, https and mailto
// addresses are handed over. Answers whether it was.
bool OpenWebAddress(const QUrl& address);

}  // namespace plat
