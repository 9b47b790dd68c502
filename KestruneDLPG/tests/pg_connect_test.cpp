// Connection texts as the connection dialog writes them reach the server
// value by value: quotes, backslashes, blanks and pieces of connection text
// inside a password, a user or a database name arrive as typed and change
// no other setting.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "KestruneConnInfo.h"
#include "PgSupport.h"
#include "pg_support.h"
#include "platform/testing/postgres.h"
#include "platform/text.h"

namespace pgtest {
namespace {

// Lets unique_ptr close a connection at the end of its scope; a null pointer from a refused
// connection never reaches PQfinish.
struct Finish {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, Finish>;

// Each value serves as password, role name and database name in turn, so it must be non-empty and
// fit PostgreSQL's 63-byte limit for names. The trailing backslash could swallow a closing quote,
// and the last value includes a character that takes two UTF-16 units.
const std::u16string kHostileValues[] = {
    u"it's",           u"say \"hi\"",       u"back\\slash\\", u"x' host='/nowhere",
    u"pw host=/nowhere port=1", u"a;b, c d", u"\\'",           u"' dbname='postgres",
    u" ",              u"\u00e4\u00df\U0001F600",
};

std::string Env(const char* name, const char* fallback) {
  // A variable that is set but empty counts as unset, so an empty PGPORT still gives 5432.
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// The text the connection dialog writes for these fields.
std::string DialogText(const std::u16string& user, const std::u16string& password, const std::u16string& dbname) {
  std::u16string text;
  kestrune::AppendConnInfoPiece(text, u"host", plat::Utf8ToUtf16(Env("PGHOST", "")));
  kestrune::AppendConnInfoPiece(text, u"port", plat::Utf8ToUtf16(Env("PGPORT", "5432")));
  kestrune::AppendConnInfoPiece(text, u"user", user);
  kestrune::AppendConnInfoPiece(text, u"password", password);
  kestrune::AppendConnInfoPiece(text, u"dbname", dbname);
  return plat::Utf16ToUtf8(text);
}

std::string Quoted(PGconn* connection, const std::string& text, bool identifier) {
  // Identifiers get double quotes and literals single ones, with inner quotes doubled: it's
  // becomes 'it''s' as a literal. If libpq cannot quote the text, the result is empty.
  char* quoted = identifier ? PQescapeIdentifier(connection, text.c_str(), text.size())
                            : PQescapeLiteral(connection, text.c_str(), text.size());
  std::string result = quoted ? quoted : "";
  PQfreemem(quoted);
  return result;
}

std::string Query(PGconn* connection, const char* sql) {
  PGresult* result = PQexec(connection, sql);
  // The value is copied into a string before PQclear frees the result it points into. Anything but
  // exactly one row gives "<failed>", which then shows up in the caller's comparison.
  const std::string value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1 ? PQgetvalue(result, 0, 0) : "<failed>";
  PQclear(result);
  return value;
}

// Checks that the connection went where the text said and as whom.
void ExpectSettings(PGconn* connection, const std::string& user, const std::string& dbname) {
  // A failed ASSERT leaves only this function, so callers must test the connection themselves
  // before using it further.
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(PQhost(connection), Env("PGHOST", ""));
  EXPECT_EQ(PQport(connection), Env("PGPORT", "5432"));
  // Asks the server rather than libpq, so the comparison covers what actually arrived there.
  EXPECT_EQ(Query(connection, "SELECT current_user;"), user);
  EXPECT_EQ(Query(connection, "SELECT current_database();"), dbname);
}

// Keeps an administrator's connection open for the whole test and undoes the test's changes to the
// server: the access rule in hbaLine_ and the statements in cleanup_.
class PgConnectTest : public ::testing::Test {
protected:
  void SetUp() override {
    KESTRUNE_SKIP_WITHOUT_POSTGRES();
    admin_ = std::make_unique<Db>("dbname=postgres");
  }

  void TearDown() override {
    // TearDown also runs when SetUp stopped early. hbaLine_ and cleanup_ are then both empty, so a
    // null admin_ is not touched.
    if (!hbaLine_.empty()) {
      RewriteHba([&](const std::string& text) {
        const std::size_t at = text.find(hbaLine_);
        return at == std::string::npos ? text : text.substr(0, at) + text.substr(at + hbaLine_.size());
      });
    }
    for (const std::string& sql : cleanup_) admin_->Exec(sql);
  }

  // The server checks the password of `role` from now on (SCRAM), the other
  // roles keep their access. Waits until the server has read its new rules.
  void RequirePassword(const std::string& role) {
    // The rule goes to the front because the server applies the first one that matches; "local"
    // covers Unix-domain socket connections only. It is recorded before the file is written, so
    // TearDown can take out exactly this text.
    hbaLine_ = "local all " + role + " scram-sha-256\n";
    ASSERT_TRUE(RewriteHba([&](const std::string& text) { return hbaLine_ + text; }));
    const std::string wrong = DialogText(plat::Utf8ToUtf16(role), u"not the password", u"postgres");
    // A reload takes effect some time after it is requested, so a wrong password is tried until it
    // is refused: up to 100 tries with 100 ms pauses, about 10 seconds.
    for (int tries = 0; tries < 100; ++tries) {
      const Connection refused(kestrunedlpg::Connect(wrong));
      if (!refused) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    FAIL() << "the server did not start checking the password of " << role;
  }

  template <class Change>
  bool RewriteHba(Change change) {
    // The server names its own rules file, so the test must run on the same machine with write
    // access to it. The file is read completely before the next stream truncates it.
    const std::string path = admin_->Scalar("SHOW hba_file;");
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    std::ofstream out(path, std::ios::trunc);
    out << change(text.str());
    // Closing flushes the buffered text, so the check below also catches errors that appear only
    // then.
    out.close();
    if (!out) {
      ADD_FAILURE() << "the server's access rules " << path << " cannot be written";
      return false;
    }
    admin_->Scalar("SELECT pg_reload_conf();");
    return true;
  }

  std::unique_ptr<Db> admin_;
  std::string hbaLine_;
  std::vector<std::string> cleanup_;
};

TEST_F(PgConnectTest, HostileValuesReachTheServerAsTyped) {
  const std::string role = "kt_password_" + std::to_string(getpid());
  admin_->Exec("CREATE ROLE " + role + " LOGIN;");
  // IF EXISTS lets this cleanup pass even when the role is already gone.
  cleanup_.push_back("DROP ROLE IF EXISTS " + role + ";");
  RequirePassword(role);
  const std::u16string role16 = plat::Utf8ToUtf16(role);

  for (const std::u16string& value : kHostileValues) {
    const std::string typed = plat::Utf16ToUtf8(value);
    SCOPED_TRACE("value [" + typed + "]");
    // As the password: the server takes it, and takes nothing less.
    admin_->Exec("ALTER ROLE " + role + " PASSWORD " + Quoted(admin_->get(), typed, false) + ";");
    const Connection withPassword(kestrunedlpg::Connect(DialogText(role16, value, u"postgres")));
    ExpectSettings(withPassword.get(), role, "postgres");
    if (withPassword) {
      EXPECT_EQ(PQpass(withPassword.get()), typed);
    }
    // One character too many must be refused; otherwise the successful login above would not prove
    // that the password was checked.
    EXPECT_EQ(Connection(kestrunedlpg::Connect(DialogText(role16, value + u"x", u"postgres"))), nullptr);

    // As the user and the database name.
    const std::string name = Quoted(admin_->get(), typed, true);
    // The password rule names only the first role, so this one logs in under the server's existing
    // rules and its password does not matter.
    admin_->Exec("CREATE ROLE " + name + " LOGIN;");
    admin_->Exec("CREATE DATABASE " + name + " OWNER " + name + ";");
    {
      // The inner block closes this connection before DROP DATABASE, which fails while a session
      // is using the database. The database goes before the role, since a role that still owns one
      // cannot be dropped.
      const Connection asNamed(kestrunedlpg::Connect(DialogText(value, u"unused", value)));
      ExpectSettings(asNamed.get(), typed, typed);
    }
    admin_->Exec("DROP DATABASE " + name + ";");
    admin_->Exec("DROP ROLE " + name + ";");
  }
}

TEST_F(PgConnectTest, UnreadableTextsOpenNothing) {
  // These are an unclosed quote, an unknown setting name, and a tab followed by further text; each
  // must give a null connection.
  for (const char* text : {"host='unclosed", "colour='red'", "dbname=postgres\tadmin"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Connection(kestrunedlpg::Connect(text)), nullptr);
  }
  // Other forms libpq reads still connect.
  for (const std::string& text : {std::string("dbname=postgres"), "postgresql:///postgres?host=" + Env("PGHOST", "")}) {
    SCOPED_TRACE(text);
    const Connection connection(kestrunedlpg::Connect(text));
    // Neither text names a user, so libpq takes it from PGUSER.
    ExpectSettings(connection.get(), Env("PGUSER", "postgres"), "postgres");
  }
}

}  // namespace
}  // namespace pgtest
