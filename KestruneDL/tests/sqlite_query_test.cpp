// The fixed queries of the SQLite data worker over the golden library.
#include <functional>

#include "KestruneAttachments.h"
#include "sqlite_support.h"
#include "worker_core_cases.h"

namespace sqlitetest {
namespace {

using ParameterMaker = std::function<SAFEARRAY*()>;

// Holds a library of its own for each test, filled from golden.sql, so a test that changes rows
// cannot disturb the expected numbers of another. The expected ids and counts in the tests below
// are those of that script.
class SQLiteQueryTest : public SQLiteStoreTest {
protected:
  // The base set-up has to run first, because it creates the layer that MakeLibrary opens. The
  // layer stays open on the new library, which is what lets Worker() hand out a worker afterwards.
  void SetUp() override {
    SQLiteStoreTest::SetUp();
    MakeLibrary("golden.kestrune", "golden.sql");
  }
  // A successful call takes over the parameter array, so pass a freshly made one and do not
  // destroy it here. A failure is noted without ending the test and the set may then be null. Pair
  // each call with Release.
  IKestruneRecordSet* Acquire(int queryId, const char* where = nullptr, SAFEARRAY* parameters = nullptr) {
    IKestruneRecordSet* set = nullptr;
    EXPECT_EQ(Worker()->AcquireRecordSet(&set, queryId, where, parameters), S_OK);
    return set;
  }
  // The worker gets the address of this by-value copy, so the caller's own pointer keeps its old
  // value. Neither it nor records taken from the set may be used after this.
  void Release(IKestruneRecordSet* set) { EXPECT_EQ(Worker()->ReleaseRecordSet(&set), S_OK); }
};

// The attachment fields of an item agree with each other: every list holds
// `count` entries, and contents (when read) have the listed sizes.
void ExpectConsistentAttachments(IKestruneRecord* item) {
  // A missing count (the query reads no attachments) and a count of 0 are treated alike: there may
  // be no id list, no checksums and no first content.
  std::int32_t count = 0;
  if (FAILED(item->GetInt(KFIELD_ATTACHMENTCOUNT, &count)) || count == 0) {
    EXPECT_FALSE(HasBlob(item, KFIELD_ATTACHMENTIDS));
    EXPECT_FALSE(HasBlob(item, KFIELD_ATTACHMENTCHECKSUMS));
    EXPECT_FALSE(HasBlob(item, kestrune::AttachmentContentField(0)));
    return;
  }
  const auto sizes = IntListOf(item, KFIELD_ATTACHMENTSIZES);
  EXPECT_EQ(IntListOf(item, KFIELD_ATTACHMENTIDS).size(), static_cast<std::size_t>(count));
  EXPECT_EQ(IntListOf(item, KFIELD_ATTACHMENTTYPES).size(), static_cast<std::size_t>(count));
  // Fatal, unlike the two checks above, because the loop below indexes `sizes` up to `count`. It
  // leaves only this helper; the calling test goes on.
  ASSERT_EQ(sizes.size(), static_cast<std::size_t>(count));
  if (HasBlob(item, KFIELD_ATTACHMENTCHECKSUMS)) {  // query 58 reads none
    // The checksums lie end to end in one blob, 16 bytes for each attachment, so 3 attachments
    // need exactly 48 bytes.
    EXPECT_EQ(BlobOf(item, KFIELD_ATTACHMENTCHECKSUMS).size(), 16u * static_cast<std::size_t>(count));
  }
  // Content 0 stands for all of them: if it is absent the query read no contents. If it is
  // present, each of the others must be there too, since a missing one reads as empty and fails
  // against its listed size.
  if (!HasBlob(item, kestrune::AttachmentContentField(0))) return;
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(BlobOf(item, kestrune::AttachmentContentField(i)).size(), static_cast<std::size_t>(sizes[i]));
  }
  // Contents come one per numbered field, so the single field for them must not be filled as well.
  EXPECT_FALSE(HasBlob(item, KFIELD_ATTACHMENTCONTENTS));
}

// One row of the table below. `type` is expected of the set and of its first record alike; an
// empty set has type -1, and its field lists are then not looked at.
struct QueryCase {
  int queryId;
  const char* where;
  // A maker instead of an array, because each array is given away to the worker. It is called just
  // before the query runs; an empty function means that null is passed.
  ParameterMaker parameters;
  int count;
  int type;
  std::vector<FieldId> present;  // on the first record
  std::vector<FieldId> absent;   // on the first record
};

// The ids are copied into a vector because the storage behind an initializer_list ends with the
// statement that builds the table, long before the returned function runs.
ParameterMaker Ids(std::initializer_list<std::int64_t> ids) {
  std::vector<std::int64_t> copy(ids);
  return [copy] {
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(copy.size()));
    for (LONG i = 0; i < static_cast<LONG>(copy.size()); ++i) {
      plat::VariantHolder v;
      v.vt = VT_I8;
      v.llVal = copy[static_cast<std::size_t>(i)];
      SafeArrayPutElement(array, &i, static_cast<VARIANT*>(&v));
    }
    return array;
  };
}
// Keeps just the pointer, so the text must outlive the table. The callers pass string literals,
// which do.
ParameterMaker Text(const char16_t* text) {
  return [text] { return TextParameters({text}); };
}

