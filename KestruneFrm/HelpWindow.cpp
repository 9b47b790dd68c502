/*
 * Loads a local HTML file into one reusable text browser window. A static pointer carries that
 * window from call to call, so a later call replaces the page and brings the same window forward.
 */
#include "HelpWindow.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

namespace kestrunefrm {

bool ShowHelpWindow(const QString& path) {
  const QFileInfo file(path);
  if (!file.isFile() || !file.isReadable()) return false;
  // WA_DeleteOnClose destroys the window when it closes, and QPointer then reads as null, so the
  // next call builds a new one instead of using a dead pointer.
  static QPointer<QTextBrowser> window;
  if (!window) {
    window = new QTextBrowser;
    window->setObjectName(QStringLiteral("KestruneHelp"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setOpenExternalLinks(true);
    window->resize(780, 700);
    // A window of its own: it closes as other reading windows do.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
      auto* close = new QShortcut(keys, window, window.data(), &QWidget::close);
      close->setContext(Qt::WindowShortcut);
    }
  }
  window->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
  // The title comes from the loaded page, so this has to follow setSource.
  window->setWindowTitle(window->documentTitle());
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}

}  // namespace kestrunefrm
