// The connection dialog: fields from the stored text or the installation,
// refused characters, and the two texts written on OK.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "panes/DlgConn.h"
#include "KestruneConnInfo.h"
#include "controls/Edits.h"
#include "pane_support.h"

namespace kestruneui::panes::test {
namespace {

// Drives the connection dialog through its controls and checks what it shows and what it stores.
// Open writes an installation file, reads it back and builds the dialog from it and the stored
// settings, so a test sets the stored texts before calling Open. It then types and clicks, and
// compares the connection string and the login, which are kept as two separate settings. OK is the
// one way to write them; leaving by Cancel or Escape must keep both as they were.
constexpr int kServerIds[] = {IDC_CONN_HOST, IDC_CONN_PORT, IDC_CONN_DBUSER, IDC_CONN_DBPASSWORD, IDC_CONN_DBNAME};
constexpr int kAllEdits[] = {IDC_CONN_HOST,   IDC_CONN_PORT,       IDC_CONN_DBUSER,       IDC_CONN_DBPASSWORD,
                             IDC_CONN_DBNAME, IDC_CONN_LOGINUSER, IDC_CONN_LOGINPASSWORD};

class ConnTest : public PaneTest {
protected:
  // Goes through a real file and ReadInstallationSettings, so reading the file is tested as well.
  // Truncating removes the host of an earlier case, and closing before the read makes sure the
  // text has been written out.
  InstallationSettings Installation(const QString& host) {
    const QString file = root_.filePath("Installation.ini");
    QFile ini(file);
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Server]\nHost=" + host.toUtf8() +
              "\nPort=6543\nUser=keeper\nPassword=s3cret\nDatabase=books\n[Support]\nAddress=https://x.test/\n");
    ini.close();
    return ReadInstallationSettings(file);
  }
  // Shows the dialog without a modal loop; tests read result() after a click. Without an argument
  // the file has an empty Host, which stands for the per-user server.
  std::unique_ptr<CDlgConn> Open(const QString& host = QString()) {
    auto dialog = std::make_unique<CDlgConn>(nullptr, info_, Installation(host));
    dialog->OnInitDialog();
    Show(*dialog);
    return dialog;
  }
  static std::vector<QString> ServerFields(const CDlgConn& dialog) {
    std::vector<QString> fields;
    // The order of kServerIds sets the order of the expected fields: host, port, database user,
    // database password, database name.
    for (const int id : kServerIds) fields.push_back(dialog.Item<QLineEdit>(id)->text());
    return fields;
  }
};

