/*
 * Asks for the administrator password of a new library, and optionally for a library file to
 * import, and hands both back as one text in the caller's buffer. A change to a field or to the
 * import box runs UpdateButtons(), which measures the text LibInitString() gives and decides
 * whether OK is enabled. OnCommand() builds the text again and writes the buffer just before the
 * dialog ends, so the buffer must outlive the dialog. A second window without buttons says that
 * the library is being created.
 */
#include "DlgLibInit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "DlgConn.h"
#include "controls/Edits.h"
#include "controls/MiniHtml.h"
#include "platform/ui/modal.h"

namespace kestruneui::panes {

CDlgLibInit::CDlgLibInit(QWidget* parent, char16_t* buffer) : CPaneDialog(parent), m_buffer(buffer) {
  setWindowTitle(tr("New library"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeCaption(IDC_LIBINIT_CAPTION,
                                tr("<b>The database holds no library yet.</b><br>Choose the password of the "
                                   "administrator account \"admin\" to create one.")));
  auto* form = new QFormLayout;
  auto* admin = Name(new QLineEdit(this), IDC_LIBINIT_ADMIN);
  admin->setReadOnly(true);
  form->addRow(tr("Administrator:"), admin);
  form->addRow(tr("Password:"), MakePasswordEdit(IDC_LIBINIT_PASSWORD));
  form->addRow(tr("Password again:"), MakePasswordEdit(IDC_LIBINIT_REPEAT));
  layout->addLayout(form);

  auto* import = Name(new QCheckBox(tr("Import an existing library file"), this), IDC_LIBINIT_IMPORT);
  layout->addWidget(import);
  auto* pathRow = new QHBoxLayout;
  auto* path = Name(new QLineEdit(this), IDC_LIBINIT_PATH);
  pathRow->addWidget(path);
  pathRow->addWidget(MakeButton(IDC_LIBINIT_BROWSE, tr("Browse...")));
  layout->addLayout(pathRow);
  m_pathHint = Name(new QLabel(this), IDC_LIBINIT_PATHHINT);
  m_pathHint->setWordWrap(true);
  layout->addWidget(m_pathHint);
  AddOkCancel(layout);

  QObject::connect(import, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
  // findChildren() returns only the edits that exist now, so this loop must stay behind the
  // creation of the last one. The text of an edit added further down would change without OK being
  // checked again.
  for (QLineEdit* edit : findChildren<QLineEdit*>())
    QObject::connect(edit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
}

void CDlgLibInit::OnInitDialog() {
  Item<QLineEdit>(IDC_LIBINIT_ADMIN)->setText(QStringLiteral("admin"));
  UpdateButtons();
}

// Gives the password alone, or the password, a TAB and the path when import is checked and a path
// is entered: a password of 3 characters and a path of 5 make 9.
std::u16string CDlgLibInit::LibInitString() const {
  std::u16string text = Item<QLineEdit>(IDC_LIBINIT_PASSWORD)->text().toStdU16String();
  const QString path = Item<QLineEdit>(IDC_LIBINIT_PATH)->text();
  if (Item<QCheckBox>(IDC_LIBINIT_IMPORT)->isChecked() && !path.isEmpty()) text += u'\t' + path.toStdU16String();
  return text;
}

void CDlgLibInit::UpdateButtons() {
  const bool import = Item<QCheckBox>(IDC_LIBINIT_IMPORT)->isChecked();
  Button(IDC_LIBINIT_BROWSE)->setEnabled(import);
  const QString password = Item<QLineEdit>(IDC_LIBINIT_PASSWORD)->text();
  const QString path = Item<QLineEdit>(IDC_LIBINIT_PATH)->text();
  // The path ends the text after a TAB, so it may hold neither a TAB nor a
  // line break, and the whole text must fit the buffer uncut.
  QString hint;
  if (import && (path.contains(u'\t') || path.contains(u'\n') || path.contains(u'\r')))
    hint = tr("The path of the library file may not contain a tab or a line break.");
  else if (LibInitString().size() >= kLibInitBufferSize)
    hint = tr("The path of the library file is too long.");
  m_pathHint->setText(hint);
  m_pathHint->setVisible(!hint.isEmpty());
  // OK needs a password typed the same twice and, for an import, a path. The length limit holds
  // without an import too, because the password alone goes into the same buffer.
  const bool ok = !password.isEmpty() && password == Item<QLineEdit>(IDC_LIBINIT_REPEAT)->text() &&
                  (!import || !path.isEmpty()) && hint.isEmpty();
  Button(IDOK)->setEnabled(ok);
}

void CDlgLibInit::OnCommand(int id) {
  if (id == IDC_LIBINIT_BROWSE) {
    Browse();
    return;
  }
  if (id == IDOK && !Button(IDOK)->isEnabled()) return;
  if (id != IDOK && id != IDCANCEL) return;
  // Both buttons write the buffer (the caller reads it only after OK); a text
  // that does not fit is never cut: the buffer then stays empty.
  const std::u16string text = LibInitString();
  // Zeroing the whole buffer also supplies the closing NUL: a text of 779 characters leaves one
  // zero behind it, while one of 780 is not copied.
  std::fill(m_buffer, m_buffer + kLibInitBufferSize, u'\0');
  if (text.size() < kLibInitBufferSize) std::copy(text.begin(), text.end(), m_buffer);
  done(id);
}

void CDlgLibInit::Browse() {
  auto* path = Item<QLineEdit>(IDC_LIBINIT_PATH);
  const QString chosen = plat::GetOpenFileName(this, tr("Import a library"), ResString(IDS_LIBRARYFILEFILTER), path->text());
  // An empty result leaves the path already in the field.
  if (!chosen.isEmpty()) path->setText(chosen);
  UpdateButtons();
}

CDlgLibInitProcess::CDlgLibInitProcess(QWidget* parent) : MessageWindow(parent) {
  setWindowTitle(tr("New library"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  // CustomizeWindowHint drops the default title bar buttons and only the title is asked for again,
  // so no close button is offered.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("The new library is being created. This may take a while ..."), this));
}

}  // namespace kestruneui::panes