// The where text may hold more than a condition: here it also groups by item, and elsewhere it is
// just an ORDER BY. Grouping folds the rows of an item into one, so ids 1 and 3 give 2 records
// although item 1 has three attachments.
const char* const kAlphaAndGamma = "WHERE KESTRUNE_RECORDS.ID IN (1,3) GROUP BY KESTRUNE_RECORDS.ID";

// Runs each row of the table through the same checks: number of records, type, fields that must be
// readable and fields that must not. A new query id needs just another row.
TEST_F(SQLiteQueryTest, EveryQueryIdGivesItsRecordsAndFields) {
  // The numbers follow from golden.sql. Item 1 has three attachments of types 1, 1 and 2, so a
  // picture query fills contents 0 and 1 but not 2. An unknown id such as 999 is no error: it
  // gives an empty set of type -1, like a query whose table is missing.
  const QueryCase cases[] = {
      {QUERY_CATEGORIES, nullptr, nullptr, 4, 2, {KFIELD_CAT_ID, KFIELD_CAT_NAME, KFIELD_CAT_DVFIELDIDS, KFIELD_CAT_RECORDCOUNT}, {KFIELD_CAT_DESCRIPTION}},
      {QUERY_CATEGORY_ITEM_IDS, nullptr, Ids({1}), 2, 1, {KFIELD_ID}, {KFIELD_TITLE}},
      {QUERY_CATEGORY_ITEMS, nullptr, Ids({1}), 2, 1, {KFIELD_ID, KFIELD_TITLE, KFIELD_RELEASEDATE, KFIELD_GROUP, KFIELD_RATING},
       {KFIELD_DESCRIPTION, KFIELD_NOTES, KFIELD_FILELIST, KFIELD_CRCOMMENT, KFIELD_AVGCUSTOMERRATING, KFIELD_ATTACHMENTCOUNT}},
      {QUERY_CATEGORY_ITEMS_ATTINFO, nullptr, Ids({1}), 2, 1, {KFIELD_DESCRIPTION, KFIELD_NOTES, KFIELD_ATTACHMENTCOUNT, KFIELD_ATTACHMENTCHECKSUMS},
       {kestrune::AttachmentContentField(0)}},
      {QUERY_CATEGORY_ITEMS_PICTURES, nullptr, Ids({1}), 2, 1, {KFIELD_ATTACHMENTCOUNT, kestrune::AttachmentContentField(1)},
       {KFIELD_DESCRIPTION, kestrune::AttachmentContentField(2)}},
      {QUERY_CATEGORY_ITEMS_ATTACHMENTS, nullptr, Ids({1}), 2, 1, {KFIELD_DESCRIPTION, kestrune::AttachmentContentField(2)}, {KFIELD_ATTACHMENTCONTENTS}},
      {QUERY_ITEM_IDS_WHERE, "WHERE KESTRUNE_RECORDS.MEDIA = 'DVD'", nullptr, 2, 1, {KFIELD_ID}, {KFIELD_MEDIA}},
      {QUERY_ITEM_IDS_WHERE, nullptr, nullptr, 4, 1, {KFIELD_ID}, {}},
      {QUERY_ITEMS_WHERE, "WHERE KESTRUNE_RECORDS.ID = 1", nullptr, 1, 1, {KFIELD_DESCRIPTION, KFIELD_PLOT, KFIELD_IMDBRATING}, {KFIELD_ATTACHMENTCOUNT}},
      {QUERY_ITEMS_ATTINFO_WHERE, kAlphaAndGamma, nullptr, 2, 1, {KFIELD_ATTACHMENTIDS, KFIELD_DESCRIPTION}, {kestrune::AttachmentContentField(0)}},
      {QUERY_ITEMS_PICTURES_WHERE, kAlphaAndGamma, nullptr, 2, 1, {kestrune::AttachmentContentField(1)}, {KFIELD_DESCRIPTION}},
      {QUERY_ITEMS_ATTACHMENTS_WHERE, kAlphaAndGamma, nullptr, 2, 1, {kestrune::AttachmentContentField(2), KFIELD_NOTES}, {}},
      {QUERY_ITEM_ATTINFO, nullptr, Ids({1}), 1, 1, {KFIELD_ATTACHMENTSIZES, KFIELD_DESCRIPTION}, {kestrune::AttachmentContentField(0)}},
      {QUERY_ITEM_PICTURES, nullptr, Ids({1}), 1, 1, {kestrune::AttachmentContentField(1), KFIELD_DESCRIPTION}, {kestrune::AttachmentContentField(2)}},
      {QUERY_ITEM_ATTACHMENTS, nullptr, Ids({1}), 1, 1, {kestrune::AttachmentContentField(2)}, {}},
      {QUERY_CONTACTS, nullptr, nullptr, 0, -1, {}, {}},
      {QUERY_PROPERTIES, nullptr, nullptr, 2, 3, {KFIELD_PROP_ROWID, KFIELD_PROP_NAME, KFIELD_PROP_VALUE}, {}},
      {QUERY_TAG_COUNTS, nullptr, nullptr, 3, 1, {KFIELD_RATING}, {}},
      {QUERY_DISTINCT_TAGS, nullptr, nullptr, 3, 1, {}, {}},
      {QUERY_CATEGORY_COUNTS, nullptr, nullptr, 5, 2, {KFIELD_CAT_RECORDCOUNT}, {}},
      {QUERY_STATUS_COUNTS, nullptr, nullptr, 3, 1, {KFIELD_STATUS, KFIELD_RATING}, {}},
      {QUERY_STATUSTARGET_COUNTS, nullptr, nullptr, 2, 1, {KFIELD_RATING}, {}},
      {QUERY_STATUSDATE_COUNTS, nullptr, nullptr, 1, 1, {KFIELD_STATUSBEGINDATE, KFIELD_STATUSENDDATE, KFIELD_RATING}, {}},
      {QUERY_ATTACHMENT, nullptr, Ids({1, 11}), 1, 1, {KFIELD_ATTACHMENTCOUNT, KFIELD_ATTACHMENTIDS, kestrune::AttachmentContentField(0)}, {KFIELD_ATTACHMENTCONTENTS}},
      {QUERY_CUSTOMSTATUSES, nullptr, nullptr, 1, 1, {KFIELD_CUSTOMSTATUS}, {}},
      {QUERY_ITEMS_WITH_FILELIST, nullptr, nullptr, 1, 1, {KFIELD_FILELIST, KFIELD_DESCRIPTION}, {}},
      {QUERY_MEDIA_COUNTS, nullptr, nullptr, 2, 1, {KFIELD_MEDIA, KFIELD_RATING}, {}},
      {QUERY_ARTIST_COUNTS, nullptr, Text(u"Book"), 1, 1, {KFIELD_RATING}, {KFIELD_ARTISTS}},
      {QUERY_AUTHOR_COUNTS, nullptr, Text(u"Book"), 2, 1, {KFIELD_AUTHORS, KFIELD_RATING}, {}},
      {QUERY_ACTOR_COUNTS, nullptr, Text(u"DVD"), 2, 1, {KFIELD_ACTORS}, {}},
      {QUERY_DIRECTOR_COUNTS, nullptr, Text(u"DVD"), 1, 1, {KFIELD_RATING}, {KFIELD_DIRECTORS}},
      {QUERY_MANUFACTURER_COUNTS, nullptr, Text(u"Book"), 2, 1, {KFIELD_RATING}, {}},
      {QUERY_TOTALS, nullptr, nullptr, 2, 1, {KFIELD_RATING}, {}},
      {QUERY_COLLECTIONNOTES, nullptr, nullptr, 1, 7, {KFIELD_NOTES}, {}},
      {QUERY_COPIES, nullptr, nullptr, 0, -1, {}, {}},
      {QUERY_PROPERTY, nullptr, Text(u"admin"), 0, -1, {}, {}},
      {999, nullptr, nullptr, 0, -1, {}, {}},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "query " << c.queryId << " where " << (c.where ? c.where : "(null)"));
    // The maker is called here, once per query, so that no array is used twice after the worker
    // has taken it over.
    IKestruneRecordSet* set = Acquire(c.queryId, c.where, c.parameters ? c.parameters() : nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(CountOf(set), c.count);
    EXPECT_EQ(TypeOf(set), c.type);
    // The record checks need a first record; for an empty set the count and the type are all there
    // is to compare.
    if (CountOf(set) > 0) {
      IKestruneRecord* first = At(set, 0);
      int type = 0;
      first->GetType(&type);
      EXPECT_EQ(type, c.type);
      for (const FieldId field : c.present) {
        const KestruneFieldInfo* info = FindKestruneField(field);
        // Content fields form a range with one id per attachment index, ending before
        // KFIELD_CAT_ID. They are read as blobs whatever the field table says, and so is a field
        // the table does not know.
        const bool isContent = field >= KFIELD_ATTACHMENTCONTENT_BASE && field < KFIELD_CAT_ID;
        FieldValueType valueType = isContent || !info ? FIELD_TYPE_BLOB : info->type;
        bool has = false;
        std::int32_t i32 = 0;
        std::int64_t i64 = 0;
        double d = 0;
        const char16_t* s = nullptr;
        // The field has to be readable through the getter of its declared value type, so a column
        // stored under the wrong type is reported as missing.
        switch (valueType) {
          case FIELD_TYPE_INT64: has = SUCCEEDED(first->GetInt64(field, &i64)); break;
          case FIELD_TYPE_INT32: has = SUCCEEDED(first->GetInt(field, &i32)); break;
          case FIELD_TYPE_DOUBLE: has = SUCCEEDED(first->GetDouble(field, &d)); break;
          case FIELD_TYPE_STRING: has = SUCCEEDED(first->GetString(field, &s)); break;
          case FIELD_TYPE_BLOB: has = HasBlob(first, field); break;
        }
        EXPECT_TRUE(has) << "field 0x" << std::hex << field;
      }
      for (const FieldId field : c.absent) {
        const char16_t* s = nullptr;
        std::int32_t i32 = 0;
        EXPECT_TRUE(FAILED(first->GetString(field, &s)) && !HasBlob(first, field) && FAILED(first->GetInt(field, &i32)))
            << "field 0x" << std::hex << field;
      }
      // Type 1 also covers the rows of counting queries such as QUERY_TAG_COUNTS. A row without an
      // attachment count simply takes the early branch of the helper.
      if (c.type == 1) {
        for (int i = 0; i < CountOf(set); ++i) ExpectConsistentAttachments(At(set, i));
      }
    }
    Release(set);
  }
}

