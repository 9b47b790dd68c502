// The SQLite library file: opening, creating, schema, upgrade, integrity,
// the busy rule and the data layer's workers.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>

#include "sqlite_support.h"

namespace sqlitetest {
namespace {
namespace fs = std::filesystem;

// Gives the tests an Open whose HRESULT is checked and whose result number comes back, so a case
// can tell why an open was refused and not just that it was.
class SQLiteLibraryTest : public SQLiteStoreTest {
protected:
  int OpenResult(const std::u16string& connection, HRESULT expected) {
    // Starts at -1, the value that shows an untouched result: a connection text that cannot be
    // parsed must leave it so, while a refused file must replace it with a reason.
    int result = -1;
    EXPECT_EQ(layer_->Open(connection.c_str(), &result), expected);
    return result;
  }
};

TEST_F(SQLiteLibraryTest, ConnectionTextsThatNameNoModeOpenNothing) {
  // A real library stands behind the path, so the refusals below come from the text and not from a
  // missing file.
  const fs::path file = MakeLibrary("a.kestrune");
  const std::u16string path = plat::Utf8ToUtf16(file.string());
  // In turn: no mode at all, an empty mode, an unknown letter, a third part after the path, and
  // nothing. Each must also leave the layer without a stored connection string.
  for (const std::u16string& text : {path, u"|" + path, u"X|" + path, u"O|" + path + u"|more", std::u16string()}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(text));
    EXPECT_EQ(OpenResult(text, E_FAIL), -1) << "the result is not written";
    const char16_t* stored = nullptr;
    EXPECT_EQ(layer_->GetConnectionString(&stored), E_FAIL);
  }
  // Mode letters count in lower case too, and the text is stored as it was given: "o|" stays "o|"
  // and is not turned into "O|".
  EXPECT_EQ(OpenResult(u"o|" + path, S_OK), OPEN_OK);
  const char16_t* stored = nullptr;
  ASSERT_EQ(layer_->GetConnectionString(&stored), S_OK);
  EXPECT_EQ(std::u16string(stored), u"o|" + path);
  // Nothing closes the layer between the two opens, so new mode has to succeed on the very file
  // this layer opened just before.
  EXPECT_EQ(OpenResult(u"n|" + path, S_OK), OPEN_OK);
}

TEST_F(SQLiteLibraryTest, ExistingFilesThatCannotServeAreRefused) {
  {
    std::ofstream garbage(File("garbage.kestrune"));
    garbage << "this is not a database file, only some text that is long enough to be read as a header";
  }
  const fs::path leftover = MakeLibrary("leftover.kestrune");
  {
    // An otherwise good library with one extra table gets the same answer as a file of plain text.
    // The inner scope closes this connection before the layer tries the file.
    Db db(leftover);
    db.Exec("CREATE TABLE [KESTRUNE_TEST] ([ID] INTEGER PRIMARY KEY);");
  }
  const struct {
    fs::path file;
    int result;
  } cases[] = {
      {File("missing.kestrune"), OPEN_FILE_MISSING},
      {File("garbage.kestrune"), OPEN_CHECK_FAILED},
      {leftover, OPEN_CHECK_FAILED},
  };
  // One layer serves all three cases, so the check on the connection string also shows that no
  // refused file stays behind as the current one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    EXPECT_EQ(OpenResult(Connection(u'O', c.file), E_FAIL), c.result);
    const char16_t* stored = nullptr;
    EXPECT_EQ(layer_->GetConnectionString(&stored), E_FAIL);
  }
}

