// The two stores side by side: the SQLite store's golden library loaded into
// the server answers every shared query as the SQLite store does (but for the
// documented differences), and the import of an SQLite library.
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <filesystem>

#include "IKestruneSQL.h"
#include "KestruneAttachments.h"
#include "pg_support.h"
#include "platform/taskmem.h"
#include "platform/testing/temp_folder.h"
#include "platform/text.h"

namespace pgtest {
namespace {
namespace fs = std::filesystem;
using Snapshots = std::vector<std::map<FieldId, std::string>>;

// The folder comes from a build macro that must expand to a string literal, because adjacent
// literals are joined at compile time.
const std::string kGolden = KESTRUNE_TESTDATA_DIR "/sqlite/golden.sql";

// The golden script in the server's dialect.
std::string ServerDialect(const std::string& sql) {
  // One pass over the text, copying character by character whatever is not one of three tokens.
  // The scan does not know whether it is inside a quoted text, so the script's texts must not
  // contain the tokens themselves, nor end in a capital X right before the closing quote.
  std::string out;
  for (std::size_t i = 0; i < sql.size();) {
    if (sql.compare(i, 2, "X'") == 0) {
      // The search starts at the first hex digit, past the opening quote, so it finds the closing
      // one; each blob literal must be closed. X'0a0b' becomes '\x0a0b'::bytea, and the scan goes
      // on after the quote.
      const std::size_t end = sql.find('\'', i + 2);
      out += "'\\x" + sql.substr(i + 2, end - i - 2) + "'::bytea";
      i = end + 1;
    } else if (sql.compare(i, 11, "char(13,10)") == 0) {
      // SQLite's char takes a list of code points, PostgreSQL's chr only one, so the line break is
      // joined from two calls.
      out += "chr(13)||chr(10)";
      i += 11;
    } else if (sql.compare(i, 7, "\"GROUP\"") == 0) {
      // Only the quoted upper-case form is matched, seven characters with its quotes. The server's
      // table calls this column PACKAGE.
      out += "PACKAGE";
      i += 7;
    } else {
      out += sql[i++];
    }
  }
  return out;
}

// Adds an SQLite store and a temporary folder to the server fixture, so that one test can hold the
// same content in both stores. sqliteLayer_ stays null until MakeSQLiteLibrary is called.
class PgSQLiteTest : public PgStoreTest {
protected:
  void SetUp() override {
    PgStoreTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_FALSE(folder_.Path().empty());
  }
  void TearDown() override {
    // Null in tests that never made an SQLite library.
    if (sqliteLayer_) sqliteLayer_->Release();
    PgStoreTest::TearDown();
  }