TEST_F(SQLiteQueryTest, AttachmentListsDescribeTheJoinedAttachments) {
  struct Case {
    int queryId;
    // Parallel lists: index i of each describes the same attachment. For QUERY_ITEM_ATTINFO, index
    // 2 is attachment 12 of type 2 with 9 bytes.
    std::vector<std::int32_t> ids, types, sizes;
    bool contents;
  };
  const Case cases[] = {
      {QUERY_ITEM_ATTINFO, {10, 11, 12}, {1, 1, 2}, {6, 4, 9}, false},
      {QUERY_ITEM_PICTURES, {10, 11}, {1, 1}, {6, 4}, true},
      {QUERY_ITEM_ATTACHMENTS, {10, 11, 12}, {1, 1, 2}, {6, 4, 9}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queryId);
    // Item 1 is asked for through three queries that differ in what they join: the picture query
    // leaves out attachment 12, which has type 2, and the information query reads no contents.
    IKestruneRecordSet* set = Acquire(c.queryId, nullptr, Parameters({1}));
    ASSERT_EQ(CountOf(set), 1);
    IKestruneRecord* alpha = At(set, 0);
    std::int32_t count = 0;
    alpha->GetInt(KFIELD_ATTACHMENTCOUNT, &count);
    EXPECT_EQ(count, static_cast<std::int32_t>(c.ids.size()));
    EXPECT_EQ(IntListOf(alpha, KFIELD_ATTACHMENTIDS), c.ids);
    EXPECT_EQ(IntListOf(alpha, KFIELD_ATTACHMENTTYPES), c.types);
    EXPECT_EQ(IntListOf(alpha, KFIELD_ATTACHMENTSIZES), c.sizes);
    const auto checksums = BlobOf(alpha, KFIELD_ATTACHMENTCHECKSUMS);
    // Fatal, because the loop below indexes into the blob at multiples of 16.
    ASSERT_EQ(checksums.size(), 16 * c.ids.size());
    // The first checksum byte of each fixture attachment equals its id, which makes the order
    // visible: bytes 0, 16 and 32 must be 10, 11 and 12, as in the id list.
    for (std::size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(checksums[16 * i], c.ids[i]) << "checksum order";
    EXPECT_EQ(HasBlob(alpha, kestrune::AttachmentContentField(0)), c.contents);
    if (c.contents) {
      // Content 1 belongs to the second listed attachment, id 11, and its four bytes agree with
      // the listed size of 4.
      EXPECT_EQ(BlobOf(alpha, kestrune::AttachmentContentField(1)), (std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0}));
    }
    Release(set);
  }
  // An item without attachments carries the count 0 and nothing else.
  IKestruneRecordSet* beta = Acquire(QUERY_ITEM_ATTACHMENTS, nullptr, Parameters({2}));
  // Starts at -1 so that the 0 expected below can only come from the record.
  std::int32_t count = -1;
  EXPECT_EQ(At(beta, 0)->GetInt(KFIELD_ATTACHMENTCOUNT, &count), S_OK);
  EXPECT_EQ(count, 0);
  Release(beta);
}