TEST_F(SQLiteLibraryTest, NewLibraryHasTheExactSchema) {
  const fs::path file = MakeLibrary("new.kestrune");
  Db db(file);
  EXPECT_EQ(db.Scalar("PRAGMA page_size;"), "8192");
  EXPECT_EQ(db.Scalar("PRAGMA encoding;"), "UTF-8");
  EXPECT_EQ(db.Scalar("SELECT VALUE FROM KESTRUNE_PROPERTIES WHERE NAME = 'CollectionVersion';"), "1");

  const std::vector<std::string> names = db.Column("SELECT name FROM pragma_table_info('KESTRUNE_RECORDS');");
  const std::vector<std::string> types = db.Column("SELECT type FROM pragma_table_info('KESTRUNE_RECORDS');");
  // This must be an ASSERT: the spots below index up to 86, and a shorter table would be read past
  // the end of the vectors. The rows come in column order, so an index here is the column's
  // position in the table.
  ASSERT_EQ(names.size(), 87u);
  const struct {
    std::size_t index;
    const char* name;
    const char* type;
  } spots[] = {{0, "_DATA_TEXT", "TEXT"}, {1, "_DATA_BLOB", "BLOB"}, {2, "ID", "INTEGER"}, {12, "GROUP", "VARCHAR(128)"},
               {61, "NOTES", "TEXT"},     {74, "TAG", "VARCHAR(1024)"}, {75, "AMAZONSITE", "INTEGER"},
               {86, "PLOT", "VARCHAR(2048)"}};
  for (const auto& spot : spots) {
    EXPECT_EQ(names[spot.index], spot.name);
    EXPECT_EQ(types[spot.index], spot.type);
  }
  // The column is quoted because NOTNULL is an SQLite keyword. Joining the names proves that ID
  // stands alone: a second such column would give a list such as "ID,TITLE".
  EXPECT_EQ(db.Scalar("SELECT group_concat(name) FROM pragma_table_info('KESTRUNE_RECORDS') WHERE \"notnull\";"), "ID");
  EXPECT_EQ(db.Scalar("SELECT group_concat(name) FROM pragma_table_info('KESTRUNE_RECORDS') WHERE pk;"), "ID");
  EXPECT_EQ(db.Scalar("SELECT group_concat(name, ',') FROM pragma_table_info('KESTRUNE_ATTACHMENTS');"),
            "_DATA_TEXT,_DATA_BLOB,ID,RECORDID,TYPE,CHECKSUM,CONTENT");
  EXPECT_EQ(db.Scalar("SELECT group_concat(name, ',') FROM pragma_table_info('KESTRUNE_CATEGORIES');"),
            "_DATA_TEXT,_DATA_BLOB,ID,PARENTID,ICON,NAME,DESCRIPTION,SORT,SORTDIRECTION,DVFIELDIDS,DVFIELDORDERS");
  EXPECT_EQ(db.Scalar("SELECT group_concat(name, ',') FROM pragma_table_info('KESTRUNE_PROPERTIES');"), "NAME,VALUE");
  // SQLite names the indexes it makes by itself with the prefix sqlite_, so they are left out. The
  // inner ORDER BY makes the joined text independent of the order of creation.
  EXPECT_EQ(db.Scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'index' "
                      "AND name NOT LIKE 'sqlite_%' ORDER BY name);"),
            "ATTACHMENTINDEX1,ATTACHMENTINDEX2,CATEGORYINDEX1,RECORDSINDEX1,RECORDSINDEX2");
  EXPECT_EQ(db.Scalar("SELECT group_concat(name, ',') FROM pragma_index_info('RECORDSINDEX2');"),
            "STATUS,TAG,UPC,EAN,ISBN,RATING,STATUSTARGET,STATUSBEGINDATE,STATUSENDDATE");
  // An item inserted without an id receives the next row id.
  db.Exec("INSERT INTO KESTRUNE_RECORDS (TITLE) VALUES ('x'); INSERT INTO KESTRUNE_RECORDS (TITLE) VALUES ('y');");
  EXPECT_EQ(db.Scalar("SELECT group_concat(ID) FROM (SELECT ID FROM KESTRUNE_RECORDS ORDER BY ID);"), "1,2");
}

