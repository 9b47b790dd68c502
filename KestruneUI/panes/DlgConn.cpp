/*
 * Turns a stored connection text into editable fields and joins them into a text again.
 * OnInitDialog fills the fields, every later change of a field or radio button runs
 * UpdateOKButton, and OnOK checks the characters before it writes both options. The table
 * kServerFields ties each control to its key and drives the reading, the checking and the writing,
 * so those three stay in step when a field is added. The list of needed fields and the defaults
 * are kept separately.
 */
#include "DlgConn.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Accounts.h"
#include "controls/Edits.h"
#include "KestruneConnInfo.h"
#include "controls/MiniHtml.h"

namespace kestruneui::panes {
namespace {

// A control's id and the key under which its value stands in the connection text.
struct ServerField {
  int id;
  const char16_t* key;
};
// In the order of the connection text.
constexpr ServerField kServerFields[] = {
    {IDC_CONN_HOST, u"host"},         {IDC_CONN_PORT, u"port"},     {IDC_CONN_DBUSER, u"user"},
    {IDC_CONN_DBPASSWORD, u"password"}, {IDC_CONN_DBNAME, u"dbname"},
};

QString Allowed(const char16_t* set) { return QString::fromUtf16(set); }

}  // namespace

CDlgConn::CDlgConn(QWidget* parent, IKestruneInfo* options, InstallationSettings installation)
    : CPaneDialog(parent), m_options(options), m_installation(std::move(installation)) {
  setWindowTitle(tr("Connect to the library"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeCaption(IDC_CONN_CAPTION,
                                tr("<b>Library server</b><br>Name the server that holds the library, then choose "
                                   "whether to log in with a user account.")));
  auto* server = new QFormLayout;
  server->addRow(tr("Server:"), MakeFilteredEdit(IDC_CONN_HOST, Allowed(kHostCharacters), false));
  server->addRow(tr("Port:"), MakeFilteredEdit(IDC_CONN_PORT, Allowed(kPortCharacters), false));
  server->addRow(tr("Database user:"), MakeFilteredEdit(IDC_CONN_DBUSER, Allowed(kNameCharacters), false));
  server->addRow(tr("Database password:"), MakePasswordEdit(IDC_CONN_DBPASSWORD));
  server->addRow(tr("Database:"), MakeFilteredEdit(IDC_CONN_DBNAME, Allowed(kNameCharacters), false));
  layout->addLayout(server);

  auto* withLogin = Name(new QRadioButton(tr("Log in with a user account"), this), IDC_CONN_WITHLOGIN);
  auto* noLogin = Name(new QRadioButton(tr("Open the library read-only, without logging in"), this), IDC_CONN_NOLOGIN);
  layout->addWidget(withLogin);
  auto* login = new QFormLayout;
  login->addRow(tr("User name:"), MakeFilteredEdit(IDC_CONN_LOGINUSER, Allowed(kNameCharacters), false));
  login->addRow(tr("Password:"), MakePasswordEdit(IDC_CONN_LOGINPASSWORD));
  layout->addLayout(login);
  layout->addWidget(noLogin);
  auto* missing = Name(new QLabel(this), IDC_CONN_MISSING);
  missing->setWordWrap(true);
  layout->addWidget(missing);
  AddOkCancel(layout);

  for (QRadioButton* radio : {withLogin, noLogin})
    QObject::connect(radio, &QRadioButton::toggled, this, [this] { UpdateOKButton(); });
  // Finds the edits that exist at this moment, so it has to follow the building of the form. An
  // edit added afterwards would not update the OK button.
  for (CEnhancedEdit* edit : findChildren<CEnhancedEdit*>())
    QObject::connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOKButton(); });
}

void CDlgConn::OnInitDialog() {
  const std::u16string stored = ReadTextOption(m_options, InfoBufferOption::LastConnectionString);
  // Defaults are used only when no text is stored at all; a stored text is shown as it is, even
  // with gaps.
  if (stored.empty()) {
    // The values are matched to kServerFields by position, so both must keep the same order: host,
    // port, user, password, database name.
    const std::u16string defaults[] = {DefaultServerHost(m_installation), m_installation.port, m_installation.user,
                                       m_installation.password, m_installation.database};
    for (std::size_t i = 0; i < std::size(kServerFields); ++i)
      Item<QLineEdit>(kServerFields[i].id)->setText(QString::fromStdU16String(defaults[i]));
  } else {
    // Each field from the first piece of its key; a missing or empty piece
    // leaves the field empty, with no default put in.
    for (const ServerField& field : kServerFields)
      Item<QLineEdit>(field.id)->setText(
          QString::fromStdU16String(kestrune::ReadConnInfoValue(stored, field.key).value_or(u"")));
  }
  // Logged in, the dialog offers that login again (never its password), so
  // OK alone does not drop the session's rights; otherwise read-only.
  const std::u16string user = CurrentLogin(m_options).user;
  Item<QLineEdit>(IDC_CONN_LOGINUSER)->setText(QString::fromStdU16String(user));
  // With a user name offered again, the empty password keeps OK disabled until it is typed or
  // read-only is chosen.
  Item<QLineEdit>(IDC_CONN_LOGINPASSWORD)->clear();
  Item<QRadioButton>(user.empty() ? IDC_CONN_NOLOGIN : IDC_CONN_WITHLOGIN)->setChecked(true);
  // Called directly because setting a control to the value it already has sends no signal.
  UpdateOKButton();
}