TEST_F(SQLiteQueryTest, CountingQueriesGiveTheirNumbers) {
  IKestruneRecordSet* totals = Acquire(QUERY_TOTALS);
  std::int32_t categories = 0, items = 0;
  // Both totals are in the same field and are told apart by position alone: record 0 counts the
  // categories, record 1 the items.
  At(totals, 0)->GetInt(KFIELD_RATING, &categories);
  At(totals, 1)->GetInt(KFIELD_RATING, &items);
  EXPECT_EQ(categories, 4);
  EXPECT_EQ(items, 4);
  Release(totals);

  IKestruneRecordSet* counts = Acquire(QUERY_CATEGORY_COUNTS);
  std::map<std::int32_t, std::int32_t> byCategory;
  for (int i = 0; i < CountOf(counts); ++i) {
    // The id is preset to a value that no row has. A row without an id leaves it alone and is
    // filed under -99, which the check further down looks for.
    std::int32_t id = -99, count = 0;
    At(counts, i)->GetInt(KFIELD_CAT_ID, &id);
    At(counts, i)->GetInt(KFIELD_CAT_RECORDCOUNT, &count);
    byCategory[id] = count;
  }
  // These ids lie above the signed 32-bit range, while GetInt gives a signed value. The cast makes
  // the keys agree: 0xA0000004 becomes -1610612732.
  const std::int32_t favourites = static_cast<std::int32_t>(0xA0000004u);
  const std::int32_t withStatus = static_cast<std::int32_t>(0xA0000003u);
  EXPECT_EQ(byCategory[1], 2);
  EXPECT_EQ(byCategory[2], 1);
  EXPECT_EQ(byCategory[favourites], 2);
  EXPECT_EQ(byCategory[withStatus], 2);
  // Uses count() because operator[] would insert the missing key. With the four ids above, this
  // row makes up the five records that the query gives.
  EXPECT_EQ(byCategory.count(-99), 1u) << "the uncategorised item's row carries no id";
  Release(counts);

  IKestruneRecordSet* notes = Acquire(QUERY_COLLECTIONNOTES);
  EXPECT_EQ(StringOf(At(notes, 0), KFIELD_NOTES), u"Shelf notes");
  Release(notes);
}