  // A library of the SQLite store holding the golden content.
  fs::path MakeSQLiteLibrary() {
    const fs::path file = folder_ / "golden.kestrune";
    // The layer is kept in the fixture and handed back closed, so the caller can open the file
    // again. Call this once per test, as a second call would overwrite the pointer.
    EXPECT_EQ(QuorCreate(u"KestruneDL", u"IKestruneDataLayer", &sqliteLayer_), S_OK);
    int result = -1;
    EXPECT_EQ(sqliteLayer_->Open((u"N|" + plat::Utf8ToUtf16(file.string())).c_str(), &result), S_OK);
    // The store has to lay out the tables first and let go of the file; only then does a plain
    // SQLite connection fill in the golden rows.
    sqliteLayer_->Close();
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // sqlite3_exec runs the statements of the script one after the other and stops at the first
    // that fails.
    EXPECT_EQ(sqlite3_exec(db, ReadTextFile(kGolden).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return file;
  }

  kestrune::testing::TempFolder folder_;
  IKestruneDataLayer* sqliteLayer_ = nullptr;
};

// Lets the named module's own builder write the filter, since each store must be queried with text
// in its own dialect. The value goes in as a list of one, the other two lists stay empty. The
// result is empty if there is no builder or it returns no text.
std::string Build(const char16_t* module, int kind, int tail, int value) {
  IKestruneSQL* builder = nullptr;
  EXPECT_EQ(QuorCreate(module, u"IKestruneSQL", &builder), S_OK);
  char* where = nullptr;
  if (builder) builder->BuildWhere(kind, tail, &value, 1, nullptr, 0, nullptr, 0, &where);
  std::string text = where ? where : "";
  // The text was allocated for the caller, so it is copied into the string before being freed.
  // Freeing null does nothing.
  CoTaskMemFree(where);
  if (builder) builder->Release();
  return text;
}

// What the PostgreSQL store documents as its own: the copy counts of items,
// the one-element lists {0} of an item without attachments, and query 12
// leaving out the long texts as the other lists do.
void DropDocumentedDifferences(int queryId, std::map<FieldId, std::string>* record) {
  // Runs on the rows of both stores, so a field erased here is compared on neither side.
  if (queryId == QUERY_ITEMS_WHERE) {
    for (const FieldId text : {KFIELD_DESCRIPTION, KFIELD_AVGCUSTOMERRATING, KFIELD_TOTALCUSTOMERREVIEW,
                               KFIELD_CRRATING, KFIELD_CRSUMMARY, KFIELD_CRCOMMENT, KFIELD_NOTES, KFIELD_FILELIST})
      record->erase(text);
  }
  record->erase(KFIELD_NUMCOPIESTOTAL);
  record->erase(KFIELD_NUMCOPIESAVAILABLE);
  const auto count = record->find(KFIELD_ATTACHMENTCOUNT);
  // Snapshot writes numbers as text, hence the comparison with "0". An item that has attachments
  // keeps its three lists, and they must match.
  if (count != record->end() && count->second == "0") {
    for (const FieldId list : {KFIELD_ATTACHMENTIDS, KFIELD_ATTACHMENTTYPES, KFIELD_ATTACHMENTSIZES})
      record->erase(list);
  }
}

Snapshots RunQuery(IKestruneDataWorker* worker, int queryId, const std::string& where, SAFEARRAY* parameters, bool keepOrder,
              int* type) {
  IKestruneRecordSet* set = nullptr;
  // An empty filter is passed as null, the form for queries that take none.
  EXPECT_EQ(worker->AcquireRecordSet(&set, queryId, where.empty() ? nullptr : where.c_str(), parameters), S_OK);
  Snapshots rows;
  // CountOf gives -1 for a missing set, so the loop is skipped and the answer is empty.
  for (int i = 0; i < CountOf(set); ++i) {
    rows.push_back(Snapshot(At(set, i)));
    // Must come before the sort: a field that differs between the stores could otherwise order the
    // rows differently and pair the wrong ones.
    DropDocumentedDifferences(queryId, &rows.back());
  }
  *type = TypeOf(set);
  // The snapshots hold copies as strings and the type has been read, so nothing refers to the set
  // any more.
  worker->ReleaseRecordSet(&set);
  // Maps compare by field id and then by text, which gives both stores' rows the same order
  // whatever order they were returned in.
  if (!keepOrder) std::sort(rows.begin(), rows.end());
  return rows;
}

// Loads one golden script into both stores, runs each case on both through RunQuery, and compares
// record type, row count and every remaining field.
TEST_F(PgSQLiteTest, SharedQueriesAnswerAsTheSQLiteStore) {
  CreateAndLogIn();
  // Goes in through a connection of its own, past the store, and that connection closes at the end
  // of the statement.
  Db(Conninfo8()).Exec(ServerDialect(ReadTextFile(kGolden)));
  const fs::path file = MakeSQLiteLibrary();
  int result = -1;
  ASSERT_EQ(sqliteLayer_->Open((u"O|" + plat::Utf8ToUtf16(file.string())).c_str(), &result), S_OK);
  IKestruneDataWorker* sqlite = nullptr;
  ASSERT_EQ(sqliteLayer_->AcquireDataWorker(&sqlite), S_OK);
  IKestruneDataWorker* server = Worker();

  struct Case {
    int queryId;
    // A function rather than an array, so that each of the two runs gets a parameter array of its
    // own.
    std::function<SAFEARRAY*()> parameters;
    int whereKind = 0;  // a category filter of the store's own builder, or none
  };
  const auto none = [] { return static_cast<SAFEARRAY*>(nullptr); };
  const auto category1 = [] { return IntParameter(1); };
  const auto item1 = [] { return Int64Parameters({1}); };
  const auto book = [] { return TextParameters({u"Book"}); };
  const auto dvd = [] { return TextParameters({u"DVD"}); };
  // A query added here needs golden rows that it returns, because an empty SQLite answer fails the
  // check below for all but the contacts.
  const Case cases[] = {
      {QUERY_CATEGORIES, none},
      {QUERY_CATEGORY_ITEM_IDS, category1},
      {QUERY_CATEGORY_ITEMS, category1},
      {QUERY_CATEGORY_ITEMS_ATTINFO, category1},
      {QUERY_CATEGORY_ITEMS_PICTURES, category1},
      {QUERY_CATEGORY_ITEMS_ATTACHMENTS, category1},
      {QUERY_CATEGORY_ITEMS, [] { return IntParameter(2); }},
      {QUERY_ITEM_IDS_WHERE, category1, SQLFILTER_CATEGORYIDS},
      {QUERY_ITEMS_WHERE, category1, SQLFILTER_CATEGORYIDS},
      {QUERY_ITEMS_ATTINFO_WHERE, category1, SQLFILTER_CATEGORYIDS},
      {QUERY_ITEMS_PICTURES_WHERE, category1, SQLFILTER_CATEGORYIDS},
      {QUERY_ITEMS_ATTACHMENTS_WHERE, category1, SQLFILTER_CATEGORYIDS},
      {QUERY_ITEM_ATTINFO, item1},
      {QUERY_ITEM_PICTURES, item1},
      {QUERY_ITEM_ATTACHMENTS, item1},
      {QUERY_ITEM_ATTACHMENTS, [] { return Int64Parameters({3}); }},
      {QUERY_CONTACTS, none},
      {QUERY_TAG_COUNTS, none},
      {QUERY_ATTACHMENT, [] { return Int64Parameters({1, 11}); }},
      {QUERY_CUSTOMSTATUSES, none},
      {QUERY_ITEMS_WITH_FILELIST, none},
      {QUERY_MEDIA_COUNTS, none},
      {QUERY_ARTIST_COUNTS, book},
      {QUERY_AUTHOR_COUNTS, book},
      {QUERY_ACTOR_COUNTS, dvd},
      {QUERY_DIRECTOR_COUNTS, dvd},
      {QUERY_MANUFACTURER_COUNTS, book},
      {QUERY_TOTALS, none},
      {QUERY_COLLECTIONNOTES, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("query " + std::to_string(c.queryId));
    // Row order is part of the comparison for these two queries only; the rows of the others are
    // sorted first.
    const bool ordered = c.queryId == QUERY_CATEGORIES || c.queryId == QUERY_TOTALS;
    int sqliteType = 0, serverType = 0;
    const Snapshots expected =
        RunQuery(sqlite, c.queryId, c.whereKind ? Build(u"KestruneDL", c.whereKind, SQLTAIL_GROUPBY, 1) : "",
            c.parameters(), ordered, &sqliteType);
    const Snapshots actual =
        RunQuery(server, c.queryId, c.whereKind ? Build(u"KestruneDLPG", c.whereKind, SQLTAIL_GROUPBY, 1) : "",
            c.parameters(), ordered, &serverType);
    // Two empty answers would agree without showing anything, so the golden content has to give
    // each query a row. Contacts are the exception.
    EXPECT_FALSE(expected.empty() && c.queryId != QUERY_CONTACTS);
    EXPECT_EQ(serverType, sqliteType);
    // Fatal, because the loop below uses the same row number for both lists.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
      // This pass finds fields that are missing or different on the server; the next one finds
      // fields that only the server has.
      for (const auto& [field, value] : expected[row]) {
        const auto it = actual[row].find(field);
        EXPECT_TRUE(it != actual[row].end() && it->second == value)
            << "row " << row << " field 0x" << std::hex << field << std::dec << ": SQLite \"" << value
            << "\", server \"" << (it == actual[row].end() ? "<absent>" : it->second) << "\"";
      }
      for (const auto& [field, value] : actual[row]) {
        EXPECT_TRUE(expected[row].count(field)) << "row " << row << " field 0x" << std::hex << field
                                                << " only on the server: " << value;
      }
    }
  }
  sqliteLayer_->ReleaseDataWorker(&sqlite);
}

// The import path travels as the last part of the connection text, and the copied rows are then
// read with direct SQL rather than through the store.
TEST_F(PgSQLiteTest, ImportCopiesCategoriesAndItemsWithoutStatus) {
  const fs::path file = MakeSQLiteLibrary();
  const std::string before = ReadTextFile(file.string());
  int result = -1;
  ASSERT_EQ(layer_->Open(Text(u"admin", u"admin", plat::Utf8ToUtf16(file.string())).c_str(), &result), S_OK);
  ASSERT_EQ(result, OPEN_CREATED);
  EXPECT_EQ(ReadTextFile(file.string()), before);  // the user's file is only read

  Db db(Conninfo8());
  // Each string reads id, parent, icon, name, description, sort, direction. "2:0:6:Films::0:1" is
  // category 2 below 0 with icon 6, no description, sort 0 and direction 1.
  EXPECT_EQ(db.Column("SELECT ID || ':' || PARENTID || ':' || ICON || ':' || NAME || ':' || COALESCE(DESCRIPTION, '') || ':' || "
                      "SORT || ':' || SORTDIRECTION FROM KESTRUNE_CATEGORIES ORDER BY OID;"),
            (std::vector<std::string>{"0:-1:0:Library::0:0", "1:0:3:Books:Printed:1:0", "2:0:6:Films::0:1",
                                      "3:0:2:Empty::0:0"}));
  // Gamma has no category and stays behind; the others get new ids, a first
  // copy each, and lose their status fields only.
  EXPECT_EQ(db.Column("SELECT TITLE || ':' || SUBID || ':' || COALESCE(STATUS::text, 'null') || ':' || "
                      "COALESCE(CUSTOMSTATUS, 'null') || ':' || COALESCE(STATUSTARGET, 'null') || ':' || "
                      "COALESCE(STATUSBEGINDATE::text, 'null') || ':' || COALESCE(STATUSENDDATE::text, 'null') || ':' || "
                      "RATING || ':' || COALESCE(NOTES, 'null') || ':' || replace(COALESCE(TAG, 'null'), chr(13), '^') "
                      "FROM KESTRUNE_RECORDS ORDER BY TITLE;"),
            (std::vector<std::string>{"Alpha:1:null:null:null:null:null:50:Alpha notes:old^\nblue",
                                      "Beta:1:null:null:null:null:null:30:null:blue",
                                      "Delta:2:null:null:null:null:null:0:null:blue"}));
  // One first copy for each of Alpha, Beta and Delta. The join counts only copies that point to an
  // existing record.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM KESTRUNE_COPYINFO c JOIN KESTRUNE_RECORDS r ON r.ID = c.RECORDID "
                      "WHERE c.COPYINDEX = 1;"),
            "3");
  // Alpha is looked up by title because its id is new, while its attachments keep their ids 10 to
  // 12 with checksum and content unchanged.
  EXPECT_EQ(db.Column("SELECT a.ID || ':' || a.TYPE || ':' || encode(a.CHECKSUM, 'hex') || ':' || "
                      "encode(a.CONTENT, 'hex') FROM KESTRUNE_ATTACHMENTS a JOIN KESTRUNE_RECORDS r ON "
                      "r.ID = a.RECORDID WHERE r.TITLE = 'Alpha' ORDER BY a.ID;"),
            (std::vector<std::string>{"10:1:0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a:89504e470d0a",
                                      "11:1:0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b:ffd8ffe0",
                                      "12:2:0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c:255044462d312e340a"}));
  // The collection notes are not taken over by the import.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM KESTRUNE_PROPERTIES WHERE NAME = 'CollectionNotes';"), "0");
  // Without the import path, the same login opens the library that the import created.
  ASSERT_EQ(layer_->Open(Text(u"admin", u"admin").c_str(), &result), S_OK);
}

// The database exists but is still empty, and the import file does not. The failure must leave no
// half-made schema behind.
TEST_F(PgSQLiteTest, FailedImportLeavesNoLibrary) {
  int result = -1;
  EXPECT_EQ(layer_->Open(Text(u"admin", u"admin", u"/nonexistent/kestrune.kestrune").c_str(), &result), E_FAIL);
  EXPECT_EQ(result, OPEN_SCHEMA_FAILED);
  // Opening without a user succeeds as a call and reports in result that there is no library yet.
  EXPECT_EQ(layer_->Open(Conninfo().c_str(), &result), S_OK);
  EXPECT_EQ(result, OPEN_NOT_INITIALISED);
  // to_regclass gives NULL for an unknown table instead of an error. The name is in lower case
  // because the server folds unquoted names that way.
  EXPECT_EQ(Db(Conninfo8()).Scalar("SELECT to_regclass('kestrune_records') IS NULL;"), "t");
}

}  // namespace
}  // namespace pgtest
