#include "platform/ui/open_file.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace plat {

OpenFileResult OpenLocalFile(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return OpenFileResult::Missing;
  constexpr QFile::Permissions kAnyExecute =
      QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
  if (!info.isFile() || (info.permissions() & kAnyExecute)) return OpenFileResult::Refused;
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