TEST_F(SQLiteQueryTest, MissingTableGivesAnEmptySetAndTheEngineMessage) {
  // Drops the lines of the set-up, so the messages found below belong to this query. A missing
  // table still counts as success for the caller; the debugger output is where the reason appears.
  TakeDebugLines();
  IKestruneRecordSet* set = Acquire(QUERY_CONTACTS);
  EXPECT_EQ(CountOf(set), 0);
  EXPECT_EQ(TypeOf(set), -1);
  EXPECT_TRUE(DebugContains(u"no such table: KESTRUNE_CONTACTS"));
  EXPECT_TRUE(DebugContains(u"sqlite3_prepare failed: (1)"));
  Release(set);
}

TEST_F(SQLiteQueryTest, ParameterArraysAreTakenOverOrRefused) {
  // A text parameter is the engine's own copy: the caller's array is gone
  // before the query's rows are read.
  IKestruneRecordSet* set = Acquire(QUERY_AUTHOR_COUNTS, nullptr, TextParameters({u"Book"}));
  EXPECT_EQ(CountOf(set), 2);
  Release(set);

  // An array of another element type is refused and stays the caller's.
  SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 1);
  IKestruneRecordSet* refused = nullptr;
  EXPECT_EQ(Worker()->AcquireRecordSet(&refused, QUERY_CATEGORY_ITEMS, nullptr, texts), E_INVALIDARG);
  EXPECT_EQ(refused, nullptr);
  IKestruneRecord* record = nullptr;
  // The same array goes to a second call, and SafeArrayDestroy then succeeds on it: a refusal must
  // neither free the array nor keep it locked.
  EXPECT_EQ(Worker()->AcquireHelperResult(&record, QUERY_CATEGORY_ITEMS, nullptr, texts), E_INVALIDARG);
  EXPECT_EQ(SafeArrayDestroy(texts), S_OK);

  // A VARIANT type outside the bound ones leaves its placeholder NULL.
  SAFEARRAY* odd = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  TakeDebugLines();
  // The single element is left VT_EMPTY. The query still runs, with NULL in that place, and a
  // comparison with NULL matches no row. The call succeeds, so the array now belongs to the worker
  // and is not destroyed here.
  set = Acquire(QUERY_CATEGORY_ITEMS, nullptr, odd);
  EXPECT_EQ(CountOf(set), 0);
  EXPECT_TRUE(DebugContains(u"unrecognized data type passed as parameter"));
  Release(set);
}

