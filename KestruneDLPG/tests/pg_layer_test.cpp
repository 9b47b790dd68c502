// Opening, logging in to and creating a library on the server.
#include "PgLogin.h"
#include "pg_support.h"
#include "platform/text.h"

namespace pgtest {
namespace {
using kestrunedlpg::HashPassword;

// Check opens the fixture's one layer with a connection text and compares the return value, the
// result code and the conninfo the layer holds afterwards. Tests run tables of such cases in order
// on the same layer and database, so each row starts from what the row before it left. A separate
// Db connection prepares rows and looks at what was stored.
class PgLayerTest : public PgStoreTest {
protected:
  // The return value alone does not tell the outcomes apart: S_OK goes with an open library, a
  // database without one and a fresh creation.
  struct OpenCase {
    const char* name;
    std::u16string text;
    HRESULT hr;
    int result;
    bool stored;  // the conninfo is stored afterwards
  };

  // The ASSERT inside leaves only this function, so a table goes on with its next row after a
  // failure.
  void Check(const OpenCase& c) {
    SCOPED_TRACE(c.name);
    int result = -1;
    EXPECT_EQ(layer_->Open(c.text.c_str(), &result), c.hr);
    EXPECT_EQ(result, c.result);
    const char16_t* stored = nullptr;
    if (c.stored) {
      ASSERT_EQ(layer_->GetConnectionString(&stored), S_OK);
      // The stored text is the conninfo part alone, without the user and password that were in the
      // opened text.
      EXPECT_EQ(std::u16string(stored), Conninfo());
    } else {
      EXPECT_EQ(layer_->GetConnectionString(&stored), E_FAIL);
    }
  }
};

// These values pin the form in which libraries store their passwords. A change to HashPassword
// that alters them would lock users out of existing libraries.
TEST_F(PgLayerTest, HashPasswordMatchesTheKnownVectors) {
  EXPECT_EQ(HashPassword(u"admin"), "e184886298f7d571b76b5994ca060a4a");
  EXPECT_EQ(HashPassword(u"secret"), "8172699b5c1d435d155381f42b25a6e3");
  EXPECT_EQ(HashPassword(u""), "c27eae27449fc5d49ec897916fe5e940");
}

// A leading TAB is skipped and a run of them separates once, so an empty field cannot hold its
// place: the text after the double TAB becomes the user. A fifth field does not spill into the
// import path.
TEST_F(PgLayerTest, ConnectionTextSplitsAtRunsOfTabs) {
  const auto parts = kestrunedlpg::SplitConnectionText(u"\tdb=x\t\tpw\tuser2\t/p\textra");
  EXPECT_EQ(parts.conninfo, u"db=x");
  EXPECT_EQ(parts.user, u"pw");
  EXPECT_EQ(parts.password, u"user2");
  EXPECT_EQ(parts.importPath, u"/p");
  EXPECT_FALSE(kestrunedlpg::SplitConnectionText(u"\t\t").any);
}

// An empty message means the server is new enough. 80300 is the lowest number accepted and 80299,
// shown as 8.2.99, is refused.
TEST_F(PgLayerTest, ServerVersionGate) {
  HMODULE resources = nullptr;
  QuorGetResource(&resources);
  EXPECT_EQ(kestrunedlpg::ServerTooOldMessage(80300, resources), u"");
  EXPECT_EQ(kestrunedlpg::ServerTooOldMessage(150018, resources), u"");
  const std::u16string message = kestrunedlpg::ServerTooOldMessage(80299, resources);
  const auto lowest = message.find(u"8.3.0"), server = message.find(u"8.2.99");
  ASSERT_NE(lowest, std::u16string::npos) << plat::Utf16ToUtf8(message);
  ASSERT_NE(server, std::u16string::npos);
  // The message has to name the required version first and the server's own version after it.
  EXPECT_LT(lowest, server);
}

// The first table must run on an empty database and ends by creating the library. The second table
// needs that library and the user list inserted in between.
TEST_F(PgLayerTest, ProbeCreateAndLogIn) {
  // A host that starts with a slash is a socket directory. This one does not exist, so connecting
  // fails without a name lookup or a server.
  const std::u16string unreachable = u"host=/nonexistent-kestrune-socket port=1 dbname=x";
  // The password without a user is a probe because its two TABs count as one separator: "admin"
  // lands in the user field and the password stays empty.
  const OpenCase empty[] = {
      {"empty text", u"", E_FAIL, OPEN_CONNECT_FAILED, false},
      {"only TABs", u"\t\t\t", E_FAIL, OPEN_CONNECT_FAILED, false},
      {"no server", unreachable + u"\tadmin\tadmin", E_FAIL, OPEN_CONNECT_FAILED, false},
      {"probe of an empty database", Conninfo(), S_OK, OPEN_NOT_INITIALISED, true},
      {"user without password is a probe", Text(u"admin", u""), S_OK, OPEN_NOT_INITIALISED, true},
      {"password without user is a probe", Conninfo() + u"\t\tadmin", S_OK, OPEN_NOT_INITIALISED, true},
      {"creation", Text(u"admin", u"admin"), S_OK, OPEN_CREATED, false},
  };
  for (const OpenCase& c : empty) Check(c);
  IKestruneDataWorker* worker = nullptr;
  // Creation succeeds but stores no conninfo, so the layer gives out no worker until the library
  // is opened again.
  EXPECT_EQ(layer_->AcquireDataWorker(&worker), E_FAIL);
  EXPECT_EQ(worker, nullptr);
  EXPECT_TRUE(messageBoxes_.empty());

  Db db(Conninfo8());
  EXPECT_EQ(db.Scalar("SELECT VALUE FROM KESTRUNE_PROPERTIES WHERE NAME='admin';"), "e184886298f7d571b76b5994ca060a4a");
  // Bob's line is good; Admin is an ordinary user of the list; carol's hash
  // carries a second TAB and never matches; lines without a name or hash are
  // skipped.
  db.Exec("INSERT INTO KESTRUNE_PROPERTIES (NAME, VALUE) VALUES ('AdminUsers', E'\\tnoname\\nbob\\t" +
          HashPassword(u"secret") + "\\n\\nAdmin\\t" + HashPassword(u"admin") + "\\ncarol\\t" + HashPassword(u"x") +
          "\\tmore\\ndave\\t\\nerin');");
  // A refused login must also clear what the row before it stored: "wrong password" follows a
  // successful open and still expects no conninfo.
  const OpenCase library[] = {
      {"probe of a library", Conninfo(), S_OK, OPEN_OK, true},
      {"administrator", Text(u"admin", u"admin"), S_OK, OPEN_OK, true},
      {"import path is ignored", Text(u"admin", u"admin", u"/nowhere.kestrune"), S_OK, OPEN_OK, true},
      {"wrong password", Text(u"admin", u"wrong"), E_FAIL, OPEN_LOGIN_FAILED, false},
      {"listed user", Text(u"bob", u"secret"), S_OK, OPEN_OK, true},
      {"listed user, wrong password", Text(u"bob", u"admin"), E_FAIL, OPEN_LOGIN_FAILED, false},
      {"Admin is looked up in the list", Text(u"Admin", u"admin"), S_OK, OPEN_OK, true},
      {"hash with a second TAB", Text(u"carol", u"x"), E_FAIL, OPEN_LOGIN_FAILED, false},
      {"user not listed", Text(u"zoe", u"secret"), E_FAIL, OPEN_LOGIN_FAILED, false},
  };
  for (const OpenCase& c : library) Check(c);
}

// A login as admin needs exactly one admin row. The duplicate holds the right hash and is refused
// all the same, and the DELETE then removes both rows to test the case of none.
TEST_F(PgLayerTest, AdministratorRowMissingOrTwiceRefusesTheLogin) {
  CreateAndLogIn();
  Db db(Conninfo8());
  db.Exec("INSERT INTO KESTRUNE_PROPERTIES (NAME, VALUE) SELECT NAME, VALUE FROM KESTRUNE_PROPERTIES WHERE NAME='admin';");
  int result = -1;
  EXPECT_EQ(layer_->Open(Text(u"admin", u"admin").c_str(), &result), E_FAIL);
  EXPECT_EQ(result, OPEN_LOGIN_FAILED);
  db.Exec("DELETE FROM KESTRUNE_PROPERTIES WHERE NAME='admin';");
  EXPECT_EQ(layer_->Open(Text(u"admin", u"admin").c_str(), &result), E_FAIL);
  EXPECT_EQ(result, OPEN_LOGIN_FAILED);
}

// A database counts as a library only with a single CollectionVersion row that is not zero.
TEST_F(PgLayerTest, VersionZeroOrTwiceIsNoLibraryAndCreationFailsCleanly) {
  Db db(Conninfo8());
  db.Exec("CREATE TABLE KESTRUNE_PROPERTIES (NAME VARCHAR(512), VALUE VARCHAR(1024));"
          "INSERT INTO KESTRUNE_PROPERTIES VALUES ('CollectionVersion', '0');");
  int result = -1;
  EXPECT_EQ(layer_->Open(Conninfo().c_str(), &result), S_OK);
  EXPECT_EQ(result, OPEN_NOT_INITIALISED);
  // Both rows now hold a valid version, so only their number speaks against the library.
  db.Exec("UPDATE KESTRUNE_PROPERTIES SET VALUE='1'; INSERT INTO KESTRUNE_PROPERTIES VALUES ('CollectionVersion', '1');");
  EXPECT_EQ(layer_->Open(Conninfo().c_str(), &result), S_OK);
  EXPECT_EQ(result, OPEN_NOT_INITIALISED);
  // Creation meets the existing table: nothing of it stays, and it says so.
  EXPECT_EQ(layer_->Open(Text(u"admin", u"admin").c_str(), &result), E_FAIL);
  EXPECT_EQ(result, OPEN_SCHEMA_FAILED);
  // to_regclass gives NULL for a table that does not exist, which shows that the failed creation
  // left no items table.
  EXPECT_EQ(db.Scalar("SELECT to_regclass('kestrune_records') IS NULL;"), "t");
  // The two version rows are the test's own, so creation added no rows to the table it met.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM KESTRUNE_PROPERTIES;"), "2");
}

// Opening without a user gives a session that reads but does not write. The worker refuses its own
// write calls, and raw SQL, which it passes on as text, is stopped by the server.
TEST_F(PgLayerTest, ProbeOpenIsReadOnly) {
  CreateAndLogIn();
  int result = -1;
  ASSERT_EQ(layer_->Open(Conninfo().c_str(), &result), S_OK);
  ASSERT_EQ(result, OPEN_OK);
  IKestruneDataWorker* worker = Worker();
  ASSERT_NE(worker, nullptr);
  IKestruneRecord* contact = NewRecord(RECORD_TYPE_CONTACT);
  contact->SetString(KFIELD_CONTACT_NAME, u"Ann");
  EXPECT_EQ(worker->InsertRecords(&contact, 1), E_FAIL);
  EXPECT_EQ(worker->ModifyRecords(&contact, 1), E_FAIL);
  // A null list with a count of 0 asks for the removal of all records of the type.
  EXPECT_EQ(worker->RemoveRecords(RECORD_TYPE_ITEM, nullptr, 0), E_FAIL);
  EXPECT_EQ(worker->BeginManagedTransaction(), E_FAIL);
  contact->Release();
  // The server refuses writes of the session too.
  EXPECT_EQ(worker->ExecuteRawSQL("INSERT INTO KESTRUNE_CONTACTS (NAME) VALUES ('Eve');"), E_FAIL);
  EXPECT_EQ(Db(Conninfo8()).Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "0");
  IKestruneRecord* totals = nullptr;
  ASSERT_EQ(worker->AcquireHelperResult(&totals, QUERY_TOTALS, nullptr, nullptr), S_OK);
  // Reading still works: 9 is the number of categories a new library starts with.
  EXPECT_EQ(IntOf(totals, KFIELD_RATING), 9);
  worker->ReleaseHelperResult(&totals);
}

// A layer releases only workers it gave out. Handed a foreign one, it answers S_OK but leaves the
// pointer set, while the owning layer sets it to null.
TEST_F(PgLayerTest, WorkersStayWithTheirLayer) {
  CreateAndLogIn();
  IKestruneDataWorker* worker = Worker();
  ASSERT_NE(worker, nullptr);
  IKestruneDataLayer* other = nullptr;
  ASSERT_EQ(QuorCreate(u"KestruneDLPG", u"IKestruneDataLayer", &other), S_OK);
  IKestruneDataWorker* pointer = worker;
  EXPECT_EQ(other->ReleaseDataWorker(&pointer), S_OK);
  EXPECT_EQ(pointer, worker);
  other->Release();
  // 7 is an arbitrary mark that shows CheckIntegrity leaves its output alone.
  int ok = 7;
  EXPECT_EQ(layer_->CheckIntegrity(&ok), E_NOTIMPL);
  EXPECT_EQ(ok, 7);
  EXPECT_EQ(layer_->ReleaseDataWorker(&pointer), S_OK);
  EXPECT_EQ(pointer, nullptr);
  // The fixture's pointer must not outlive the worker that was just released.
  worker_ = nullptr;
  EXPECT_EQ(layer_->Close(), S_OK);
  EXPECT_EQ(layer_->AcquireDataWorker(&pointer), E_FAIL);
}

}  // namespace
}  // namespace pgtest
