/*
 * Replaces the modal calls with hooks so that dialogs, menus and file pickers answer without
 * showing anything, and checks that arguments and results pass through unchanged. The hooks are
 * process-wide state, so a scope object puts the earlier ones back. The last test covers the
 * conversion of Win32-style filter texts.
 */
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/ui/commands.h"
#include "platform/ui/modal.h"

namespace plat::testing {
namespace {

// Restores the hooks a test replaced.
struct ScopedHooks {
  // Installing the new hooks yields the old ones, which are kept for the destructor; this way a
  // test that fails early restores them too.
  explicit ScopedHooks(ModalHooks hooks) : previous(SetModalHooks(std::move(hooks))) {}
  ~ScopedHooks() { SetModalHooks(previous); }
  ModalHooks previous;
};

TEST(ModalSeams, HooksAnswerDialogsMenusFileAndFolderPicks) {
  QMenu menu;
  QAction* action = menu.addAction(QStringLiteral("Open"));
  QWidget owner;
  BindCommand(action, 40016, &owner);
  QDialog dialog;
  ModalHooks hooks;
  hooks.runDialog = [&](QDialog* d) { return d == &dialog ? 7 : -1; };
  hooks.trackMenu = [](QMenu* m, const QPoint&) { return CommandId(m->actions().front()); };
  // The pickers join their arguments with a different mark each, so a swapped argument or the
  // wrong hook shows in the result: "Pick" and "/tmp" give "Pick:/tmp".
  hooks.openFile = [](QWidget*, const QString& title, const QString&, const QString& initial) {
    return title + u':' + initial;
  };
  hooks.folder = [](QWidget*, const QString& title, const QString& initial) { return title + u'>' + initial; };
  hooks.saveFile = [](QWidget*, const QString& title, const QString&, const QString& initial,
                      const QString& suffix) { return title + u'<' + initial + u'.' + suffix; };
  ScopedHooks scoped(std::move(hooks));
  EXPECT_EQ(RunModalDialog(&dialog), 7);
  EXPECT_EQ(TrackPopupMenu(&menu, QPoint(1, 1)), 40016u);
  EXPECT_EQ(GetOpenFileName(nullptr, QStringLiteral("Pick"), QString(), QStringLiteral("/tmp")),
            QStringLiteral("Pick:/tmp"));
  EXPECT_EQ(GetFolderName(nullptr, QStringLiteral("Folder"), QStringLiteral("/srv")), QStringLiteral("Folder>/srv"));
  EXPECT_EQ(GetSaveFileName(nullptr, QStringLiteral("Save"), QString(), QStringLiteral("/srv/a"), QStringLiteral("rtf")),
            QStringLiteral("Save</srv/a.rtf"));
  EXPECT_EQ(RunModalDialog(nullptr), -1);
  // The hook dereferences its menu, so a null one has to be answered with 0 before the hook is
  // called.
  EXPECT_EQ(TrackPopupMenu(nullptr, QPoint()), 0u);
}

TEST(ModalSeams, PipeFilterBecomesQtNameFilters) {
  // Texts and patterns alternate between the bars, and ";" between patterns becomes a space. The
  // closing bar adds no empty entry, and the last case shows that it may be left out.
  EXPECT_EQ(ParseFileFilter(QStringLiteral("Library files|*.kdb;*.db|All files|*.*|")),
            (QStringList{QStringLiteral("Library files (*.kdb *.db)"), QStringLiteral("All files (*.*)")}));
  EXPECT_TRUE(ParseFileFilter(QString()).isEmpty());
  EXPECT_EQ(ParseFileFilter(QStringLiteral("Text|*.txt")), QStringList{QStringLiteral("Text (*.txt)")});
}

}  // namespace
}  // namespace plat::testing
