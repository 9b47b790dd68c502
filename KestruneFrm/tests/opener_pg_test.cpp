// The open procedure against the real server store on the throwaway server
// (run through scripts/with-postgres.sh; skipped without one): an empty
// database is set up, then opened with the administrator's login, and a
// wrong password is refused.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "LibraryOpener.h"
#include "frame_test_support.h"
#include "platform/testing/postgres.h"
#include "platform/text.h"

namespace kestrunefrm::test {
namespace {

// Sets up a new database through the opener, opens it with the login, then tries a wrong password
// on it. Exec creates and drops that database over a connection of its own, outside the opener's
// layers. The three Connect calls build on each other: the first creates the library, the second
// opens it, and the third must leave it open.
void Exec(const std::string& sql) {
  PGconn* server = PQconnectdb("dbname=postgres");
  // ASSERT_EQ returns from Exec only, so the calling test goes on after a failed connection.
  ASSERT_EQ(PQstatus(server), CONNECTION_OK) << PQerrorMessage(server);
  PGresult* result = PQexec(server, sql.c_str());
  EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(server);
  PQclear(result);
  PQfinish(server);
}

// The hooks have nothing to stop or redraw here, since no data server or views run in this test.
class NoHooks final : public LibraryOpenHooks {
  void StopWorkers() override {}
  void RestartServer() override {}
  void AfterOpen() override {}
  void ClearViews() override {}
};

TEST(OpenerServerTest, EmptyDatabaseIsSetUpThenOpenedWithTheLogin) {
  KESTRUNE_SKIP_WITHOUT_POSTGRES();
  UsePrivateFolders();
  // The process id keeps test runs at the same time from sharing a database.
  const std::string database = "kfrm_open_" + std::to_string(getpid());
  Exec("CREATE DATABASE " + database);
  {
    quor::RootPtr<IKestruneInfo> info = quor::CreateObject<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo");
    quor::RootPtr<IKestruneDataLayer> layer = quor::CreateObject<IKestruneDataLayer>(u"KestruneDLPG", u"IKestruneDataLayer");
    ASSERT_TRUE(info && layer);
    ScriptedDialogs dialogs;
    NoHooks hooks;
    MessageBoxRecorder boxes;
    LibraryOpenContext context;
    context.resources = Resources();
    context.info = info.get();
    context.dialogs = &dialogs;
    context.layer = layer.get();
    context.makeProbe = [] { return quor::CreateObject<IKestruneDataLayer>(u"KestruneDLPG", u"IKestruneDataLayer"); };
    context.hooks = &hooks;
    CLibraryOpener opener(std::move(context));

    SetBufferText(info.get(), InfoBufferOption::LastConnectionString, plat::Utf8ToUtf16("dbname='" + database + "'"));
    SetBufferText(info.get(), InfoBufferOption::LoginCredentials, u"admin\tadmin");
    // The first answer is for the connection dialog, the second for the setup dialog, which
    // supplies dialogs.setup.
    dialogs.answers = {1, 1};
    dialogs.setup = u"admin";
    // Creating the library does not open it; the next Connect does.
    EXPECT_EQ(opener.Connect(), kOpenCreated);
    EXPECT_TRUE(boxes.texts.empty());

    dialogs.answers = {1};
    EXPECT_EQ(opener.Connect(), OPEN_OK);
    EXPECT_EQ(IntCell(info.get(), InfoIntOption::ReadOnly), 0);
    EXPECT_EQ(IntCell(info.get(), InfoIntOption::LibraryOpen), 1);

    SetBufferText(info.get(), InfoBufferOption::LoginCredentials, u"admin\twrong");
    dialogs.answers = {1};
    EXPECT_EQ(opener.Connect(), OPEN_LOGIN_FAILED);
    EXPECT_EQ(boxes.texts, std::vector<std::u16string>{ResString(3036)});
    // The refused login leaves the library from the second Connect open.
    EXPECT_EQ(IntCell(info.get(), InfoIntOption::LibraryOpen), 1);
  }
  // The block above has released the info and layer pointers by now. FORCE ends sessions still
  // connected, which would otherwise make the drop fail.
  Exec("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
}

}  // namespace
}  // namespace kestrunefrm::test
