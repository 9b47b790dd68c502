// Record writes of the SQLite data worker: inserts, changes and removals,
// transactions, the undo-history feed, raw SQL and attached connections.
#include "IKestruneDataLayerHistory.h"
#include "KestruneAttachments.h"
#include "QuorPublished.h"
#include "sqlite_support.h"

namespace sqlitetest {
namespace {

// A history published under its name that notes what the worker feeds it.
class RecordingHistory : public IKestruneDataLayerHistory {
public:
  // One reported operation. The ids are copied out during the call, so an entry does not depend on
  // the records afterwards.
  struct Entry {
    HistoryKind kind;
    std::vector<std::int64_t> ids;
  };
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  // No counting takes place: the object lives on the stack of a test, so a release must not delete
  // it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Clear() override { return S_OK; }
  HRESULT RecordOperation(IKestruneRecord** records, int count, HistoryKind kind) override {
    Entry entry{kind, {}};
    for (int i = 0; i < count; ++i) {
      std::int32_t category = 0;
      // A record that carries a category id is noted under it, any other under its item id, or -1
      // if it has neither. The record's type is not asked.
      if (SUCCEEDED(records[i]->GetInt(KFIELD_CAT_ID, &category))) {
        entry.ids.push_back(category);
      } else {
        entry.ids.push_back(IdOf(records[i]));
      }
    }
    entries.push_back(entry);
    return S_OK;
  }
  HRESULT UndoRedo(int) override { return E_NOTIMPL; }
  HRESULT GetState(int*, const char16_t***, int*, const char16_t***) override { return E_NOTIMPL; }
  std::vector<Entry> entries;
};

// Starts each test from the four items of golden.sql, of which item 1 has three attachments. That
// is why the next inserted item gets id 5 throughout. Writes go through the worker; checks read
// the file over a connection of their own.
class SQLiteWriteTest : public SQLiteStoreTest {
protected:
  void SetUp() override {
    SQLiteStoreTest::SetUp();
    file_ = MakeLibrary("write.kestrune", "golden.sql");
  }
  void TearDown() override {
    // Withdraws the history here as well, which covers a test that ended early at an ASSERT. The
    // records made by the test are released before the base class lets go of the layer.
    quor::Unpublish<IKestruneDataLayerHistory>();
    for (IKestruneRecord* record : made_) record->Release();
    SQLiteStoreTest::TearDown();
  }
  IKestruneRecord* NewRecord(int type) {
    IKestruneRecord* record = nullptr;
    EXPECT_EQ(QuorCreate(u"KestruneDL", u"IKestruneRecord", &record), S_OK);
    record->SetType(type);
    // The list holds the reference and TearDown releases it, so callers must not release the
    // record themselves.
    made_.push_back(record);
    return record;
  }
  IKestruneRecord* NewItem(const char16_t* title) {
    IKestruneRecord* item = NewRecord(RECORD_TYPE_ITEM);
    item->SetString(KFIELD_TITLE, title);
    return item;
  }
  // Reads one item with all columns and attachments; null when absent.
  IKestruneRecord* ReadItem(std::int64_t id) {
    IKestruneRecordSet* set = nullptr;
    EXPECT_EQ(Worker()->AcquireRecordSet(&set, QUERY_ITEM_ATTACHMENTS, nullptr, Parameters({id})), S_OK);
    IKestruneRecord* copy = nullptr;
    if (CountOf(set) == 1) {
      copy = NewRecord(RECORD_TYPE_ITEM);
      // A record of the set may not be used once the set is released. The copy belongs to the
      // test, which can change it and write it back.
      copy->CopyFrom(At(set, 0), 1);
    }
    Worker()->ReleaseRecordSet(&set);
    return copy;
  }
  // Opens a new connection for each read, so it sees just what has been committed. The transaction
  // tests rely on this.
  std::string Scalar(const std::string& sql) { return Db(file_).Scalar(sql); }