TEST_F(SQLiteLibraryTest, NewLibraryHasTheDefaultCategories) {
  // The layer takes the resource library that is loaded when it is created.
  ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
  layer_->Release();
  // The new layer goes into the fixture's own member in place of the one released above, which was
  // created before the resource library was loaded.
  ASSERT_EQ(QuorCreate(u"KestruneDL", u"IKestruneDataLayer", &layer_), S_OK);
  const fs::path file = MakeLibrary("new.kestrune");
  // Unloading waits until the library is made. From here on the test reads the file alone.
  QuorUnloadResource();
  Db db(file);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM KESTRUNE_CATEGORIES;"), "9");
  // Each entry is id:parent:icon. "0:-1:0" is the root, with -1 for no parent, and the other eight
  // all hang directly below it, as "1:0:3" is category 1 under 0 with icon 3.
  EXPECT_EQ(db.Scalar("SELECT group_concat(ID || ':' || PARENTID || ':' || ICON, ' ') FROM KESTRUNE_CATEGORIES;"),
            "0:-1:0 1:0:3 2:0:6 3:0:2 4:0:4 5:0:5 6:0:7 7:0:1 8:0:8");
  EXPECT_EQ(db.Scalar("SELECT DISTINCT hex(DVFIELDIDS) || ' ' || hex(DVFIELDORDERS) FROM KESTRUNE_CATEGORIES;"),
            "060000100A0000103F0000100C000010 00000000010000000300000002000000");
}

// The logical content an open must not change on an upgraded file.
std::vector<std::string> Snapshot(const fs::path& file) {
  Db db(file);
  // One entry per column, name and type together, so a column that is added, retyped or moved
  // makes two snapshots differ.
  std::vector<std::string> rows = db.Column("SELECT name || type FROM pragma_table_info('KESTRUNE_RECORDS');");
  // The ifnull calls keep rows in the comparison. Joining with || gives null as soon as one part
  // is null, and group_concat skips nulls, so an automatic index, which has no SQL text, or a
  // record without a rating would drop out unnoticed.
  for (const char* sql : {"SELECT group_concat(type || ' ' || name || ' ' || ifnull(sql, ''), '/') FROM sqlite_master;",
                          "SELECT group_concat(ID || '|' || TAG || '|' || ifnull(RATING, 'null'), '/') FROM "
                          "(SELECT * FROM KESTRUNE_RECORDS ORDER BY ID);",
                          "SELECT group_concat(NAME || '=' || VALUE) FROM KESTRUNE_PROPERTIES;"}) {
    rows.push_back(db.Scalar(sql));
  }
  return rows;
}

TEST_F(SQLiteLibraryTest, Version0LibraryIsUpgradedOnce) {
  const fs::path file = File("old.kestrune");
  {
    // The file does not exist yet, hence the create flag. The scope ends the connection before the
    // layer opens the file.
    Db db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.Exec(ReadTextFile(FixturePath("version0.sql")));
  }
  OpenLayer(u'O', file);
  const std::vector<std::string> upgraded = Snapshot(file);
  {
    Db db(file);
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM pragma_table_info('KESTRUNE_RECORDS');"), "87");
    // Columns count from 0, so cid 75 is the first one after the 75 of version 0, and the twelve
    // names here bring the table to 87.
    EXPECT_EQ(db.Scalar("SELECT group_concat(name) FROM pragma_table_info('KESTRUNE_RECORDS') WHERE cid >= 75;"),
              "AMAZONSITE,SERIES,VOLUME,AWARDS,SALESRANK,MPN,CREATOR,PACKAGEDIMENSIONS,DEWEYDECIMALNUMBER,IMDBRATING,"
              "FILMLOCATION,PLOT");
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM sqlite_master WHERE name IN ('RECORDSINDEX2','ATTACHMENTINDEX2');"), "2");
    EXPECT_EQ(db.Scalar("SELECT group_concat(VALUE) FROM KESTRUNE_PROPERTIES WHERE NAME = 'CollectionVersion';"), "1");
    EXPECT_EQ(db.Scalar("SELECT TAG FROM KESTRUNE_RECORDS WHERE ID = 1;"), "red\r\ngreen\r\nblue");
    // The fixture's ratings are 10, 0 and null, as the refused upgrade further down shows. The
    // upgrade turns 10 into 50 and leaves 0 and null alone.
    EXPECT_EQ(db.Scalar("SELECT group_concat(ifnull(RATING, 'null')) FROM (SELECT RATING FROM KESTRUNE_RECORDS ORDER BY ID);"),
              "50,0,null");
  }
  // A rating of 50 would change again if the conversion ran twice, so this second open shows that
  // the stored version stops it.
  OpenLayer(u'O', file);
  EXPECT_EQ(Snapshot(file), upgraded) << "a second open changes nothing";
}

