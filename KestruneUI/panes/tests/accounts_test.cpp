// Accounts end to end against the throwaway server: the connection text, the
// creation of a library, the user administration and password changes, as
// the store then checks logins. Skipped without PGHOST.
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

#include <libpq-fe.h>

#include <functional>

#include "QuorPublished.h"
#include "panes/DlgAccounts.h"
#include "panes/DlgConn.h"
#include "panes/DlgLibInit.h"
#include "KestrunePassword.h"
#include "QuorPtr.h"
#include "panes/RunDialog.h"
#include "controls/MiniHtml.h"
#include "pane_support.h"
#include "platform/testing/postgres.h"
#include "platform/text.h"
#include "platform/ui/modal.h"

namespace kestruneui::panes::test {
namespace {

// A variable that is not set reads as an empty text.
QString Env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// Direct SQL on the test's database.
class Sql {
public:
  // libpq takes host, port and user from the PG environment variables, so the database name is
  // enough here. A failed connection is not reported at this point but shows up as a failed status
  // in Exec.
  explicit Sql(const std::string& database) : m_connection(PQconnectdb(("dbname=" + database).c_str())) {}
  ~Sql() { PQfinish(m_connection); }
  // The object owns its connection; a copy would finish the same connection twice.
  Sql(const Sql&) = delete;
  Sql& operator=(const Sql&) = delete;
  void Exec(const std::string& sql) {
    PGresult* result = PQexec(m_connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    // A command without rows answers PGRES_COMMAND_OK and a SELECT answers PGRES_TUPLES_OK. EXPECT
    // instead of ASSERT lets the function go on to free the result.
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQresultErrorMessage(result) << sql;
    PQclear(result);
  }
  // The VALUE of every property row of the name, in row order.
  std::vector<std::u16string> Values(const std::string& name) {
    std::vector<std::u16string> values;
    const char* parameters[] = {name.c_str()};
    // The name travels as a parameter and needs no quoting. ctid is the physical place of a row,
    // so a row that has been updated can move in this order.
    PGresult* result = PQexecParams(m_connection, "SELECT VALUE FROM KESTRUNE_PROPERTIES WHERE NAME=$1 ORDER BY ctid;",
                                    1, nullptr, parameters, nullptr, nullptr, 0);
    // PQgetvalue points into the result, so each value is converted before PQclear. Without a
    // matching row the vector stays empty.
    for (int row = 0; row < PQntuples(result); ++row) values.push_back(plat::Utf8ToUtf16(PQgetvalue(result, row, 0)));
    PQclear(result);
    return values;
  }

private:
  PGconn* m_connection;
};

// Gives each test a database of its own, created in SetUp and dropped in TearDown. The helpers
// open data layers on it, publish one as the current library and drive the dialogs through
// RunDialog.
class AccountsTest : public PaneTest {
protected:
  void SetUp() override {
    PaneTest::SetUp();
    // A skip here leaves database_ empty. TearDown still runs after it, which is why the drop
    // there is conditional.
    KESTRUNE_SKIP_WITHOUT_POSTGRES();
    static int counter = 0;
    // The process id separates runs that share a server and the counter separates the tests of one
    // run: kp_4711_0, then kp_4711_1.
    database_ = "kp_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    // The new database cannot be the one connected to while creating it, so the command goes
    // through "postgres"; the temporary disconnects at the end of the statement.
    Sql("postgres").Exec("CREATE DATABASE " + database_ + ";");
    // The quoting, the order of the keys and the closing blank matter, because the connection
    // dialog's text is compared with this one exactly. It holds no login; LogIn appends that.
    server_ = u"host='" + Env("PGHOST").toStdU16String() + u"' port='" + Env("PGPORT").toStdU16String() + u"' user='" +
              Env("PGUSER").toStdU16String() + u"' password='unused' dbname='" + plat::Utf8ToUtf16(database_) + u"' ";
  }
  void TearDown() override {
    plat::SetModalHooks({});
    // Unpublished before the layers are released, so no published pointer refers to a destroyed
    // layer.
    quor::Unpublish<IKestruneDataLayer>();
    layers_.clear();
    // FORCE ends sessions that are still open on the database, which would otherwise make the drop
    // fail.
    if (!database_.empty()) Sql("postgres").Exec("DROP DATABASE " + database_ + " WITH (FORCE);");
    PaneTest::TearDown();
  }

