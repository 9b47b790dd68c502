#include "HelpWindow.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace kestrunefrm {

bool ShowHelpWindow(const QString& path) {
  const QFileInfo file(path);
  if (!file.isFile() || !file.isReadable()) return false;
  static QPointer<QTextBrowser> window;
  if (!window) {
    window = new QTextBrowser;
    window->setObjectName(QStringLiteral("KestruneHelp"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setOpenExternalLinks(true);
    window->resize(780, 700);
  }
  window->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
  window->setWindowTitle(window->documentTitle());
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}

}  // namespace kestrunefrm