TEST_F(SQLiteLibraryTest, Version0LibraryWithSomeNewColumnsGetsThoseBeforeTheFirstExisting) {
  const fs::path file = File("partial.kestrune");
  {
    Db db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.Exec(ReadTextFile(FixturePath("version0.sql")));
    db.Exec("ALTER TABLE KESTRUNE_RECORDS ADD VOLUME VARCHAR(64);");
  }
  OpenLayer(u'O', file);
  Db db(file);
  // Adding stops at the first column that is already there. AMAZONSITE and SERIES come before
  // VOLUME in the upgrade's order and are appended after it; AWARDS and the rest are not added,
  // yet the ratings are converted and the version is set.
  EXPECT_EQ(db.Scalar("SELECT group_concat(name) FROM pragma_table_info('KESTRUNE_RECORDS') WHERE cid >= 75;"),
            "VOLUME,AMAZONSITE,SERIES");
  // Without ifnull the null rating is skipped, so two values stand for three records.
  EXPECT_EQ(db.Scalar("SELECT group_concat(RATING) FROM (SELECT RATING FROM KESTRUNE_RECORDS ORDER BY ID);"), "50,0");
  EXPECT_EQ(db.Scalar("SELECT VALUE FROM KESTRUNE_PROPERTIES WHERE NAME = 'CollectionVersion';"), "1");
}

// The upgrade holds together or not at all: a version row that the file
// refuses, whether the refusal ends the transaction or only the statement,
// fails the open and leaves the file as it was, also for the next open.
TEST_F(SQLiteLibraryTest, Version0UpgradeThatFailsAtTheVersionRowLeavesTheFileAsItWas) {
  // RAISE(ABORT) undoes the failing statement and leaves the transaction open for the upgrade to
  // roll back. RAISE(ROLLBACK) has already ended it, so there is nothing left to roll back. Both
  // must come to the same result.
  for (const std::string refusal : {"ABORT", "ROLLBACK"}) {
    SCOPED_TRACE(refusal);
    const fs::path file = File("refused-" + refusal + ".kestrune");
    {
      Db db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      db.Exec(ReadTextFile(FixturePath("version0.sql")));
      // The condition lets other property rows through, so the refusal strikes at the version row
      // alone.
      db.Exec("CREATE TRIGGER refuse_version BEFORE INSERT ON KESTRUNE_PROPERTIES "
              "WHEN NEW.NAME = 'CollectionVersion' BEGIN SELECT RAISE(" + refusal + ", 'refused'); END;");
    }
    const std::vector<std::string> before = Snapshot(file);
    for (int open = 1; open <= 2; ++open) {
      EXPECT_EQ(OpenResult(Connection(u'O', file), E_FAIL), OPEN_CHECK_FAILED) << "open " << open;
      EXPECT_EQ(Snapshot(file), before) << "open " << open;
    }
    Db db(file);
    // Still 75 columns, and the rating still 10 below: neither the new columns nor the converted
    // ratings outlived the failure.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM pragma_table_info('KESTRUNE_RECORDS');"), "75");
    EXPECT_EQ(db.Scalar("SELECT group_concat(ifnull(RATING, 'null')) FROM (SELECT RATING FROM KESTRUNE_RECORDS ORDER BY ID);"),
              "10,0,null");
  }
}

