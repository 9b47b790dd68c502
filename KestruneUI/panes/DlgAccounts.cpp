/*
 * Lets a user change the own password and lets accounts be added or deleted. The administrator's
 * hash is a property of its own, while the other users share one list with names and hashes side
 * by side, which is read and written as a whole. Both dialogs decide in their button updates what
 * is allowed, and OnCommand goes by the button's state. After a password change the remembered
 * logins are updated too; after a change to the accounts the list is read again from the library.
 */
#include "DlgAccounts.h"

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "DlgConn.h"
#include "LendingStore.h"
#include "QuorPublished.h"
#include "controls/Edits.h"
#include "KestrunePassword.h"
#include "controls/MiniHtml.h"
#include "platform/format.h"

namespace kestruneui::panes {
namespace {

// Counted in characters and asked of the new password only; the current one may be shorter.
constexpr int kShortestNewPassword = 3;

}  // namespace

// True only for a writable library with the administrator logged in; missing options or an
// unreadable setting count as no.
bool MayAdministerUsers(IKestruneInfo* options) {
  int* readOnly = nullptr;
  if (!options || FAILED(options->GetIntPtr(InfoIntOption::ReadOnly, &readOnly))) return false;
  return *readOnly == 0 && CurrentLogin(options).user == kAdminName;
}

// Each of the three fields calls UpdateOKButton on every change, since OK depends on all of them
// together.
CDlgChangePassword::CDlgChangePassword(QWidget* parent, IKestruneInfo* options)
    : CPaneDialog(parent), m_options(options) {
  setWindowTitle(tr("Change password"));
  auto* layout = new QVBoxLayout(this);
  auto* caption = Name(new QLabel(this), IDC_ACCOUNT_CAPTION);
  caption->setWordWrap(true);
  layout->addWidget(caption);
  auto* form = new QFormLayout;
  for (const auto& [id, label] :
       {std::pair{IDC_ACCOUNT_CURRENT, tr("Current password:")}, std::pair{IDC_ACCOUNT_PASSWORD, tr("New password:")},
        std::pair{IDC_ACCOUNT_REPEAT, tr("New password again:")}}) {
    auto* edit = MakePasswordEdit(id);
    QObject::connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOKButton(); });
    form->addRow(label, edit);
  }
  layout->addLayout(form);
  AddOkCancel(layout);
}

// The login is read once here; OnCommand checks the current password against it, and
// StoreNewPassword uses it to choose the account.
void CDlgChangePassword::OnInitDialog() {
  m_login = CurrentLogin(m_options);
  Item<QLabel>(IDC_ACCOUNT_CAPTION)->setText(FormatResString(IDS_CHANGEPASSWORDFOR, m_login.user.c_str()));
  UpdateOKButton();
}

void CDlgChangePassword::UpdateOKButton() {
  const QString current = Item<QLineEdit>(IDC_ACCOUNT_CURRENT)->text();
  const QString password = Item<QLineEdit>(IDC_ACCOUNT_PASSWORD)->text();
  const QString repeat = Item<QLineEdit>(IDC_ACCOUNT_REPEAT)->text();
  // A wrong current password is told on OK, not by a button that stays grey.
  Button(IDOK)->setEnabled(!current.isEmpty() && password.size() >= kShortestNewPassword &&
                           repeat.size() >= kShortestNewPassword && repeat == password);
}

void CDlgChangePassword::OnCommand(int id) {
  if (id == IDCANCEL) {
    done(IDCANCEL);
    return;
  }
  if (id != IDOK || !Button(IDOK)->isEnabled()) return;
  auto* current = Item<QLineEdit>(IDC_ACCOUNT_CURRENT);
  // The comparison is with the password held in the login, so a mistyped one is reported before
  // the library is touched.
  if (current->text().toStdU16String() != m_login.password) {
    ShowWarning(this, IDS_WRONGCURRENTPASSWORD);
    current->selectAll();
    current->setFocus();
    return;
  }
  // The library comes first: if storing fails, the remembered login keeps the password that still
  // applies, and the dialog stays open.
  if (!StoreNewPassword()) return;
  RememberNewPassword();
  ShowInformation(this, IDS_PASSWORDCHANGED);
  done(IDOK);
}