TEST_F(SQLiteQueryTest, HelperResultsAndSetsBelongToTheWorker) {
  IKestruneRecord* first = nullptr;
  // A helper result is one record, the first of the query. The descending order puts item 4 there,
  // which shows that the where text reaches the query.
  ASSERT_EQ(Worker()->AcquireHelperResult(&first, QUERY_ITEM_IDS_WHERE, "ORDER BY KESTRUNE_RECORDS.ID DESC", nullptr), S_OK);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(IdOf(first), 4);
  EXPECT_EQ(Worker()->ReleaseHelperResult(&first), S_OK);
  EXPECT_EQ(first, nullptr);

  // Starts from a non-null pointer to prove that the call clears it. No matching row is a success
  // with a null record, so callers have to test the pointer and not just the result.
  IKestruneRecord* none = reinterpret_cast<IKestruneRecord*>(1);
  EXPECT_EQ(Worker()->AcquireHelperResult(&none, QUERY_CATEGORY_ITEMS, nullptr, Parameters({3})), S_OK);
  EXPECT_EQ(none, nullptr);

  IKestruneRecordSet* foreign = nullptr;
  // These two objects come straight from the component and were never handed out by the worker. It
  // must refuse them and leave the pointers as they are, since the references still belong to the
  // test, which releases them at the end.
  ASSERT_EQ(QuorCreate(u"KestruneDL", u"IKestruneRecordSet", &foreign), S_OK);
  IKestruneRecordSet* pointer = foreign;
  EXPECT_EQ(Worker()->ReleaseRecordSet(&pointer), E_FAIL);
  EXPECT_EQ(pointer, foreign);
  EXPECT_EQ(Worker()->RefreshRecordSet(foreign, nullptr, 0), E_FAIL);
  IKestruneRecord* record = nullptr;
  ASSERT_EQ(QuorCreate(u"KestruneDL", u"IKestruneRecord", &record), S_OK);
  IKestruneRecord* recordPointer = record;
  EXPECT_EQ(Worker()->ReleaseHelperResult(&recordPointer), E_FAIL);
  record->Release();
  foreign->Release();
  EXPECT_EQ(Worker()->Reserved(), E_NOTIMPL);
}