TEST_F(SQLiteLibraryTest, IntegrityCheckAnswersForTheOpenLibraryOnly) {
  int ok = -1;
  // With no library open the call itself succeeds and the verdict is 0, so a caller must look at
  // the value and not just at the HRESULT.
  EXPECT_EQ(layer_->CheckIntegrity(&ok), S_OK);
  EXPECT_EQ(ok, 0);
  const fs::path file = MakeLibrary("a.kestrune", "golden.sql");
  EXPECT_EQ(layer_->CheckIntegrity(&ok), S_OK);
  EXPECT_EQ(ok, 1);
  {
    // Scribble over the whole second page (the first table's root).
    std::fstream damaged(file, std::ios::in | std::ios::out | std::ios::binary);
    // Pages are 8192 bytes, so the second one covers offsets 8192 to 16383. The layer keeps the
    // library open meanwhile and must notice bytes that changed underneath it.
    damaged.seekp(8192);
    damaged << std::string(8192, '\x5A');
  }
  EXPECT_EQ(layer_->CheckIntegrity(&ok), S_OK);
  EXPECT_EQ(ok, 0);
  layer_->Close();
  EXPECT_EQ(layer_->CheckIntegrity(&ok), S_OK);
  EXPECT_EQ(ok, 0);
}

TEST_F(SQLiteLibraryTest, BusyFileIsTriedThreeTimesThenReported) {
  const fs::path file = MakeLibrary("busy.kestrune", "golden.sql");
  // The worker is taken before the lock, so what fails below is its use and not its creation.
  IKestruneDataWorker* worker = Worker();
  Db holder(file);
  holder.Exec("BEGIN EXCLUSIVE;");
  TakeDebugLines();
  EXPECT_EQ(worker->ExecuteRawSQL("UPDATE KESTRUNE_RECORDS SET TITLE = 'x';"), E_FAIL);
  EXPECT_TRUE(DebugContains(u"sqlite3_exec failed because the database is busy."));
  IKestruneRecordSet* set = nullptr;
  // A busy read is reported differently from a busy write: the call answers S_OK with an empty
  // set, where ExecuteRawSQL answers E_FAIL. The debug line is what tells this set from one that
  // is really empty.
  ASSERT_EQ(worker->AcquireRecordSet(&set, QUERY_PROPERTIES, nullptr, nullptr), S_OK);
  EXPECT_EQ(CountOf(set), 0);
  EXPECT_TRUE(DebugContains(u"failed because the database is busy."));
  worker->ReleaseRecordSet(&set);

  // Another layer cannot pass the write test while the file is locked.
  IKestruneDataLayer* other = nullptr;
  ASSERT_EQ(QuorCreate(u"KestruneDL", u"IKestruneDataLayer", &other), S_OK);
  int result = -1;
  EXPECT_EQ(other->Open(Connection(u'O', file).c_str(), &result), E_FAIL);
  EXPECT_EQ(result, OPEN_CHECK_FAILED);

  holder.Exec("COMMIT;");
  // Both the refused layer and the worker that met the lock go on working once it is gone, without
  // being created anew.
  EXPECT_EQ(other->Open(Connection(u'O', file).c_str(), &result), S_OK);
  EXPECT_EQ(worker->ExecuteRawSQL("UPDATE KESTRUNE_RECORDS SET TITLE = 'x';"), S_OK);
  other->Release();
}