  std::filesystem::path file_;
  std::vector<IKestruneRecord*> made_;
};

// A distinct value for each data field of an item, by its value type.
void FillEveryField(IKestruneRecord* item, int seed) {
  for (const KestruneFieldInfo& field : kKestruneFields) {
    // Takes the fields after KFIELD_ID up to and including KFIELD_PLOT. The id itself is left out
    // because the engine assigns it on insert.
    if (field.id <= KFIELD_ID || field.id > KFIELD_PLOT) continue;
    // The value is the field's distance from KFIELD_ID plus the seed: the id right after it gives
    // 1 with seed 0 and 1001 with seed 1000. Two columns swapped by the store would show, and so
    // would one that a change failed to write.
    const int k = static_cast<int>(field.id - KFIELD_ID) + seed;
    switch (field.type) {
      case FIELD_TYPE_INT32: item->SetInt(field.id, k); break;
      // A quarter is exact in binary, so the value can be compared with plain equality after the
      // round trip.
      case FIELD_TYPE_DOUBLE: item->SetDouble(field.id, k + 0.25); break;
      // The umlaut makes the text differ in length between UTF-8 and UTF-16, so a faulty
      // conversion shows.
      case FIELD_TYPE_STRING: item->SetString(field.id, (u"välue " + plat::Utf8ToUtf16(std::to_string(k))).c_str()); break;
      default: break;
    }
  }
}

void ExpectSameFields(IKestruneRecord* expected, IKestruneRecord* actual) {
  for (const KestruneFieldInfo& field : kKestruneFields) {
    if (field.id <= KFIELD_ID || field.id > KFIELD_PLOT) continue;
    SCOPED_TRACE(std::string(field.name));
    switch (field.type) {
      case FIELD_TYPE_INT32: {
        // The two defaults differ on purpose: a number absent from both records fails the
        // comparison. Texts do not work that way, as both sides would read u"<absent>".
        std::int32_t a = -1, b = -2;
        expected->GetInt(field.id, &a);
        actual->GetInt(field.id, &b);
        EXPECT_EQ(a, b);
        break;
      }
      case FIELD_TYPE_DOUBLE: {
        double a = -1, b = -2;
        expected->GetDouble(field.id, &a);
        actual->GetDouble(field.id, &b);
        EXPECT_EQ(a, b);
        break;
      }
      case FIELD_TYPE_STRING:
        EXPECT_EQ(StringOf(expected, field.id), StringOf(actual, field.id));
        break;
      default:
        break;
    }
  }
}

TEST_F(SQLiteWriteTest, EveryItemColumnAndAttachmentRoundTrips) {
  IKestruneRecord* item = NewRecord(RECORD_TYPE_ITEM);
  FillEveryField(item, 0);
  SetAttachments(item, {{1, 2, 3}, {4, 5}});
  ASSERT_EQ(Worker()->InsertRecords(&item, 1), S_OK);
  // The insert writes the engine's id back into the record that was passed in, and the rest of the
  // test works with that id.
  const std::int64_t id = IdOf(item);
  EXPECT_EQ(id, 5) << "the engine's next row id";

  IKestruneRecord* stored = ReadItem(id);
  ASSERT_NE(stored, nullptr);
  ExpectSameFields(item, stored);
  EXPECT_EQ(IntListOf(stored, KFIELD_ATTACHMENTIDS), (std::vector<std::int32_t>{100, 101}));
  EXPECT_EQ(BlobOf(stored, kestrune::AttachmentContentField(1)), (std::vector<std::uint8_t>{4, 5}));
  EXPECT_EQ(BlobOf(stored, KFIELD_ATTACHMENTCHECKSUMS), BlobOf(item, KFIELD_ATTACHMENTCHECKSUMS));

  IKestruneRecord* changed = NewRecord(RECORD_TYPE_ITEM);
  FillEveryField(changed, 1000);
  // A change finds its row by this id, so the new record must carry the id of the stored one.
  changed->SetInt64(KFIELD_ID, id);
  // One attachment takes the place of two. The stored list is replaced as a whole, so the row of
  // attachment 101 has to disappear, which the count at the end confirms.
  SetAttachments(changed, {{9}});
  ASSERT_EQ(Worker()->ModifyRecords(&changed, 1), S_OK);
  stored = ReadItem(id);
  ExpectSameFields(changed, stored);
  EXPECT_EQ(IntListOf(stored, KFIELD_ATTACHMENTIDS), (std::vector<std::int32_t>{100}));
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_ATTACHMENTS WHERE RECORDID = 5;"), "1");
}

TEST_F(SQLiteWriteTest, InsertTakesTheIdFromTheEngine) {
  IKestruneRecord* item = NewItem(u"New");
  // An id already in the record is ignored: the item becomes 5, not 999, and the record is updated
  // to match.
  item->SetInt64(KFIELD_ID, 999);
  // Collection notes are not something to insert. The record is passed over without failing the
  // call, and the item next to it is still stored.
  IKestruneRecord* notes = NewRecord(RECORD_TYPE_COLLECTIONNOTES);
  notes->SetString(KFIELD_NOTES, u"ignored");
  IKestruneRecord* records[] = {item, notes};
  ASSERT_EQ(Worker()->InsertRecords(records, 2), S_OK);
  EXPECT_EQ(IdOf(item), 5);
  EXPECT_EQ(Scalar("SELECT group_concat(ID) FROM (SELECT ID FROM KESTRUNE_RECORDS ORDER BY ID);"), "1,2,3,4,5");
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_PROPERTIES WHERE VALUE = 'ignored';"), "0");

  IKestruneRecord* category = NewRecord(RECORD_TYPE_CATEGORY);
  // Unlike an item, a category keeps the id that it brings along.
  category->SetInt(KFIELD_CAT_ID, 7);
  category->SetInt(KFIELD_CAT_PARENTID, 0);
  category->SetString(KFIELD_CAT_NAME, u"Games");
  IKestruneRecord* property = NewRecord(RECORD_TYPE_PROPERTY);
  property->SetString(KFIELD_PROP_NAME, u"Colour");
  property->SetString(KFIELD_PROP_VALUE, u"blue");
  IKestruneRecord* more[] = {category, property};
  ASSERT_EQ(Worker()->InsertRecords(more, 2), S_OK);
  // Joining with NULL gives NULL in SQL, so ifnull is needed to see the id and the name beside the
  // missing description.
  EXPECT_EQ(Scalar("SELECT ID || NAME || ifnull(DESCRIPTION, 'null') FROM KESTRUNE_CATEGORIES WHERE ID = 7;"), "7Gamesnull");
  EXPECT_EQ(Scalar("SELECT VALUE FROM KESTRUNE_PROPERTIES WHERE NAME = 'Colour';"), "blue");
}

TEST_F(SQLiteWriteTest, ModifyWritesEveryColumnTheRecordCarries) {
  IKestruneRecordSet* list = nullptr;
  ASSERT_EQ(Worker()->AcquireRecordSet(&list, QUERY_CATEGORY_ITEMS, nullptr, Parameters({1})), S_OK);
  IKestruneRecord* fromList = At(list, 0);
  // A change is no merge. The category list carries no long texts and no attachments, so writing
  // its record back clears those columns and deletes the three attachments of item 1. Read an item
  // completely before changing it if the rest must survive.
  ASSERT_EQ(Worker()->ModifyRecords(&fromList, 1), S_OK);
  Worker()->ReleaseRecordSet(&list);
  EXPECT_EQ(Scalar("SELECT ifnull(DESCRIPTION,'') || ifnull(NOTES,'') || ifnull(FILELIST,'') || ifnull(CRCOMMENT,'') "
                   "|| TITLE FROM KESTRUNE_RECORDS WHERE ID = 1;"),
            "Alpha");
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_ATTACHMENTS WHERE RECORDID = 1;"), "0");

  // A complete record keeps every column and attachment.
  IKestruneRecord* full = ReadItem(4);
  // Kept for the last check: the column held a value before, so the NULL found later was put there
  // by the write.
  const std::string before = Scalar("SELECT quote(DVFIELDIDS) FROM KESTRUNE_CATEGORIES WHERE ID = 1;");
  ASSERT_EQ(Worker()->ModifyRecords(&full, 1), S_OK);
  // An empty text is read as absent and so written back as NULL.
  EXPECT_EQ(Scalar("SELECT TITLE || quote(FILELIST) || ACTORS FROM KESTRUNE_RECORDS WHERE ID = 4;"), "DeltaNULLDan Actor");

  IKestruneRecord* notes = NewRecord(RECORD_TYPE_COLLECTIONNOTES);
  IKestruneRecord* category = NewRecord(RECORD_TYPE_CATEGORY);
  // This record carries an id and a name but no DVFIELDIDS, and the column becomes NULL. The notes
  // record without text behaves likewise: its row remains, with the value NULL.
  category->SetInt(KFIELD_CAT_ID, 1);
  category->SetString(KFIELD_CAT_NAME, u"Novels");
  IKestruneRecord* records[] = {notes, category};
  ASSERT_EQ(Worker()->ModifyRecords(records, 2), S_OK);
  EXPECT_EQ(Scalar("SELECT count(*) || quote(VALUE) FROM KESTRUNE_PROPERTIES WHERE NAME = 'CollectionNotes';"), "1NULL");
  EXPECT_EQ(Scalar("SELECT NAME || quote(DVFIELDIDS) FROM KESTRUNE_CATEGORIES WHERE ID = 1;"), "NovelsNULL");
  EXPECT_NE(before, "NULL");
}

TEST_F(SQLiteWriteTest, AttachmentsWithoutContentOrMatchingListsAreNotWritten) {
  IKestruneRecord* item = NewItem(u"Pictures");
  SetAttachments(item, {{1}, {2}, {3}});
  // The lists still name attachment 101 but its bytes are gone, so that one is skipped while 100
  // and 102 are stored.
  item->RemoveBlob(kestrune::AttachmentContentField(1));
  IKestruneRecord* mismatched = NewItem(u"Mismatched");
  SetAttachments(mismatched, {{1}, {2}});
  // A count of 3 against lists of 2 entries makes the lists unusable. None of the attachments is
  // written, yet the item itself is stored and the call succeeds.
  mismatched->SetInt(KFIELD_ATTACHMENTCOUNT, 3);
  IKestruneRecord* records[] = {item, mismatched};
  ASSERT_EQ(Worker()->InsertRecords(records, 2), S_OK);
  EXPECT_EQ(Scalar("SELECT group_concat(ID) FROM KESTRUNE_ATTACHMENTS WHERE RECORDID = 5;"), "100,102");
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_ATTACHMENTS WHERE RECORDID = 6;"), "0");
  EXPECT_EQ(Scalar("SELECT TITLE FROM KESTRUNE_RECORDS WHERE ID = 6;"), "Mismatched");
}

TEST_F(SQLiteWriteTest, RemoveDeletesByTypeAndId) {
  const std::int64_t items[] = {1, 3};
  ASSERT_EQ(Worker()->RemoveRecords(RECORD_TYPE_ITEM, items, 2), S_OK);
  EXPECT_EQ(Scalar("SELECT group_concat(ID) FROM (SELECT ID FROM KESTRUNE_RECORDS ORDER BY ID);"), "2,4");
  // All three attachments belonged to item 1, so none is left once that item has gone.
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_ATTACHMENTS;"), "0");
  // For items a null list removes nothing. For categories the same arguments remove all of them,
  // as the last call of this test shows.
  ASSERT_EQ(Worker()->RemoveRecords(RECORD_TYPE_ITEM, nullptr, 0), S_OK);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_RECORDS;"), "2");

  const std::int64_t properties[] = {1};
  ASSERT_EQ(Worker()->RemoveRecords(RECORD_TYPE_PROPERTY, properties, 1), S_OK);
  EXPECT_EQ(Scalar("SELECT group_concat(NAME) FROM KESTRUNE_PROPERTIES;"), "CollectionNotes");

  const std::int64_t categories[] = {2};
  ASSERT_EQ(Worker()->RemoveRecords(RECORD_TYPE_CATEGORY, categories, 1), S_OK);
  EXPECT_EQ(Scalar("SELECT group_concat(ID) FROM KESTRUNE_CATEGORIES;"), "0,1,3");
  ASSERT_EQ(Worker()->RemoveRecords(RECORD_TYPE_CATEGORY, nullptr, 0), S_OK);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CATEGORIES;"), "0");
  EXPECT_EQ(Scalar("SELECT SUBID FROM KESTRUNE_RECORDS WHERE ID = 4;"), "2") << "items keep their category id";
}

TEST_F(SQLiteWriteTest, FailedWritesAreRolledBackAndReported) {
  // The trigger makes one chosen title fail inside the engine, so the failure comes after the good
  // record of the same call has already been inserted.
  Db(file_).Exec("CREATE TRIGGER refuse BEFORE INSERT ON KESTRUNE_RECORDS WHEN NEW.TITLE = 'bad' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  RecordingHistory history;
  quor::Publish<IKestruneDataLayerHistory>(&history);
  IKestruneRecord* good = NewItem(u"good");
  SetAttachments(good, {{1}});
  IKestruneRecord* bad = NewItem(u"bad");
  bad->SetInt64(KFIELD_ID, 77);
  IKestruneRecord* records[] = {good, bad};
  // One call is all or nothing: the first item and its attachment are undone too. The records keep
  // the ids they came with (none and 77), and the history hears nothing.
  EXPECT_EQ(Worker()->InsertRecords(records, 2), E_FAIL);
  EXPECT_EQ(IdOf(good), -1) << "an insert that was not stored gives no id";
  EXPECT_EQ(IdOf(bad), 77);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_RECORDS;"), "4");
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_ATTACHMENTS;"), "3");
  EXPECT_TRUE(history.entries.empty());

  // Inside a managed transaction the failure is kept for its end.
  ASSERT_EQ(Worker()->BeginManagedTransaction(), S_OK);
  // The insert succeeds for now. The next one fails and spoils the whole transaction: later writes
  // are refused at once, and the end rolls back this item as well and reports the failure.
  EXPECT_EQ(Worker()->InsertRecords(&good, 1), S_OK);
  EXPECT_EQ(Worker()->InsertRecords(&bad, 1), E_FAIL);
  TakeDebugLines();
  EXPECT_EQ(Worker()->ModifyRecords(&good, 1), E_FAIL) << "a failed managed transaction takes no more writes";
  EXPECT_TRUE(DebugContains(u"ModifyRecords refused: the managed transaction has already failed"));
  EXPECT_EQ(Worker()->EndManagedTransaction(), E_FAIL);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_RECORDS;"), "4");

  // A failed transaction is over once it has been ended, so the same worker can begin another and
  // commit it.
  ASSERT_EQ(Worker()->BeginManagedTransaction(), S_OK);
  IKestruneRecord* more[] = {NewItem(u"one"), NewItem(u"two")};
  EXPECT_EQ(Worker()->InsertRecords(more, 2), S_OK);
  EXPECT_EQ(Worker()->EndManagedTransaction(), S_OK);
  EXPECT_EQ(Scalar("SELECT group_concat(TITLE) FROM KESTRUNE_RECORDS WHERE ID > 4;"), "one,two");
}

TEST_F(SQLiteWriteTest, ManagedTransactionIsOpenedAndClosedOnce) {
  TakeDebugLines();
  EXPECT_EQ(Worker()->EndManagedTransaction(), E_FAIL);
  EXPECT_TRUE(DebugContains(u"Warning: EndManagedTransaction failed"));
  ASSERT_EQ(Worker()->BeginManagedTransaction(), S_OK);
  // The second begin is refused but leaves the first transaction open: the insert below still
  // belongs to it, and a single end commits it.
  EXPECT_EQ(Worker()->BeginManagedTransaction(), E_FAIL);
  EXPECT_TRUE(DebugContains(u"Warning: BeginManagedTransaction failed"));
  IKestruneRecord* item = NewItem(u"inside");
  ASSERT_EQ(Worker()->InsertRecords(&item, 1), S_OK);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_RECORDS;"), "4") << "not committed yet";
  ASSERT_EQ(Worker()->EndManagedTransaction(), S_OK);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_RECORDS;"), "5");

  // A begin the engine refuses opens nothing.
  ASSERT_EQ(Worker()->ExecuteRawSQL("BEGIN;"), S_OK);
  // The raw BEGIN has already opened a transaction on this connection, and SQLite does not nest
  // them. The end that follows fails because no managed one was opened, and the final COMMIT works
  // because the raw one is untouched.
  EXPECT_EQ(Worker()->BeginManagedTransaction(), E_FAIL);
  EXPECT_EQ(Worker()->EndManagedTransaction(), E_FAIL);
  ASSERT_EQ(Worker()->ExecuteRawSQL("COMMIT;"), S_OK);
}

TEST_F(SQLiteWriteTest, HistoryIsFedUnlessSuppressed) {
  RecordingHistory history;
  quor::Publish<IKestruneDataLayerHistory>(&history);
  IKestruneRecord* item = NewItem(u"fed");
  ASSERT_EQ(Worker()->InsertRecords(&item, 1), S_OK);
  ASSERT_EQ(Worker()->ModifyRecords(&item, 1), S_OK);
  // A change without records is still reported, with an empty id list. The removal of no items two
  // statements later leaves no entry at all.
  ASSERT_EQ(Worker()->ModifyRecords(nullptr, 0), S_OK);
  const std::int64_t ids[] = {5};
  ASSERT_EQ(Worker()->RemoveRecords(RECORD_TYPE_ITEM, ids, 0), S_OK);
  // Category ids are 32 bits wide, so just the low half of this one counts: 0x100000002 means
  // category 2. The history gets 2, and the last check shows that this category was deleted.
  const std::int64_t categories[] = {0x100000002};
  ASSERT_EQ(Worker()->RemoveRecords(RECORD_TYPE_CATEGORY, categories, 1), S_OK);
  // The value 2 does not silence the history: the removal of item 5 is the fifth entry. The value
  // 1 does, so the insert after it is missing from the list.
  ASSERT_EQ(Worker()->SetSuppressHistory(2), S_OK);
  ASSERT_EQ(Worker()->RemoveRecords(RECORD_TYPE_ITEM, ids, 1), S_OK);
  ASSERT_EQ(Worker()->SetSuppressHistory(1), S_OK);
  ASSERT_EQ(Worker()->InsertRecords(&item, 1), S_OK);

  ASSERT_EQ(history.entries.size(), 5u);
  const std::pair<HistoryKind, std::vector<std::int64_t>> expected[] = {
      {HISTORY_INSERT, {5}}, {HISTORY_MODIFY, {5}}, {HISTORY_MODIFY, {}}, {HISTORY_REMOVE, {2}}, {HISTORY_REMOVE, {5}}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(history.entries[i].kind, expected[i].first) << i;
    EXPECT_EQ(history.entries[i].ids, expected[i].second) << i;
  }
  EXPECT_EQ(Scalar("SELECT group_concat(ID) FROM KESTRUNE_CATEGORIES;"), "0,1,3");
}

// The component's own undo history replays the fed operations through this store.
TEST_F(SQLiteWriteTest, UndoHistoryReplaysThroughTheStore) {
  IKestruneDataLayerHistory* history = nullptr;
  ASSERT_EQ(QuorCreate(u"KestruneDL", u"IKestruneDataLayerHistory", &history), S_OK);
  // The layer is published along with the history, before the first write, so that both operations
  // are recorded and can be replayed.
  quor::Publish<IKestruneDataLayer>(layer_);
  quor::Publish<IKestruneDataLayerHistory>(history);

  IKestruneRecord* fresh = NewItem(u"Fresh");
  ASSERT_EQ(Worker()->InsertRecords(&fresh, 1), S_OK);
  // Read with all columns and attachments, because the change would otherwise delete what the
  // record lacks, and the attachment count at the end would not be 3.
  IKestruneRecord* alpha = ReadItem(1);
  alpha->SetString(KFIELD_TITLE, u"Renamed");
  ASSERT_EQ(Worker()->ModifyRecords(&alpha, 1), S_OK);
  const std::string titles = "SELECT group_concat(TITLE) FROM (SELECT TITLE FROM KESTRUNE_RECORDS ORDER BY ID);";
  ASSERT_EQ(Scalar(titles), "Renamed,Beta,Gamma,Delta,Fresh");

  // Negative steps undo and positive ones redo. The first -1 takes back the new title, the second
  // the insert of the fifth item, and 2 repeats both in their original order.
  const struct {
    int steps;
    const char* titles;
  } replay[] = {{-1, "Alpha,Beta,Gamma,Delta,Fresh"}, {-1, "Alpha,Beta,Gamma,Delta"}, {2, "Renamed,Beta,Gamma,Delta,Fresh"}};
  for (const auto& step : replay) {
    EXPECT_EQ(history->UndoRedo(step.steps), S_OK) << step.steps;
    EXPECT_EQ(Scalar(titles), step.titles) << step.steps;
  }
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_ATTACHMENTS WHERE RECORDID = 1;"), "3");

  // Both are withdrawn before the release, so the published name never refers to an object that is
  // gone.
  quor::Unpublish<IKestruneDataLayer>();
  quor::Unpublish<IKestruneDataLayerHistory>();
  history->Release();
}

TEST_F(SQLiteWriteTest, RawSqlRunsUntilTheFirstFailure) {
  TakeDebugLines();
  EXPECT_EQ(Worker()->ExecuteRawSQL("UPDATE KESTRUNE_RECORDS SET TITLE = 'first' WHERE ID = 1; UPDATE NOWHERE SET X = 1;"),
            E_FAIL);
  EXPECT_TRUE(DebugContains(u"CKestruneDataWorker::ExecuteRawSQL failed: sqlite3_exec failed: (1) no such table: NOWHERE"));
  // The statements are not bundled into a transaction: the first had taken effect before the
  // second failed, and it stays.
  EXPECT_EQ(Scalar("SELECT TITLE FROM KESTRUNE_RECORDS WHERE ID = 1;"), "first");
}

TEST_F(SQLiteWriteTest, AttachedConnectionIsUsedButNotClosed) {
  IKestruneDataWorker* worker = nullptr;
  // This worker comes straight from the component and not from the layer, so it has no connection
  // until one is attached.
  ASSERT_EQ(QuorCreate(u"KestruneDL", u"IKestruneDataWorker", &worker), S_OK);
  Db own(file_);
  ASSERT_EQ(worker->AttachConnection(own.get()), S_OK);
  IKestruneRecordSet* set = nullptr;
  ASSERT_EQ(worker->AcquireRecordSet(&set, QUERY_ITEM_ATTACHMENTS, nullptr, Parameters({1})), S_OK);
  EXPECT_EQ(CountOf(set), 1) << "the attached connection offers the store's functions";
  worker->ReleaseRecordSet(&set);
  // Closing the worker must leave the attached connection alone. It belongs to `own`, which still
  // answers a query below, after the worker has been released.
  EXPECT_EQ(worker->Close(), S_OK);
  worker->Release();
  EXPECT_EQ(own.Scalar("SELECT count(*) FROM KESTRUNE_RECORDS;"), "4");
}

}  // namespace
}  // namespace sqlitetest
