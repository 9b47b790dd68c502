#include "platform/ui/open_file.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace plat {
namespace {

// Types a desktop handler may run rather than show: launchers, programs and
// libraries of every kind, shell scripts, Java archives, Windows programs.
constexpr const char* kProgramTypes[] = {
    "application/x-desktop",          "application/x-executable",   "application/x-pie-executable",
    "application/x-sharedlib",        "application/x-object",       "application/x-shellscript",
    "application/x-java-archive",     "application/x-java-jnlp-file", "application/x-ms-dos-executable",
    "application/x-msdownload",       "application/x-ms-ne-executable", "application/x-msi",
    "application/x-ms-shortcut",      "application/vnd.appimage",
    "application/x-iso9660-appimage",
};

// Windows programs and scripts the type database may not know by name; a
// desktop with Wine runs them.
constexpr const char* kWindowsProgramSuffixes[] = {"exe", "com", "bat", "cmd", "scr", "pif", "msi", "lnk"};

bool HasWindowsProgramSuffix(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  for (const char* known : kWindowsProgramSuffixes)
    if (suffix.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool IsProgramType(const QMimeType& type) {
  for (const char* name : kProgramTypes)
    if (type.inherits(QLatin1String(name))) return true;
  return false;
}

// The type is judged by the name (the link's and, for a symbolic link, its
// target's) and by the contents apart, since a handler may go by either: a
// launcher named "notes.txt" is refused as well.
bool IsProgram(const QFileInfo& info) {
  static const QMimeDatabase types;
  for (const QString& name : {info.absoluteFilePath(), info.canonicalFilePath()}) {
    if (HasWindowsProgramSuffix(name) || IsProgramType(types.mimeTypeForFile(name, QMimeDatabase::MatchExtension)))
      return true;
  }
  return IsProgramType(types.mimeTypeForFile(info.absoluteFilePath(), QMimeDatabase::MatchContent));
}

}  // namespace

OpenFileResult OpenLocalFile(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return OpenFileResult::Missing;
  constexpr QFile::Permissions kAnyExecute =
      QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
  if (!info.isDir() && (!info.isFile() || (info.permissions() & kAnyExecute) || IsProgram(info)))
    return OpenFileResult::Refused;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? OpenFileResult::Opened
                                                                                 : OpenFileResult::Refused;
}

bool OpenWebAddress(const QUrl& address) {
  const QString scheme = address.scheme();
  const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
  if (!address.isValid() || !(web || scheme == QLatin1String("mailto")) || (web && address.host().isEmpty()))
    return false;
  return QDesktopServices::openUrl(address);
}

}  // namespace plat