TEST_F(SQLiteLibraryTest, NewModeLeavesAFolderOfTheSameName) {
  const fs::path folder = File("folder.kestrune");
  fs::create_directory(folder);
  // The folder is empty, so a plain filesystem remove would delete it. New mode has to refuse it
  // before that.
  EXPECT_EQ(OpenResult(Connection(u'N', folder), E_FAIL), OPEN_DELETE_FAILED);
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(SQLiteLibraryTest, NewModeLeavesAFileAnotherProcessHoldsOpen) {
  const fs::path file = MakeLibrary("held.kestrune", "golden.sql");
  // This process lets go of the file first, so that the child is the one holding it.
  layer_->Close();
  // The pipe orders the two processes: the parent waits in read until the child has tried to open
  // the file, otherwise new mode could run too early and replace it.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe calls in the child.
    const int fd = open(file.c_str(), O_RDONLY);
    const char answer = fd >= 0 ? '1' : '0';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    // Keeps the descriptor open until the parent's SIGTERM ends the child.
    pause();
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, '1');
  EXPECT_EQ(OpenResult(Connection(u'N', file), E_FAIL), OPEN_DELETE_FAILED);
  kill(child, SIGTERM);
  // Waiting for the child's end makes sure its descriptor is closed before the last open below
  // expects to replace the file.
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(Db(file).Scalar("SELECT count(*) FROM KESTRUNE_RECORDS;"), "4") << "the library is untouched";
  EXPECT_EQ(OpenResult(Connection(u'N', file), S_OK), OPEN_OK) << "once closed it can be replaced";
}

TEST_F(SQLiteLibraryTest, WorkersAreOwnedByTheLayer) {
  IKestruneDataWorker* worker = nullptr;
  TakeDebugLines();
  EXPECT_EQ(layer_->AcquireDataWorker(&worker), E_FAIL);
  EXPECT_EQ(worker, nullptr);
  EXPECT_TRUE(DebugContains(u"Warning: CKestruneDataLayer::AcquireDataWorker failed because m_szConnectionString() is empty."));

  MakeLibrary("w.kestrune", "golden.sql");
  IKestruneDataWorker* first = nullptr;
  IKestruneDataWorker* second = nullptr;
  ASSERT_EQ(layer_->AcquireDataWorker(&first), S_OK);
  ASSERT_EQ(layer_->AcquireDataWorker(&second), S_OK);
  EXPECT_NE(first, second);
  IKestruneRecordSet* set = nullptr;
  // This set is left unreleased on purpose: it is the one that Close must count and report at the
  // end.
  ASSERT_EQ(second->AcquireRecordSet(&set, QUERY_TOTALS, nullptr, nullptr), S_OK);
  EXPECT_EQ(CountOf(set), 2);
  ASSERT_EQ(layer_->ReleaseDataWorker(&first), S_OK);
  EXPECT_EQ(first, nullptr);

  IKestruneDataWorker* stranger = nullptr;
  // Made by the factory and not by the layer. ReleaseDataWorker answers S_OK for it but leaves the
  // pointer as it is, where a worker of its own is set to null, so the test still owns this one
  // and releases it itself.
  ASSERT_EQ(QuorCreate(u"KestruneDL", u"IKestruneDataWorker", &stranger), S_OK);
  IKestruneDataWorker* pointer = stranger;
  EXPECT_EQ(layer_->ReleaseDataWorker(&pointer), S_OK);
  EXPECT_EQ(pointer, stranger);
  stranger->Release();

  // Close gives back every worker still out, with the sets they hold.
  TakeDebugLines();
  // The second worker and its set are gone after this call, so neither pointer may be used again.
  EXPECT_EQ(layer_->Close(), S_OK);
  EXPECT_TRUE(DebugContains(u"there are still 1 unreleased recordsets"));
  // Starts at a value other than the 5 stored below, so reading 5 proves that the layer wrote it,
  // and that user data works on a closed layer.
  std::uint64_t userData = 7;
  EXPECT_EQ(layer_->SetUserData(5), S_OK);
  EXPECT_EQ(layer_->GetUserData(&userData), S_OK);
  EXPECT_EQ(userData, 5u);
}

}  // namespace
}  // namespace sqlitetest