  // Opens a new data layer with the text; answers the open result.
  int Open(const std::u16string& text) {
    auto layer = quor::CreateObject<IKestruneDataLayer>(u"KestruneDLPG", u"IKestruneDataLayer");
    EXPECT_NE(layer, nullptr);
    // Stays -1 if Open writes no result.
    int result = -1;
    layer->Open(text.c_str(), &result);
    // The layer is kept whatever the result was: Become publishes its plain pointer, which has to
    // stay valid until TearDown.
    layers_.push_back(std::move(layer));
    return result;
  }
  int LogIn(const std::u16string& user, const std::u16string& password) {
    // Three fields parted by tabs: the connection text, the user and the password.
    return Open(server_ + u'\t' + user + u'\t' + password);
  }
  // Logs in, publishes that layer as the frame does, and sets the login.
  void Become(const std::u16string& user, const std::u16string& password) {
    // Each call opens one more layer, so layers_.back() below is the one that has just logged in.
    // On failure ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(LogIn(user, password), OPEN_OK);
    quor::Unpublish<IKestruneDataLayer>();
    quor::Publish<IKestruneDataLayer>(layers_.back().get());
    // The dialogs read the current user from this text, so it has to name the same login as the
    // published layer.
    SetText(InfoBufferOption::LoginCredentials, user + u'\t' + password);
    Int(InfoIntOption::ReadOnly) = 0;
  }
  void CreateLibrary(const std::u16string& adminPassword) {
    // The same three fields with MA in the user's place create the library; the password given
    // becomes that of "admin", as the later logins show.
    ASSERT_EQ(Open(server_ + u"\tMA\t" + adminPassword), OPEN_CREATED);
  }

  // Runs the dialog through the pool entry, driven by `drive` once shown.
  int Run(UINT id, const std::function<void(QDialog*)>& drive, INT_PTR param = 0) {
    plat::ModalHooks hooks;
    int shown = 0;
    // Replaces the modal loop: the dialog is shown, `drive` types and clicks, and the end code is
    // read straight after. `drive` must therefore close the dialog itself.
    hooks.runDialog = [&](QDialog* dialog) {
      ++shown;
      Show(*dialog);
      drive(dialog);
      if (dialog->isVisible()) ADD_FAILURE() << "the dialog was left open";
      return dialog->result();
    };
    plat::SetModalHooks(hooks);
    int result = -99;
    EXPECT_EQ(RunDialog(nullptr, id, param, &result), S_OK);
    // Removed before `shown` and `drive`, which the hook holds by reference, go out of scope.
    plat::SetModalHooks({});
    // 0 tells the test that RunDialog answered without showing a dialog.
    shownDialogs_ = shown;
    return result;
  }
  template <class T = QWidget>
  static T* At(QDialog* dialog, int id) {
    return dialog->findChild<T*>(QString::number(id));
  }
  static void TypeInto(QDialog* dialog, int id, const QString& text) { Type(At<QLineEdit>(dialog, id), text); }
  static QStringList Listed(QDialog* dialog) {
    QStringList names;
    auto* list = At<QListWidget>(dialog, IDC_ACCOUNT_LIST);
    for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
    return names;
  }