TEST_F(ConnTest, FieldsComeFromTheStoredTextOrTheInstallation) {
  const QString runtimeHost = root_.filePath("runtime/kestrune-pg");
  struct Case {
    const char* name;
    std::u16string stored;
    QString installedHost;
    std::vector<QString> fields;
    bool okEnabled;
  };
  // A stored text replaces the installation as a whole: without a port piece the port is empty,
  // not 6543, and an unreadable text empties all five fields. Escapes are undone, so a\'b\\c is
  // shown as a'b\c. The tab-separated words after the reordered settings reach none of the fields.
  const Case cases[] = {
      {"empty: the installation, per-user server", u"", "", {runtimeHost, "6543", "keeper", "s3cret", "books"}, true},
      {"empty: the installation's host", u"", "db.example", {"db.example", "6543", "keeper", "s3cret", "books"}, true},
      {"no port piece", u"host='h' user='u' password='p' dbname='d' ", "", {"h", "", "u", "p", "d"}, true},
      {"empty host piece", u"host='' port='1' user='u' password='p' dbname='d' ", "", {"", "1", "u", "p", "d"}, false},
      {"reordered among other settings",
       u"sslmode='disable' dbname='d' connect_timeout='5' password='p=|' port='7' user='u' host='/tmp/s' \tadmin\tpw",
       "",
       {"/tmp/s", "7", "u", "p=|", "d"},
       true},
      {"escaped values", u"host='h' port='1' user='u' password='a\\'b\\\\c' dbname='d' ", "",
       {"h", "1", "u", "a'b\\c", "d"}, true},
      {"unquoted values", u"host=/tmp/s port=7 user=u password=p dbname=d", "", {"/tmp/s", "7", "u", "p", "d"}, true},
      {"a text libpq cannot read", u"host='h' port='1' colour='red' ", "", {"", "", "", "", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(InfoBufferOption::LastConnectionString, c.stored);
    const auto dialog = Open(c.installedHost);
    EXPECT_EQ(ServerFields(*dialog), c.fields);
    // Holds even for the case with words after a tab: the login is taken from its own setting, not
    // from the connection text.
    EXPECT_TRUE(dialog->Item<QRadioButton>(IDC_CONN_NOLOGIN)->isChecked());
    EXPECT_FALSE(dialog->Item(IDC_CONN_LOGINUSER)->isEnabled());
    EXPECT_EQ(dialog->Button(IDOK)->isEnabled(), c.okEnabled);
  }
}

// OK needs server, database user and database (and with a login its name and
// password); port and database password may stay empty. The line under the
// fields names what is still needed.
TEST_F(ConnTest, OkNeedsTheNamedFieldsAndTheLineSaysWhichAreMissing) {
  struct Case {
    std::vector<int> emptied;
    bool withLogin;
    QString missing;  // empty: OK is enabled
  };
  // The last case empties the database password, yet the "password" it reports is the login's,
  // which starts empty. The database password is never asked for.
  const Case cases[] = {
      {{}, false, ""},
      {{IDC_CONN_PORT, IDC_CONN_DBPASSWORD}, false, ""},
      {{IDC_CONN_HOST}, false, "Still needed: server."},
      {{IDC_CONN_DBUSER, IDC_CONN_DBNAME, IDC_CONN_PORT}, false, "Still needed: database user, database."},
      {{}, true, "Still needed: user name, password."},
      {{IDC_CONN_HOST, IDC_CONN_DBPASSWORD}, true, "Still needed: server, user name, password."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing.toStdString());
    // With no connection text stored, the installation fills all server fields, so each case lacks
    // just what it empties.
    const auto dialog = Open("h");
    if (c.withLogin) Click(dialog->Item(IDC_CONN_WITHLOGIN));
    for (const int id : c.emptied) dialog->Item<QLineEdit>(id)->clear();
    EXPECT_EQ(dialog->Item<QLabel>(IDC_CONN_MISSING)->text(), c.missing);
    EXPECT_EQ(dialog->Button(IDOK)->isEnabled(), c.missing.isEmpty());
  }
  // Filled in by typing, the line empties and OK writes no empty pieces.
  const auto dialog = Open("h");
  dialog->Item<QLineEdit>(IDC_CONN_PORT)->clear();
  dialog->Item<QLineEdit>(IDC_CONN_DBPASSWORD)->clear();
  dialog->Item<QLineEdit>(IDC_CONN_DBNAME)->clear();
  EXPECT_FALSE(dialog->Button(IDOK)->isEnabled());
  Type(dialog->Item<QLineEdit>(IDC_CONN_DBNAME), "books");
  EXPECT_EQ(dialog->Item<QLabel>(IDC_CONN_MISSING)->text(), "");
  Click(dialog->Button(IDOK));
  EXPECT_EQ(dialog->result(), IDOK);
  // An empty port or password drops its whole piece, rather than writing port='', and each
  // remaining piece ends in a space.
  EXPECT_EQ(Text(InfoBufferOption::LastConnectionString), u"host='h' user='keeper' dbname='books' ");
}

TEST_F(ConnTest, RefusedCharactersNeverGetIn) {
  const auto dialog = Open();
  Click(dialog->Item(IDC_CONN_WITHLOGIN));
  for (const int id : {IDC_CONN_HOST, IDC_CONN_PORT, IDC_CONN_DBUSER, IDC_CONN_DBNAME, IDC_CONN_LOGINUSER}) {
    SCOPED_TRACE(id);
    auto* edit = dialog->Item<CEnhancedEdit>(id);
    const std::size_t beeps = beeps_.size();
    // Typing is checked key by key: the quote, the space and the backslash are refused with one
    // beep each, and the four digits stay.
    Type(edit, "1'2 3\\4");
    EXPECT_EQ(edit->text(), "1234");
    EXPECT_EQ(beeps_.size(), beeps + 3);
    edit->clear();
    // Pasted or inserted text is taken whole or not at all: 5'6 leaves the field empty instead of
    // giving 56.
    QApplication::clipboard()->setText("5'6");
    edit->paste();
    edit->insert("7\t8");
    edit->insert("9 0");
    edit->insert("1\\2");
    EXPECT_EQ(edit->text(), "");
  }
  // Passwords take every printable character, as where they are set; only
  // control characters, which no login could carry, stay out.
  for (const int id : {IDC_CONN_DBPASSWORD, IDC_CONN_LOGINPASSWORD}) {
    SCOPED_TRACE(id);
    auto* edit = dialog->Item<CEnhancedEdit>(id);
    const std::size_t beeps = beeps_.size();
    Type(edit, "Tide's \"Pass\",42;!\\");
    EXPECT_EQ(edit->text(), "Tide's \"Pass\",42;!\\");
    EXPECT_EQ(beeps_.size(), beeps);
    // Text beyond ASCII goes in with one insert and, like the typing above, adds no beep.
    edit->insert(QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x90\x9f"));
    edit->insert("7\t8");
    edit->insert("9\n0");
    EXPECT_EQ(edit->text(), QString::fromUtf8("Tide's \"Pass\",42;!\\\xc3\xa9\xe2\x82\xac\xf0\x9f\x90\x9f"));
    // The tab and the newline each refuse their whole insert, with one beep for each.
    EXPECT_EQ(beeps_.size(), beeps + 2);
  }
}

TEST_F(ConnTest, PasswordsReachTheTextsAsTyped) {
  const auto dialog = Open("h");
  Click(dialog->Item(IDC_CONN_WITHLOGIN));
  // Holds the characters that could break the quoting, and a "host=x" that would be read as a
  // setting of its own if the quoting failed. That is why the host is checked below too.
  const QString password = "a' b\"c,d\\e;f host=x";
  for (const int id : {IDC_CONN_DBPASSWORD, IDC_CONN_LOGINPASSWORD}) {
    // Removes the password that came from the installation, so the field holds only what is typed.
    dialog->Item<QLineEdit>(id)->clear();
    Type(dialog->Item<QLineEdit>(id), password);
  }
  Type(dialog->Item<QLineEdit>(IDC_CONN_LOGINUSER), "anna");
  Click(dialog->Button(IDOK));
  ASSERT_EQ(dialog->result(), IDOK);
  const std::u16string connection = Text(InfoBufferOption::LastConnectionString);
  // Reads the value back with the parser instead of comparing escaped text, so the test does not
  // depend on how the escapes are written.
  EXPECT_EQ(kestrune::ReadConnInfoValue(connection, u"password"), password.toStdU16String());
  EXPECT_EQ(kestrune::ReadConnInfoValue(connection, u"host"), u"h");
  // The login is name, tab, password, with no escaping. Password fields refuse tabs, so the text
  // can still be split.
  EXPECT_EQ(Text(InfoBufferOption::LoginCredentials), u"anna\t" + password.toStdU16String());
}

TEST_F(ConnTest, OkWritesTheServerTextAndTheLogin) {
  const auto dialog = Open("/tmp/kestrune-pg.Ab1");
  Click(dialog->Item(IDC_CONN_WITHLOGIN));
  EXPECT_FALSE(dialog->Button(IDOK)->isEnabled());
  Type(dialog->Item<QLineEdit>(IDC_CONN_LOGINUSER), "anna");
  // A name alone is not enough: OK stays off until the login password is there as well.
  EXPECT_FALSE(dialog->Button(IDOK)->isEnabled());
  Type(dialog->Item<QLineEdit>(IDC_CONN_LOGINPASSWORD), "pw=1");
  ASSERT_TRUE(dialog->Button(IDOK)->isEnabled());
  Click(dialog->Button(IDOK));
  EXPECT_EQ(dialog->result(), IDOK);
  EXPECT_EQ(Text(InfoBufferOption::LastConnectionString),
            u"host='/tmp/kestrune-pg.Ab1' port='6543' user='keeper' password='s3cret' dbname='books' ");
  EXPECT_EQ(Text(InfoBufferOption::LoginCredentials), u"anna\tpw=1");
}

TEST_F(ConnTest, WithoutLoginTheLoginIsEmptyEvenWithStaleFields) {
  SetText(InfoBufferOption::LoginCredentials, u"old\tone");
  const auto dialog = Open("h");
  Click(dialog->Item(IDC_CONN_WITHLOGIN));
  Type(dialog->Item<QLineEdit>(IDC_CONN_LOGINUSER), "anna");
  Type(dialog->Item<QLineEdit>(IDC_CONN_LOGINPASSWORD), "pw");
  // The chosen button decides, not the fields: the name and password typed above are ignored, and
  // the old stored login is replaced by an empty one.
  Click(dialog->Item(IDC_CONN_NOLOGIN));
  Click(dialog->Button(IDOK));
  EXPECT_EQ(dialog->result(), IDOK);
  EXPECT_EQ(Text(InfoBufferOption::LoginCredentials), u"");
}

TEST_F(ConnTest, OpensOnTheSessionsLoginWithoutItsPassword) {
  // std::pair turns the literals into pointers, so both entries have one type in spite of their
  // different lengths.
  for (const auto& [credentials, user] : {std::pair{u"anna\tpw", "anna"}, std::pair{u"", ""}}) {
    SetText(InfoBufferOption::LoginCredentials, credentials);
    const auto dialog = Open("h");
    const bool loggedIn = *user != '\0';
    EXPECT_EQ(dialog->Item<QRadioButton>(IDC_CONN_WITHLOGIN)->isChecked(), loggedIn) << user;
    EXPECT_EQ(dialog->Item<QRadioButton>(IDC_CONN_NOLOGIN)->isChecked(), !loggedIn) << user;
    EXPECT_EQ(dialog->Item<QLineEdit>(IDC_CONN_LOGINUSER)->text(), user);
    // The password is left out although the stored login has one, so the user must type it again.
    EXPECT_EQ(dialog->Item<QLineEdit>(IDC_CONN_LOGINPASSWORD)->text(), "");
    // OK waits for the password instead of logging out.
    EXPECT_EQ(dialog->Button(IDOK)->isEnabled(), !loggedIn) << user;
  }
}

TEST_F(ConnTest, CancelAndCloseChangeNothing) {
  SetText(InfoBufferOption::LastConnectionString, u"host='h' port='1' user='u' password='p' dbname='d' ");
  SetText(InfoBufferOption::LoginCredentials, u"anna\tpw");
  for (const bool escape : {false, true}) {
    const auto dialog = Open();
    // Gives the dialog an edit to throw away; without it the unchanged texts would prove little.
    Type(dialog->Item<QLineEdit>(IDC_CONN_HOST), "other");
    if (escape) QTest::keyClick(dialog.get(), Qt::Key_Escape);
    else Click(dialog->Button(IDCANCEL));
    EXPECT_EQ(dialog->result(), IDCANCEL);
    EXPECT_EQ(Text(InfoBufferOption::LastConnectionString), u"host='h' port='1' user='u' password='p' dbname='d' ");
    EXPECT_EQ(Text(InfoBufferOption::LoginCredentials), u"anna\tpw");
  }
}

TEST_F(ConnTest, AStoredValueThatTypingRefusesKeepsTheDialogOpen) {
  SetText(InfoBufferOption::LastConnectionString, u"host='my host' port='1' user='u' password='p' dbname='d' ");
  const auto dialog = Open();
  // OK is enabled because the needed fields are not empty. The space in the host is caught only on
  // the click, which beeps, stores nothing and leaves the dialog open.
  ASSERT_TRUE(dialog->Button(IDOK)->isEnabled());
  Click(dialog->Button(IDOK));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(beeps_.empty());
  EXPECT_EQ(Text(InfoBufferOption::LastConnectionString), u"host='my host' port='1' user='u' password='p' dbname='d' ");
  // No clear() is needed first: the stored result is exactly "myhost", so the typing replaced the
  // refused value.
  Type(dialog->Item<QLineEdit>(IDC_CONN_HOST), "myhost");
  Click(dialog->Button(IDOK));
  EXPECT_EQ(dialog->result(), IDOK);
  EXPECT_EQ(Text(InfoBufferOption::LastConnectionString), u"host='myhost' port='1' user='u' password='p' dbname='d' ");
}

}  // namespace
}  // namespace kestruneui::panes::test
