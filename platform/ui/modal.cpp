/*
 * Sends each modal request either to an installed hook or to Qt's own dialog or menu loop. The
 * hooks are one shared set behind a mutex, and each call looks up its own member, so a partly
 * filled set leaves the rest to Qt. Hooks for files get the filter as the caller wrote it;
 * ParseFileFilter runs only on the Qt path.
 */
#include "platform/ui/modal.h"

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QStringList>

#include <mutex>

#include "platform/ui/commands.h"

namespace plat {
namespace {

std::mutex g_hooksLock;
ModalHooks g_hooks;
QRect g_popupAnchor;  // the user-interface thread's only

// Answers a copy, so the hook runs without the lock and may itself call SetModalHooks or open
// another dialog.
ModalHooks CurrentHooks() {
  std::lock_guard lock(g_hooksLock);
  return g_hooks;
}

}  // namespace

void SetPopupAnchor(const QRect& globalRect) { g_popupAnchor = globalRect; }

// QRect's bottom is its last row inside: an anchor at (100, 200), 80 wide and 20 high, gives (100,
// 219).
QPoint PopupPoint() { return g_popupAnchor.isEmpty() ? QCursor::pos() : g_popupAnchor.bottomLeft(); }

ModalHooks SetModalHooks(ModalHooks hooks) {
  std::lock_guard lock(g_hooksLock);
  std::swap(g_hooks, hooks);
  return hooks;
}

int RunModalDialog(QDialog* dialog) {
  if (dialog == nullptr) return -1;
  if (auto hook = CurrentHooks().runDialog) return hook(dialog);
  return dialog->exec();
}

UINT TrackPopupMenu(QMenu* menu, const QPoint& globalPos) {
  if (menu == nullptr) return 0;
  if (auto hook = CurrentHooks().trackMenu) return hook(menu, globalPos);
  const QAction* chosen = menu->exec(globalPos);
  return chosen != nullptr ? CommandId(chosen) : 0;
}

QStringList ParseFileFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  // "Library files|*.kdb;*.db|All files|*.*|" splits into five parts; the pairs at 0 and 2 are
  // used, and the empty fifth has no partner, so the loop ends. An empty filter is one part and
  // gives an empty list.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty() && parts[i + 1].isEmpty()) continue;
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    // Both values go in with one arg call, so a percent sign and digit inside a name is not taken
    // for a placeholder.
    filters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns));
  }
  return filters;
}

QString GetOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& initialPath) {
  if (auto hook = CurrentHooks().openFile) return hook(parent, title, filter, initialPath);
  return QFileDialog::getOpenFileName(parent, title, initialPath, ParseFileFilter(filter).join(QStringLiteral(";;")));
}

QStringList GetOpenFileNames(QWidget* parent, const QString& title, const QString& filter,
                             const QString& initialPath) {
  if (auto hook = CurrentHooks().openFiles) return hook(parent, title, filter, initialPath);
  return QFileDialog::getOpenFileNames(parent, title, initialPath, ParseFileFilter(filter).join(QStringLiteral(";;")));
}

QString GetFolderName(QWidget* parent, const QString& title, const QString& initialFolder) {
  if (auto hook = CurrentHooks().folder) return hook(parent, title, initialFolder);
  return QFileDialog::getExistingDirectory(parent, title, initialFolder);
}

QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& initialPath, const QString& defaultSuffix) {
  if (auto hook = CurrentHooks().saveFile) return hook(parent, title, filter, initialPath, defaultSuffix);
  // A dialog object is used because the default suffix has to be set on it. It runs its own exec,
  // so the runDialog hook does not see it; saveFile is the hook for this call.
  QFileDialog dialog(parent, title, initialPath);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(ParseFileFilter(filter));
  dialog.setDefaultSuffix(defaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace plat
