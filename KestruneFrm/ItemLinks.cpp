/*
 * Shortens link targets for the menu and decides which of them are opened. The label is for
 * display only: OpenLinkTarget works on the full target, sorts it by scheme, and reports the
 * outcome so that the caller can choose a message.
 */
#include "ItemLinks.h"

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>

#include "platform/ui/open_file.h"

namespace kestrunefrm {
namespace {

constexpr qsizetype kWholeUrl = 50;
constexpr qsizetype kUrlStart = 46;
constexpr qsizetype kPathLabel = 49;

}  // namespace

QString LinkLabel(const QString& target) {
  if (target.startsWith(QLatin1String("http://"))) {
    return target.size() <= kWholeUrl ? target : target.left(kUrlStart) + QStringLiteral("...");
  }
  if (target.size() <= kPathLabel) return target;
  // Keep the file name and as much of the path's start as fits around "...".
  const qsizetype slash = std::max(target.lastIndexOf(u'/'), target.lastIndexOf(u'\\'));
  const QString name = target.mid(slash + 1);
  // Room for the start after "...", the separator and the name. A 60-character path with a
  // 10-character name keeps 49 - 3 - 11 = 35, and 35 + 3 + 1 + 10 makes 49.
  const qsizetype keep = kPathLabel - 3 - (name.size() + 1);
  // With no separator, or a name of 45 characters or more, no start fits and only the name is
  // shown.
  if (slash < 0 || keep <= 0) return name.left(kPathLabel - 3) + QStringLiteral("...");
  return target.left(keep) + QStringLiteral("...") + target.at(slash) + name;
}

LinkOpen OpenLinkTarget(const QString& target) {
  const QUrl url(target, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    if (url.host().isEmpty()) return LinkOpen::Refused;
    return QDesktopServices::openUrl(url) ? LinkOpen::Opened : LinkOpen::Refused;
  }
  QString path;
  if (scheme == QLatin1String("file")) {
    path = url.toLocalFile();
  } else if (target.startsWith(u'/')) {
    path = target;
  } else {
    return LinkOpen::Refused;  // javascript:, mailto:, relative names and every other scheme
  }
  switch (plat::OpenLocalFile(path)) {
    case plat::OpenFileResult::Opened: return LinkOpen::Opened;
    case plat::OpenFileResult::Missing: return LinkOpen::Missing;
    case plat::OpenFileResult::Refused: return LinkOpen::Refused;
  }
  return LinkOpen::Refused;
}

}  // namespace kestrunefrm
