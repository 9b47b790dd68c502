#include "ItemLinks.h"

#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include "FrameCommands.h"
#include "ItemCopies.h"
#include "KestruneLinkedFiles.h"
#include "platform/diag.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"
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
  const qsizetype keep = kPathLabel - 3 - (name.size() + 1);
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

void CFrameCommands::ItemLinkMenu() {
  const std::vector<std::int64_t> ids = Selection();
  if (ids.size() != 1) return;
  QStringList targets;
  QMenu menu;
  const auto add = [&](const QString& target) {
    plat::SetCommandId(menu.addAction(LinkLabel(target)), static_cast<WORD>(ID_LINK_FIRST + targets.size()));
    targets.append(target);
  };
  {
    WorkerLease worker(m_parts.layer.get());
    const auto item = ReadItem(worker.get(), ids.front(), QUERY_ITEM_ATTINFO);
    const char16_t* text = nullptr;
    if (item && SUCCEEDED(item->GetString(KFIELD_DETAILURL, &text)) && text) {
      for (const QString& url : QString::fromUtf16(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) add(url);
    }
    text = nullptr;
    if (item && SUCCEEDED(item->GetString(KFIELD_FILELIST, &text)) && text) {
      const kestrune::LinkedFiles files = kestrune::ReadLinkedFileList(QString::fromUtf16(text));
      if (!files.names.isEmpty() && !targets.isEmpty()) menu.addSeparator();
      for (const QString& name : files.names) add(kestrune::LinkedFilePath(files.folder, name));
    }
  }
  if (targets.isEmpty()) return;
  const UINT chosen = plat::TrackPopupMenu(&menu, QCursor::pos());
  if (chosen < ID_LINK_FIRST || chosen - ID_LINK_FIRST >= static_cast<UINT>(targets.size())) return;
  const QString& target = targets[static_cast<qsizetype>(chosen - ID_LINK_FIRST)];
  const LinkOpen result = OpenLinkTarget(target);
  if (result == LinkOpen::Opened) return;
  const std::u16string text = (result == LinkOpen::Missing ? u"The linked file cannot be found:\n"
                                                           : u"This link is not opened, for safety:\n") +
                              target.toStdU16String();
  MessageBoxW(m_frame, text.c_str(), u"Kestrune", MB_OK | MB_ICONWARNING);
}

}  // namespace kestrunefrm
