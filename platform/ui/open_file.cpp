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

}  // namespace plat
