#pragma once
// The modal seams: every modal dialog, popup menu, open-file dialog and
// folder chooser of the
// program runs through these calls, so tests can answer them with a script in
// place of a person. Without installed hooks they run Qt's own loops. Like the
// message layer they are process-wide: one set of hooks serves every module.
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/ui/messages.h"

class QDialog;
class QMenu;
class QWidget;

namespace plat {

// Runs the dialog modally and answers its result code (QDialog::exec()).
int RunModalDialog(QDialog* dialog);

// Shows the popup menu at a global position and answers the command id of the
// chosen action (plat::CommandId), 0 when the menu was dismissed or the chosen
// action has no id.
UINT TrackPopupMenu(QMenu* menu, const QPoint& globalPos);

// The open-file dialog. `filter` has the "|"-separated form of pairs
// ("Library files|*.kdb;*.db|All files|*.*|"); `initialPath` may be a folder
// or a file. Answers the chosen path, empty when cancelled.
QString GetOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& initialPath);

// The open-file dialog choosing several existing files: their absolute
// paths, empty when cancelled.
QStringList GetOpenFileNames(QWidget* parent, const QString& title, const QString& filter,
                             const QString& initialPath);

// The folder chooser: answers the chosen folder, empty when cancelled.
QString GetFolderName(QWidget* parent, const QString& title, const QString& initialFolder);

// The save-file dialog: the filter as for GetOpenFileName, `defaultSuffix`
// ("rtf") appended to a name typed without one; asks before overwriting.
// Answers the chosen path, empty when cancelled.
QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& initialPath, const QString& defaultSuffix);

// Where a popup menu that a page asked for opens. The page's last call into
// the program, when the keyboard made it, leaves the global rectangle of the
// element that made it (a button pressed with Enter); any other call leaves
// an empty one. PopupPoint answers that element's bottom-left corner, else
// the mouse pointer, which is where a click left it.
void SetPopupAnchor(const QRect& globalRect);
QPoint PopupPoint();

// Turns the "|"-separated filter into Qt's name filters ("Library files (*.kdb *.db)").
QStringList ParseFileFilter(const QString& filter);

// Scripted answers. An empty member leaves that seam to Qt.
struct ModalHooks {
  std::function<int(QDialog*)> runDialog;
  std::function<UINT(QMenu*, const QPoint&)> trackMenu;
  std::function<QString(QWidget*, const QString&, const QString&, const QString&)> openFile;
  // Initialised so hook sets written as {dialog, menu, file} stay complete.
  std::function<QString(QWidget*, const QString&, const QString&)> folder = {};
  // parent, title, filter, initial path, default suffix
  std::function<QString(QWidget*, const QString&, const QString&, const QString&, const QString&)> saveFile = {};
  std::function<QStringList(QWidget*, const QString&, const QString&, const QString&)> openFiles = {};
};
// Replaces the hooks; answers the ones that were installed before.
ModalHooks SetModalHooks(ModalHooks hooks);

}  // namespace plat