// The user stays logged in: the login held for this run, and the one kept
// with the last connection for the next open, take the new password.
void CDlgChangePassword::RememberNewPassword() {
  const std::u16string login =
      m_login.user + u'\t' + Item<QLineEdit>(IDC_ACCOUNT_PASSWORD)->text().toStdU16String();
  WriteTextOption(m_options, InfoBufferOption::LoginCredentials, login);
  const std::u16string connection = ReadTextOption(m_options, InfoBufferOption::LastConnectionString);
  // The part up to the first tab is kept and the rest replaced: "lib", tab, "ann", tab, "abc"
  // becomes "lib", tab, "ann", tab, "xyz". A connection text without a tab holds no login and is
  // left unchanged.
  const std::size_t tab = connection.find(u'\t');
  if (tab != std::u16string::npos)
    WriteTextOption(m_options, InfoBufferOption::LastConnectionString, connection.substr(0, tab + 1) + login);
}

// Writes the hash of the new password to where the account is kept, and returns true only if that
// worked. Each failure shows one warning: a user missing from the list gets a message of its own
// and returns early, anything else the general one.
bool CDlgChangePassword::StoreNewPassword() {
  const std::u16string hash = kestrune::HashPassword(Item<QLineEdit>(IDC_ACCOUNT_PASSWORD)->text().toStdU16String());
  const WorkerLease worker(quor::Find<IKestruneDataLayer>());
  bool stored = false;
  if (m_login.user == kAdminName) {
    stored = WriteProperty(worker.get(), kAdminName, hash);
  } else {
    UserList list = ReadUserList(worker.get());
    const auto entry = std::find(list.names.begin(), list.names.end(), m_login.user);
    // Absence from the list says something only if the list was read; an unread list falls through
    // to the general warning.
    if (list.read && entry == list.names.end()) {
      ShowWarning(this, IDS_ACCOUNTNOTLISTED);
      return false;
    }
    if (list.read) {
      // Names and hashes belong together by position, so the index of the name is also that of its
      // hash.
      list.hashes[static_cast<std::size_t>(entry - list.names.begin())] = hash;
      stored = WriteUserList(worker.get(), list);
    }
  }
  if (!stored) ShowWarning(this, IDS_ACCOUNTNOTSAVED);
  return stored;
}