// Works out the whole state anew from the controls at each call, so it can be called at any time
// after the constructor has built them.
void CDlgConn::UpdateOKButton() {
  const bool withLogin = Item<QRadioButton>(IDC_CONN_WITHLOGIN)->isChecked();
  Item(IDC_CONN_LOGINUSER)->setEnabled(withLogin);
  Item(IDC_CONN_LOGINPASSWORD)->setEnabled(withLogin);
  // Port and database password may stay empty.
  const std::pair<int, QString> needed[] = {
      {IDC_CONN_HOST, tr("server")},           {IDC_CONN_DBUSER, tr("database user")},
      {IDC_CONN_DBNAME, tr("database")},       {IDC_CONN_LOGINUSER, tr("user name")},
      {IDC_CONN_LOGINPASSWORD, tr("password")},
  };
  QStringList missing;
  for (const auto& [id, name] : needed) {
    const bool loginField = id == IDC_CONN_LOGINUSER || id == IDC_CONN_LOGINPASSWORD;
    // The login fields count only while a login is chosen. With the three server fields filled and
    // both login fields empty, read-only enables OK, while choosing the login lists "user name,
    // password" and disables it.
    if ((withLogin || !loginField) && Item<QLineEdit>(id)->text().isEmpty()) missing << name;
  }
  Item<QLabel>(IDC_CONN_MISSING)->setText(missing.isEmpty() ? QString() : tr("Still needed: %1.").arg(missing.join(", ")));
  Button(IDOK)->setEnabled(missing.isEmpty());
}

void CDlgConn::OnCommand(int id) {
  if (id == IDOK) OnOK();
  else if (id == IDCANCEL) done(IDCANCEL);
}

void CDlgConn::OnOK() {
  if (!Button(IDOK)->isEnabled()) return;
  const bool withLogin = Item<QRadioButton>(IDC_CONN_WITHLOGIN)->isChecked();
  // A stored text may have brought characters that typing refuses: the
  // first such field keeps the dialog open.
  std::vector<int> checks;
  for (const ServerField& field : kServerFields) checks.push_back(field.id);
  // Login fields are left out for read-only, so that text in a disabled field cannot block OK.
  if (withLogin) checks.insert(checks.end(), {IDC_CONN_LOGINUSER, IDC_CONN_LOGINPASSWORD});
  for (const int id : checks) {
    auto* edit = Item<CEnhancedEdit>(id);
    const QString text = edit->text();
    // An empty text passes this test, which suits the optional port and database password;
    // UpdateOKButton has already dealt with the needed fields.
    if (!std::all_of(text.begin(), text.end(), [edit](QChar c) { return edit->Allows(c); })) {
      edit->setFocus();
      edit->RejectInput();
      // Nothing has been written yet, so both options keep their old values.
      return;
    }
  }

  std::u16string connection;
  for (const ServerField& field : kServerFields) {
    const std::u16string value = Item<QLineEdit>(field.id)->text().toStdU16String();
    // Empty fields add no piece. OnInitDialog turns a missing piece back into an empty field, so
    // the next opening shows the same state.
    if (!value.empty()) kestrune::AppendConnInfoPiece(connection, field.key, value);
  }
  // Stays empty for read-only and is written all the same, which replaces credentials from an
  // earlier login. The name characters contain no tab, so the first tab always ends the user name.
  std::u16string login;
  if (withLogin)
    login = Item<QLineEdit>(IDC_CONN_LOGINUSER)->text().toStdU16String() + u'\t' +
            Item<QLineEdit>(IDC_CONN_LOGINPASSWORD)->text().toStdU16String();
  // Both options are written together after the last check, so a refused OK or a Cancel changes
  // neither.
  WriteTextOption(m_options, InfoBufferOption::LastConnectionString, connection);
  WriteTextOption(m_options, InfoBufferOption::LoginCredentials, login);
  done(IDOK);
}

}  // namespace kestruneui::panes