  std::string database_;
  std::u16string server_;
  // Owns the layers opened during the test; the published data layer is one of them.
  std::vector<quor::RootPtr<IKestruneDataLayer>> layers_;
  int shownDialogs_ = 0;
};

// Takes one library from the first connection to the deletion of a user. The steps share the
// database, the connection text and the buffer, and each starts from the accounts and passwords
// its predecessors left, so their order is fixed.
TEST_F(AccountsTest, AccountsEndToEnd) {
  std::u16string connection;
  char16_t buffer[kLibInitBufferSize] = {};
  const std::u16string anna = u"anna";
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"191 typed for the test server gives the exact text",
       [&] {
         const int result = Run(IDD_CONN, [&](QDialog* d) {
           TypeInto(d, IDC_CONN_HOST, Env("PGHOST"));
           TypeInto(d, IDC_CONN_PORT, Env("PGPORT"));
           TypeInto(d, IDC_CONN_DBUSER, Env("PGUSER"));
           TypeInto(d, IDC_CONN_DBPASSWORD, "unused");
           TypeInto(d, IDC_CONN_DBNAME, QString::fromStdString(database_));
           Click(At(d, IDOK));
         });
         EXPECT_EQ(result, IDOK);
         // Stored by the dialog on OK; the next steps open the library with this text, not with
         // server_.
         connection = Text(InfoBufferOption::LastConnectionString);
         EXPECT_EQ(connection, server_);
         EXPECT_EQ(Text(InfoBufferOption::LoginCredentials), u"");
       }},
      {"the probe answers 10", [&] { EXPECT_EQ(Open(connection), OPEN_NOT_INITIALISED); }},
      {"192 and \"\\tMA\\t\" create (12)",
       [&] {
         const int result = Run(
             IDD_LIBINIT,
             [](QDialog* d) {
               TypeInto(d, IDC_LIBINIT_PASSWORD, "Adm1n");
               TypeInto(d, IDC_LIBINIT_REPEAT, "Adm1n");
               Click(At(d, IDOK));
             },
             reinterpret_cast<INT_PTR>(buffer));
         EXPECT_EQ(result, IDOK);
         // What the dialog left in the buffer becomes the password field. The answer OPEN_CREATED
         // shows that the library is made by this call and not by the dialog.
         EXPECT_EQ(Open(connection + u"\tMA\t" + buffer), OPEN_CREATED);
       }},
      {"admin logs in (0)", [&] { Become(u"admin", u"Adm1n"); }},
      {"222 adds anna, anna logs in",
       [&] {
         // Emptied so that the check at the end of the step counts the beeps of this dialog alone.
         beeps_.clear();
         const auto caption = [](QDialog* d) { return At<CMiniHtmlCtrl>(d, IDC_ACCOUNT_CAPTION)->WindowText(); };
         const int result = Run(IDD_USERADMIN, [&](QDialog* d) {
           EXPECT_TRUE(caption(d).contains("The library has 1 account, the administrator's.")) << caption(d).toStdString();
           TypeInto(d, IDC_ACCOUNT_NEWUSER, "anna");
           TypeInto(d, IDC_ACCOUNT_PASSWORD, "a!p w");
           TypeInto(d, IDC_ACCOUNT_REPEAT, "a!p w");
           Click(At(d, IDC_ACCOUNT_ADD));
           EXPECT_EQ(Listed(d), QStringList({"[admin]", "anna"}));
           EXPECT_TRUE(caption(d).contains("The library has 2 accounts.")) << caption(d).toStdString();
           // The stored user's name and password do not stay in the fields.
           for (const int id : {IDC_ACCOUNT_NEWUSER, IDC_ACCOUNT_PASSWORD, IDC_ACCOUNT_REPEAT})
             EXPECT_EQ(At<QLineEdit>(d, id)->text(), "") << id;
           EXPECT_FALSE(At(d, IDC_ACCOUNT_ADD)->isEnabled());
           Click(At(d, IDOK));
         });
         EXPECT_EQ(result, 0);
         // One row holds the users as name, tab and hash. The administrator appears in the
         // dialog's list but not in this value.
         EXPECT_EQ(Sql(database_).Values("AdminUsers"),
                   std::vector<std::u16string>{u"anna\t" + kestrune::HashPassword(u"a!p w")});
         EXPECT_EQ(LogIn(anna, u"a!p w"), OPEN_OK);
         EXPECT_TRUE(beeps_.empty()) << "punctuation and blanks are refused nowhere in a password";
       }},
      {"223 as anna: old password 8, new 0, only AdminUsers changed, the login kept current",
       [&] {
         Become(anna, u"a!p w");
         // Here the kept connection carries a login as well, so the step can check that the
         // password change reaches both stored copies.
         SetText(InfoBufferOption::LastConnectionString, server_ + u"\tanna\ta!p w");
         // Taken before the change, to show afterwards that a user's new password leaves the
         // administrator's row alone.
         const auto admin = Sql(database_).Values("admin");
         boxes_.clear();
         const int result = Run(IDD_CHANGEPASSWORD, [&](QDialog* d) {
           TypeInto(d, IDC_ACCOUNT_CURRENT, "wrong");
           TypeInto(d, IDC_ACCOUNT_PASSWORD, "bpw1");
           TypeInto(d, IDC_ACCOUNT_REPEAT, "bpw1");
           // A wrong current password is said so, and nothing is stored.
           Click(At(d, IDOK));
           EXPECT_TRUE(d->isVisible());
           EXPECT_EQ(boxes_, std::vector<std::u16string>{ResString(IDS_WRONGCURRENTPASSWORD).toStdU16String()});
           // The old password still opens the library, so the refused attempt has stored nothing.
           EXPECT_EQ(LogIn(anna, u"a!p w"), OPEN_OK);
           // The new password and its repeat are still in their fields from the first attempt, so
           // correcting the current one is enough.
           TypeInto(d, IDC_ACCOUNT_CURRENT, "a!p w");
           Click(At(d, IDOK));
         });
         EXPECT_EQ(result, IDOK);
         // The first box is the refusal and the second the confirmation.
         ASSERT_EQ(boxes_.size(), 2u);
         EXPECT_EQ(boxes_.back(), ResString(IDS_PASSWORDCHANGED).toStdU16String());
         EXPECT_EQ(LogIn(anna, u"a!p w"), OPEN_LOGIN_FAILED);
         EXPECT_EQ(LogIn(anna, u"bpw1"), OPEN_OK);
         EXPECT_EQ(Sql(database_).Values("admin"), admin);
         // Still logged in: the login of this run and the one kept with the
         // connection take the new password.
         EXPECT_EQ(Text(InfoBufferOption::LoginCredentials), u"anna\tbpw1");
         EXPECT_EQ(Text(InfoBufferOption::LastConnectionString), server_ + u"\tanna\tbpw1");
         EXPECT_EQ(Open(Text(InfoBufferOption::LastConnectionString)), OPEN_OK);
       }},
      {"223 as admin changes only \"admin\"",
       [&] {
         Become(u"admin", u"Adm1n");
         // The reverse of the step before: now the users' row must stay the same while the "admin"
         // row changes.
         const auto users = Sql(database_).Values("AdminUsers");
         const int result = Run(IDD_CHANGEPASSWORD, [](QDialog* d) {
           TypeInto(d, IDC_ACCOUNT_CURRENT, "Adm1n");
           TypeInto(d, IDC_ACCOUNT_PASSWORD, "Adm2n");
           TypeInto(d, IDC_ACCOUNT_REPEAT, "Adm2n");
           Click(At(d, IDOK));
         });
         EXPECT_EQ(result, IDOK);
         // The administrator's row holds the bare hash, without a name and a tab in front.
         EXPECT_EQ(Sql(database_).Values("admin"), std::vector<std::u16string>{kestrune::HashPassword(u"Adm2n")});
         EXPECT_EQ(Sql(database_).Values("AdminUsers"), users);
         EXPECT_EQ(LogIn(u"admin", u"Adm1n"), OPEN_LOGIN_FAILED);
       }},
      {"deleting anna stores \"\" and her login fails",
       [&] {
         // Logs in with the password the previous step has set.
         Become(u"admin", u"Adm2n");
         Run(IDD_USERADMIN, [](QDialog* d) {
           At<QListWidget>(d, IDC_ACCOUNT_LIST)->setCurrentRow(0);
           EXPECT_FALSE(At(d, IDC_ACCOUNT_DELETE)->isEnabled()) << "[admin] cannot be deleted";
           At<QListWidget>(d, IDC_ACCOUNT_LIST)->setCurrentRow(1);
           Click(At(d, IDC_ACCOUNT_DELETE));
           EXPECT_EQ(Listed(d), QStringList({"[admin]"}));
           // Left with Cancel on purpose of the check below: the deletion must be in the store
           // although OK was not pressed.
           Click(At(d, IDCANCEL));
         });
         // Deleting the last user keeps the row and empties its value.
         EXPECT_EQ(Sql(database_).Values("AdminUsers"), std::vector<std::u16string>{u""});
         EXPECT_EQ(LogIn(anna, u"bpw1"), OPEN_LOGIN_FAILED);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    // An ASSERT inside a step returns from that step's function only. Without this check the
    // following steps would run on a state that was not reached.
    if (HasFatalFailure()) return;
  }
}

TEST_F(AccountsTest, UserAdministrationRepairsTheRowsAndRefusesBadNames) {
  CreateLibrary(u"pw");
  Become(u"admin", u"pw");
  Sql sql(database_);
  // A new library has no user row yet.
  sql.Exec("INSERT INTO KESTRUNE_PROPERTIES (NAME, VALUE) VALUES ('AdminUsers', E'a\\th1\\nb\\th2');");
  // The second row names b again with another hash. The repaired list must keep the first one, h2,
  // and add c from this row.
  sql.Exec("INSERT INTO KESTRUNE_PROPERTIES (NAME, VALUE) VALUES ('AdminUsers', E'b\\th3\\nc\\th4');");
  Run(IDD_USERADMIN, [](QDialog* d) {
    EXPECT_EQ(Listed(d), QStringList({"[admin]", "a", "b", "c"}));
    // Valid passwords are filled in first, so that the name alone decides whether Add is enabled.
    TypeInto(d, IDC_ACCOUNT_PASSWORD, "pw");
    TypeInto(d, IDC_ACCOUNT_REPEAT, "pw");
    // "Admin" and "ADMIN" show that the administrator's name is refused in other cases too, and
    // "b" is already in the list.
    for (const char* name : {"Admin", "ADMIN", "sysadmin", "b"}) {
      TypeInto(d, IDC_ACCOUNT_NEWUSER, name);
      EXPECT_FALSE(At(d, IDC_ACCOUNT_ADD)->isEnabled()) << name;
    }
    TypeInto(d, IDC_ACCOUNT_NEWUSER, "d");
    EXPECT_TRUE(At(d, IDC_ACCOUNT_ADD)->isEnabled());
    // The repeat differs only in case, which must count as a different password.
    TypeInto(d, IDC_ACCOUNT_REPEAT, "PW");
    EXPECT_FALSE(At(d, IDC_ACCOUNT_ADD)->isEnabled());
    Click(At(d, IDOK));
  });
  // Both rows have become one, with the users in the order a, b, c.
  EXPECT_EQ(sql.Values("AdminUsers"), std::vector<std::u16string>{u"a\th1\nb\th2\nc\th4"});

  // With no row at all, opening the dialog and leaving it with OK must create one with an empty
  // value.
  sql.Exec("DELETE FROM KESTRUNE_PROPERTIES WHERE NAME='AdminUsers';");
  Run(IDD_USERADMIN, [](QDialog* d) { Click(At(d, IDOK)); });
  EXPECT_EQ(sql.Values("AdminUsers"), std::vector<std::u16string>{u""});
}

TEST_F(AccountsTest, AFailedWriteIsReportedAndTheStoredListShown) {
  CreateLibrary(u"pw");
  Become(u"admin", u"pw");
  // Ten users of 60 characters fill most of the 1024 characters of a value.
  std::u16string list;
  // Each user takes 60 + 1 + 32 = 93 characters, so ten with 9 line breaks make 939. One more with
  // a name of 60 and a hash of 32 adds 94 and gives 1033, above the 1024.
  for (int i = 0; i < 10; ++i)
    list += (i ? u"\n" : u"") + std::u16string(59, u'u') + char16_t(u'0' + i) + u"\t" + std::u16string(32, u'f');
  Sql sql(database_);
  // The tabs and line breaks are already in the text as characters, so the literal needs no
  // escapes, unlike the rows written by hand in the test above.
  sql.Exec("INSERT INTO KESTRUNE_PROPERTIES (NAME, VALUE) VALUES ('AdminUsers', '" + plat::Utf16ToUtf8(list) + "');");
  Run(IDD_USERADMIN, [](QDialog* d) {
    TypeInto(d, IDC_ACCOUNT_NEWUSER, QString(60, 'n'));
    TypeInto(d, IDC_ACCOUNT_PASSWORD, "pw");
    TypeInto(d, IDC_ACCOUNT_REPEAT, "pw");
    Click(At(d, IDC_ACCOUNT_ADD));
    // [admin] and the ten stored users: the one that could not be saved is not listed.
    EXPECT_EQ(Listed(d).size(), 11);
    // What was refused stays in the fields, to try again.
    EXPECT_EQ(At<QLineEdit>(d, IDC_ACCOUNT_NEWUSER)->text(), QString(60, 'n'));
    EXPECT_EQ(At<QLineEdit>(d, IDC_ACCOUNT_PASSWORD)->text(), "pw");
    Click(At(d, IDOK));
  });
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], ResString(IDS_ACCOUNTNOTSAVED).toStdU16String());
  // The failed write has left the stored value exactly as it was.
  EXPECT_EQ(sql.Values("AdminUsers"), std::vector<std::u16string>{list});
}

TEST_F(AccountsTest, ChangingThePasswordOfAnUnlistedUserKeepsTheDialogOpen) {
  CreateLibrary(u"pw");
  Become(u"admin", u"pw");
  // This user is neither the administrator nor in the stored list. The password here equals the
  // one typed as current, so the refusal comes from the missing entry.
  SetText(InfoBufferOption::LoginCredentials, u"ghost\told");
  const int result = Run(IDD_CHANGEPASSWORD, [](QDialog* d) {
    TypeInto(d, IDC_ACCOUNT_CURRENT, "old");
    TypeInto(d, IDC_ACCOUNT_PASSWORD, "new");
    TypeInto(d, IDC_ACCOUNT_REPEAT, "new");
    Click(At(d, IDOK));
    EXPECT_TRUE(d->isVisible());
    Click(At(d, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], ResString(IDS_ACCOUNTNOTLISTED).toStdU16String());
  // The refused change must not create a row for the unknown user.
  EXPECT_TRUE(Sql(database_).Values("AdminUsers").empty());
}

TEST_F(AccountsTest, UserAdministrationOpensOnlyForTheAdministratorWithWriteAccess) {
  CreateLibrary(u"pw");
  Become(u"admin", u"pw");
  struct Case {
    const char* name;
    std::u16string login;
    int readOnly;
    bool opens;
  };
  // The published layer stays the administrator's in all four cases; only the login text and the
  // read-only flag vary.
  const Case cases[] = {
      {"admin", u"admin\tpw", 0, true},
      {"admin read-only", u"admin\tpw", 1, false},
      {"another user", u"anna\tpw", 0, false},
      {"no login", u"", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The boxes are counted per case, so those of the case before have to go.
    boxes_.clear();
    SetText(InfoBufferOption::LoginCredentials, c.login);
    Int(InfoIntOption::ReadOnly) = c.readOnly;
    // The answer is 0 for an opened and a refused dialog alike; the number of shown dialogs and of
    // boxes tells the two apart.
    EXPECT_EQ(Run(IDD_USERADMIN, [](QDialog* d) { Click(At(d, IDOK)); }), 0);
    EXPECT_EQ(shownDialogs_, c.opens ? 1 : 0);
    EXPECT_EQ(boxes_.size(), c.opens ? 0u : 1u);
  }
}

TEST_F(AccountsTest, WithoutALibraryTheUserListCannotBeChanged) {
  // Passes the administrator check, so the dialog opens, but neither CreateLibrary nor Become has
  // run and no data layer is published.
  SetText(InfoBufferOption::LoginCredentials, u"admin\tpw");
  Int(InfoIntOption::ReadOnly) = 0;
  Run(IDD_USERADMIN, [](QDialog* d) {
    EXPECT_EQ(Listed(d), QStringList({"[admin]"}));
    TypeInto(d, IDC_ACCOUNT_NEWUSER, "anna");
    TypeInto(d, IDC_ACCOUNT_PASSWORD, "pw");
    TypeInto(d, IDC_ACCOUNT_REPEAT, "pw");
    // The three fields would be accepted with a library open, so its absence is what keeps Add
    // disabled.
    EXPECT_FALSE(At(d, IDC_ACCOUNT_ADD)->isEnabled());
    Click(At(d, IDOK));
  });
}

}  // namespace
}  // namespace kestruneui::panes::test