CDlgUserAdmin::CDlgUserAdmin(QWidget* parent) : CPaneDialog(parent) {
  setWindowTitle(tr("User accounts"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeCaption(IDC_ACCOUNT_CAPTION, QString()));
  m_list = Name(new QListWidget(this), IDC_ACCOUNT_LIST);
  layout->addWidget(m_list);
  const QString allowed = QString::fromUtf16(kNameCharacters);
  auto* form = new QFormLayout;
  form->addRow(tr("New user:"), MakeFilteredEdit(IDC_ACCOUNT_NEWUSER, allowed, false));
  // Passwords take every printable character; user names are limited.
  form->addRow(tr("Password:"), MakePasswordEdit(IDC_ACCOUNT_PASSWORD));
  form->addRow(tr("Password again:"), MakePasswordEdit(IDC_ACCOUNT_REPEAT));
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(MakeButton(IDC_ACCOUNT_ADD, tr("Add")));
  buttons->addWidget(MakeButton(IDC_ACCOUNT_DELETE, tr("Delete")));
  buttons->addStretch();
  layout->addLayout(buttons);
  AddOkCancel(layout);

  // Has to come after the fields are made, because findChildren finds only those that exist
  // already.
  for (CEnhancedEdit* edit : findChildren<CEnhancedEdit*>()) {
    edit->setMaxLength(kAccountTextLimit);
    QObject::connect(edit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  }
  QObject::connect(m_list, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
}

void CDlgUserAdmin::OnInitDialog() { LoadUsers(); }

// Reads the accounts anew and rebuilds the list. The fixed entry for the administrator takes row
// 0, so row n shows names[n - 1]. UpdateButtons comes last because it judges by the new m_users.
void CDlgUserAdmin::LoadUsers() {
  m_list->clear();
  m_list->addItem(QStringLiteral("[admin]"));
  const WorkerLease worker(quor::Find<IKestruneDataLayer>());
  m_users = ReadUserList(worker.get());
  // A missing row is made, several are joined into one.
  if (m_users.read && m_users.rows != 1 && WriteUserList(worker.get(), m_users)) m_users.rows = 1;
  for (const std::u16string& name : m_users.names) m_list->addItem(QString::fromStdU16String(name));
  UpdateButtons();
}

void CDlgUserAdmin::UpdateButtons() {
  // The administrator alone, or the users besides: one form each.
  const int accounts = static_cast<int>(m_users.names.size()) + 1;
  const QStringList forms = ResString(IDS_USERCOUNT).split(u'|');
  std::u16string caption;
  if (!plat::Format(caption, ResPart(forms, accounts == 1 ? 0 : 1).toStdU16String(), accounts)) caption.clear();
  static_cast<CMiniHtmlCtrl*>(Item(IDC_ACCOUNT_CAPTION))->SetWindowText(QString::fromStdU16String(caption));
  const QString name = Item<QLineEdit>(IDC_ACCOUNT_NEWUSER)->text();
  const QString password = Item<QLineEdit>(IDC_ACCOUNT_PASSWORD)->text();
  // The comparison is exact, so names that differ only in case count as different users. The test
  // for "admin" below ignores case and also refuses it inside a longer name, such as "SysAdmin2".
  const bool known =
      std::find(m_users.names.begin(), m_users.names.end(), name.toStdU16String()) != m_users.names.end();
  // Without a read list a write would replace what the library holds.
  Button(IDC_ACCOUNT_ADD)
      ->setEnabled(m_users.read && !name.isEmpty() && !password.isEmpty() &&
                   password == Item<QLineEdit>(IDC_ACCOUNT_REPEAT)->text() &&
                   !name.contains(QStringLiteral("admin"), Qt::CaseInsensitive) && !known);
  // Row 0 is the administrator, who cannot be deleted, and -1 means that no row is selected.
  Button(IDC_ACCOUNT_DELETE)->setEnabled(m_users.read && m_list->currentRow() > 0);
}

void CDlgUserAdmin::OnCommand(int id) {
  if (id == IDOK || id == IDCANCEL) {
    done(0);
  } else if (id == IDC_ACCOUNT_ADD && Button(IDC_ACCOUNT_ADD)->isEnabled()) {
    // The change is made in a copy; m_users is replaced only when LoadUsers reads the library
    // again.
    UserList list = m_users;
    list.names.push_back(Item<QLineEdit>(IDC_ACCOUNT_NEWUSER)->text().toStdU16String());
    list.hashes.push_back(kestrune::HashPassword(Item<QLineEdit>(IDC_ACCOUNT_PASSWORD)->text().toStdU16String()));
    // A stored user's name and password leave the fields; a refused one stays to try again.
    if (Store(std::move(list)))
      for (int field : {IDC_ACCOUNT_NEWUSER, IDC_ACCOUNT_PASSWORD, IDC_ACCOUNT_REPEAT}) Item<QLineEdit>(field)->clear();
  } else if (id == IDC_ACCOUNT_DELETE && Button(IDC_ACCOUNT_DELETE)->isEnabled()) {
    const auto index = static_cast<std::size_t>(m_list->currentRow());
    // Keeps index - 1 inside the vector; a row of -1 becomes a huge unsigned number and is turned
    // away here as well.
    if (index < 1 || index > m_users.names.size()) return;
    UserList list = m_users;
    // Row 2 is names[1]. The hash at the same position has to go too, or every later user would
    // get the hash of a neighbour.
    list.names.erase(list.names.begin() + static_cast<std::ptrdiff_t>(index - 1));
    list.hashes.erase(list.hashes.begin() + static_cast<std::ptrdiff_t>(index - 1));
    Store(std::move(list));
  }
}

// Writes the whole list and reports a failure; the result tells OnCommand whether to clear the
// entry fields.
bool CDlgUserAdmin::Store(UserList list) {
  bool stored = false;
  {
    // The block ends this lease before LoadUsers takes one of its own.
    const WorkerLease worker(quor::Find<IKestruneDataLayer>());
    stored = WriteUserList(worker.get(), list);
  }
  if (!stored) ShowWarning(this, IDS_ACCOUNTNOTSAVED);
  // What the library holds now, also after a failed write.
  LoadUsers();
  return stored;
}

}  // namespace kestruneui::panes