TEST_F(SQLiteQueryTest, RefreshMergeCases) { storecases::CheckRefreshMerge(Worker(), 40); }

TEST_F(SQLiteQueryTest, ListsStayWholeUnderTwoThreads) { storecases::CheckTwoThreads(Worker(), 50); }

TEST_F(SQLiteQueryTest, RefreshKeepsSurvivingRecordsInPlace) {
  IKestruneRecordSet* books = Acquire(QUERY_CATEGORY_ITEMS, nullptr, Parameters({1}));
  ASSERT_EQ(CountOf(books), 2);
  IKestruneRecord* alpha = At(books, 0);
  IKestruneRecord* beta = At(books, 1);
  ASSERT_EQ(IdOf(alpha), 1);
  ASSERT_EQ(IdOf(beta), 2);

  // Beta leaves the category, Gamma and Delta join it, Alpha is renamed.
  {
    // The change goes through a second connection, closed at the end of this block, so the
    // worker's set knows nothing of it until it is refreshed.
    Db db(File("golden.kestrune"));
    db.Exec("UPDATE KESTRUNE_RECORDS SET SUBID = 2 WHERE ID = 2; UPDATE KESTRUNE_RECORDS SET SUBID = 1 WHERE ID IN (3,4);"
            "UPDATE KESTRUNE_RECORDS SET TITLE = 'Alpha 2' WHERE ID = 1;");
  }
  // Lists the surviving records that must be read again. Newcomers need no entry: the category
  // query now gives 1, 3 and 4, so 2 is dropped, 1 is reread because it is listed, and 3 and 4 are
  // added.
  const std::int64_t changed[] = {1};
  ASSERT_EQ(Worker()->RefreshRecordSet(books, changed, 1), S_OK);
  ASSERT_EQ(CountOf(books), 3);
  EXPECT_EQ(At(books, 0), alpha) << "the surviving record object stays in place";
  EXPECT_EQ(StringOf(alpha, KFIELD_TITLE), u"Alpha 2");
  EXPECT_EQ(IdOf(At(books, 1)), 3);
  EXPECT_EQ(IdOf(At(books, 2)), 4);
  // Changed and new records are read by the per-item query (with attachment
  // information, so with their long texts too).
  std::int32_t count = 0;
  EXPECT_EQ(alpha->GetInt(KFIELD_ATTACHMENTCOUNT, &count), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(StringOf(At(books, 1), KFIELD_ACTORS), u"Cat Actor");
  EXPECT_EQ(StringOf(At(books, 2), KFIELD_TITLE), u"Delta");
  EXPECT_EQ(StringOf(alpha, KFIELD_DESCRIPTION), u"Long description");
  Release(books);

  // A set that held no row takes the type of the items that come.
  IKestruneRecordSet* empty = Acquire(QUERY_CATEGORY_ITEMS, nullptr, Parameters({3}));
  ASSERT_EQ(TypeOf(empty), -1);
  {
    Db db(File("golden.kestrune"));
    // Category 3 had no items, which left the set without a type. Moving item 4 there gives the
    // refresh one new row, and no changed id has to be named for it.
    db.Exec("UPDATE KESTRUNE_RECORDS SET SUBID = 3 WHERE ID = 4;");
  }
  ASSERT_EQ(Worker()->RefreshRecordSet(empty, nullptr, 0), S_OK);
  ASSERT_EQ(CountOf(empty), 1);
  EXPECT_EQ(StringOf(At(empty, 0), KFIELD_TITLE), u"Delta");
  Release(empty);

  IKestruneRecordSet* properties = Acquire(QUERY_PROPERTIES);
  // A set of properties cannot be refreshed, and the refused call must leave its two records in
  // place.
  EXPECT_EQ(Worker()->RefreshRecordSet(properties, nullptr, 0), E_FAIL);
  EXPECT_EQ(CountOf(properties), 2);
  Release(properties);
}

TEST_F(SQLiteQueryTest, ExtensionFunctionsAreInProcess) {
  IKestruneDataWorker* worker = Worker();
  // The order matters: the second script reads the table made by the first. Raw SQL gives back no
  // rows, so the results are stored in table R and read afterwards. Loading an extension from a
  // file must fail.
  const struct {
    const char* sql;
    bool ok;
  } statements[] = {
      {"CREATE TABLE T (V); INSERT INTO T VALUES (X'0102'), (NULL), (X'03');", true},
      {"CREATE TABLE R AS SELECT blobsize(NULL) AS A, blobsize(X'010203') AS B, hex(group_concatb(V)) AS C, "
       "(SELECT sum(blobsize(V)) FROM T) AS D, strpos('Grüne Äpfel', 'Äp') AS E, strpos('abc', 'x') AS F, "
       "strpos('abc', '') AS G FROM T;",
       true},
      {"SELECT load_extension('sqlite_ktext.dll');", false},
  };
  for (const auto& s : statements) EXPECT_EQ(worker->ExecuteRawSQL(s.sql), s.ok ? S_OK : E_FAIL) << s.sql;
  Db db(File("golden.kestrune"));
  // Traced: the size of NULL is 0 and that of three bytes 3; joining X'0102', NULL and X'03' skips
  // the NULL; the sizes 2, 0 and 1 add up to 3. strpos counts characters from 1, so 'Äp' is at 7
  // although 'ü' takes two bytes; no match gives 0 and an empty text 1.
  EXPECT_EQ(db.Scalar("SELECT A || ',' || B || ',' || C || ',' || D || ',' || E || ',' || F || ',' || G FROM R;"),
            "0,3,010203,3,7,0,1");
}

}  // namespace
}  // namespace sqlitetest
