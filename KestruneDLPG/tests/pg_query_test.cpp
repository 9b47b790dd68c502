// Queries of the worker: result reading, the attachment arrays, parameter
// binding, helper results and refreshing a set.
#include <algorithm>

#include "KestruneAttachments.h"
#include "pg_support.h"
#include "worker_core_cases.h"

namespace pgtest {
namespace {

// SetUp fills a new library with three items, and the tests read them back through the inherited
// worker. Category 1 holds Alpha and Beta, category 2 holds Gamma, and the expected counts, sizes
// and ids follow from these rows. Tests that need other data change it through a separate Db
// connection before they query or refresh. Acquire hands out a set that the caller must give back
// with ReleaseRecordSet.
class PgQueryTest : public PgLibraryTest {
protected:
  void SetUp() override {
    PgLibraryTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function. Without this
    // check the inserts would run with no library to hold them.
    if (IsSkipped() || HasFatalFailure()) return;
    // Alpha: two pictures and a file; Beta: none; Gamma: no media.
    Db(Conninfo8()).Exec(
        "INSERT INTO KESTRUNE_RECORDS (ID, SUBID, TITLE, MEDIA, DESCRIPTION, NOTES, FILELIST) VALUES "
        "(1, 1, 'Alpha', 'Book', 'Long', 'Notes', 'a.pdf'), (2, 1, 'Beta', 'Book', NULL, NULL, ''), "
        "(3, 2, 'Gamma', NULL, NULL, NULL, NULL);"
        "INSERT INTO KESTRUNE_ATTACHMENTS (ID, RECORDID, TYPE, CHECKSUM, CONTENT) VALUES "
        "(10, 1, 1, '\\x0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a', '\\x0102'), "
        "(11, 1, 1, '\\x0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b', '\\x030405'), "
        "(12, 1, 2, '\\x0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c', '\\x06');");
  }

  IKestruneRecordSet* Acquire(int queryId, SAFEARRAY* parameters = nullptr, const char* where = nullptr) {
    IKestruneRecordSet* set = nullptr;
    EXPECT_EQ(worker->AcquireRecordSet(&set, queryId, where, parameters), S_OK);
    return set;
  }

  // The record of item `id` in a set, or null.
  static IKestruneRecord* Item(IKestruneRecordSet* set, std::int64_t id) {
    // Searching by id keeps the tests free of the row order of the queries.
    for (int i = 0; i < CountOf(set); ++i) {
      if (Int64Of(At(set, i), KFIELD_ID) == id) return At(set, i);
    }
    return nullptr;
  }

};

// Reads the same items through three kinds of query, which differ in the attachments and long
// texts they carry.
TEST_F(PgQueryTest, AttachmentListsAndContents) {
  IKestruneRecordSet* set = Acquire(QUERY_CATEGORY_ITEMS_ATTACHMENTS, IntParameter(1));
  ASSERT_EQ(CountOf(set), 2);
  IKestruneRecord* alpha = Item(set, 1);
  EXPECT_EQ(IntOf(alpha, KFIELD_ATTACHMENTCOUNT), 3);
  // The order of the attachments is left open, but position i must mean the same attachment in
  // every list. Keying by id checks that without fixing an order.
  std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> byId;  // id -> type, size
  const auto ids = IntListOf(alpha, KFIELD_ATTACHMENTIDS), types = IntListOf(alpha, KFIELD_ATTACHMENTTYPES),
             sizes = IntListOf(alpha, KFIELD_ATTACHMENTSIZES);
  ASSERT_EQ(ids.size(), 3u);
  ASSERT_EQ(types.size(), 3u);
  ASSERT_EQ(sizes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    byId[ids[i]] = {types[i], sizes[i]};
    // The contents follow the list positions.
    EXPECT_EQ(BlobOf(alpha, kestrune::AttachmentContentField(static_cast<int>(i))).size(),
              static_cast<std::size_t>(sizes[i]));
  }
  // The sizes are the byte counts of the inserted contents: two bytes for 10, three for 11 and one
  // for 12.
  EXPECT_EQ(byId, (std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>>{{10, {1, 2}}, {11, {1, 3}}, {12, {2, 1}}}));
  // Three checksums of 16 bytes each, joined into one block.
  EXPECT_EQ(BlobOf(alpha, KFIELD_ATTACHMENTCHECKSUMS).size(), 48u);
  EXPECT_EQ(StringOf(alpha, KFIELD_DESCRIPTION), u"Long");

  IKestruneRecord* beta = Item(set, 2);
  // Without attachments the count is 0, yet each list still holds a single 0. Code that walks the
  // lists must go by the count and not by their length.
  EXPECT_EQ(IntOf(beta, KFIELD_ATTACHMENTCOUNT), 0);
  for (const FieldId list : {KFIELD_ATTACHMENTIDS, KFIELD_ATTACHMENTTYPES, KFIELD_ATTACHMENTSIZES})
    EXPECT_EQ(IntListOf(beta, list), std::vector<std::int32_t>{0});
  EXPECT_EQ(BlobOf(beta, KFIELD_ATTACHMENTCHECKSUMS), "<absent>");
  EXPECT_EQ(BlobOf(beta, KFIELD_ATTACHMENTCONTENT_BASE), "<absent>");
  EXPECT_EQ(StringOf(beta, KFIELD_FILELIST), u"<absent>");  // empty text leaves the field unset
  worker->ReleaseRecordSet(&set);

  // The light list and the pictures list.
  set = Acquire(QUERY_CATEGORY_ITEMS, IntParameter(1));
  // The light list leaves out the long texts, although Alpha has both stored.
  EXPECT_EQ(StringOf(Item(set, 1), KFIELD_DESCRIPTION), u"<absent>");
  EXPECT_EQ(StringOf(Item(set, 1), KFIELD_NOTES), u"<absent>");
  EXPECT_EQ(StringOf(Item(set, 1), KFIELD_TITLE), u"Alpha");
  EXPECT_EQ(IntOf(Item(set, 1), KFIELD_ATTACHMENTCOUNT), -999);
  worker->ReleaseRecordSet(&set);
  set = Acquire(QUERY_ITEM_PICTURES, Int64Parameters({1}));
  // Only the attachments of type 1 count as pictures here, so 12 with type 2 is left out.
  EXPECT_EQ(IntOf(At(set, 0), KFIELD_ATTACHMENTCOUNT), 2);
  EXPECT_EQ(StringOf(At(set, 0), KFIELD_NOTES), u"Notes");  // full form
  worker->ReleaseRecordSet(&set);
}

// A null or empty content must not shorten the lists or move later entries. A reader that stopped
// at the first such element could lose attachment 12.
TEST_F(PgQueryTest, NullOrEmptyArrayElementsKeepTheLaterOnes) {
  Db(Conninfo8()).Exec(
      "UPDATE KESTRUNE_ATTACHMENTS SET CONTENT = NULL WHERE ID = 10;"
      "UPDATE KESTRUNE_ATTACHMENTS SET CONTENT = '' WHERE ID = 11;");
  IKestruneRecord* alpha = nullptr;
  // A helper result is a single record, not a set, and goes back through ReleaseHelperResult.
  ASSERT_EQ(worker->AcquireHelperResult(&alpha, QUERY_ITEM_ATTACHMENTS, nullptr, Int64Parameters({1})), S_OK);
  ASSERT_NE(alpha, nullptr);
  const auto ids = IntListOf(alpha, KFIELD_ATTACHMENTIDS);
  const auto sizes = IntListOf(alpha, KFIELD_ATTACHMENTSIZES);
  ASSERT_EQ(ids.size(), 3u);
  ASSERT_EQ(sizes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string content = BlobOf(alpha, kestrune::AttachmentContentField(static_cast<int>(i)));
    if (ids[i] == 12) {
      EXPECT_EQ(content, "\x06");
      EXPECT_EQ(sizes[i], 1);
    } else {
      // A content of zero bytes reads just like a null one: no field and a size of 0.
      EXPECT_EQ(content, "<absent>");
      EXPECT_EQ(sizes[i], 0);  // a null size reads as 0
    }
  }
  worker->ReleaseHelperResult(&alpha);
}

// Covers an element of an unsupported type, a null text and an array that does not hold VARIANTs.
TEST_F(PgQueryTest, ParameterBinding) {
  // An unsupported element is left out with two warnings; the next one
  // becomes $1.
  SAFEARRAY* parameters = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  VARIANT value;
  VariantInit(&value);
  // A 16-bit integer is the unsupported element. Were its 7 bound as $1, the query would look in a
  // category that has no items.
  value.vt = VT_I2;
  value.iVal = 7;
  LONG index = 0;
  // The call copies the VARIANT into the array, so the same variable can be filled again for the
  // next element.
  SafeArrayPutElement(parameters, &index, &value);
  value.vt = VT_I4;
  value.lVal = 2;
  index = 1;
  SafeArrayPutElement(parameters, &index, &value);
  IKestruneRecordSet* set = Acquire(QUERY_CATEGORY_ITEM_IDS, parameters);
  ASSERT_EQ(CountOf(set), 1);
  // The 2 has moved up to $1, and category 2 holds only item 3. The count mismatch is reported,
  // but the query still runs.
  EXPECT_EQ(Int64Of(At(set, 0), KFIELD_ID), 3);
  worker->ReleaseRecordSet(&set);
  EXPECT_TRUE(DebugContains(u"unrecognized data type passed as parameter"));
  EXPECT_TRUE(DebugContains(u"parameter count mismatch"));

  // A null text is sent as NULL and matches nothing.
  IKestruneRecord* property = nullptr;
  // Comparing with NULL is never true in SQL. Finding nothing is no error: the call answers S_OK
  // and the record stays null.
  ASSERT_EQ(worker->AcquireHelperResult(&property, QUERY_PROPERTY, nullptr, TextParameters({nullptr})), S_OK);
  EXPECT_EQ(property, nullptr);

  // Only arrays of VARIANTs are taken.
  SAFEARRAY* numbers = SafeArrayCreateVector(VT_I4, 0, 1);
  EXPECT_EQ(worker->AcquireRecordSet(&set, QUERY_CATEGORY_ITEM_IDS, nullptr, numbers), E_INVALIDARG);
  // The refused array is still the test's to free.
  SafeArrayDestroy(numbers);
}

// Questions without an answer mostly give S_OK and something empty, so callers must look at the
// count or the pointer as well as the return value.
TEST_F(PgQueryTest, UnknownQueriesFailedServersAndHelperResults) {
  IKestruneRecordSet* set = Acquire(6);
  EXPECT_EQ(CountOf(set), 0);
  // The type comes with the rows, so an unknown query and a known one without rows, as below, both
  // leave it at none.
  EXPECT_EQ(TypeOf(set), RECORD_TYPE_NONE);
  // The set has no query behind it that a refresh could run again.
  EXPECT_EQ(worker->RefreshRecordSet(set, nullptr, 0), E_FAIL);
  worker->ReleaseRecordSet(&set);
  set = Acquire(QUERY_CATEGORY_ITEMS, IntParameter(5));
  EXPECT_EQ(CountOf(set), 0);
  EXPECT_EQ(TypeOf(set), RECORD_TYPE_NONE);
  EXPECT_EQ(worker->ReleaseRecordSet(&set), S_OK);
  // The second release of the same variable is answered with an error, not ignored.
  EXPECT_EQ(worker->ReleaseRecordSet(&set), E_FAIL);

  IKestruneRecord* totals = nullptr;
  ASSERT_EQ(worker->AcquireHelperResult(&totals, QUERY_TOTALS, nullptr, nullptr), S_OK);
  // A helper result takes the first row only. The same query read as a set has two: 9 categories,
  // then 3 items.
  EXPECT_EQ(IntOf(totals, KFIELD_RATING), 9);
  worker->ReleaseHelperResult(&totals);
  set = Acquire(QUERY_TOTALS);
  ASSERT_EQ(CountOf(set), 2);
  EXPECT_EQ(IntOf(At(set, 1), KFIELD_RATING), 3);
  worker->ReleaseRecordSet(&set);
  IKestruneRecord* contact = nullptr;
  ASSERT_EQ(worker->AcquireHelperResult(&contact, QUERY_CONTACT, nullptr, Int64Parameters({42})), S_OK);
  EXPECT_EQ(contact, nullptr);

  set = Acquire(QUERY_MEDIA_COUNTS);
  std::map<std::u16string, std::int32_t> media;
  // Items without a medium form a group of their own, whose record lacks the field. Gamma is the
  // one item in it.
  for (int i = 0; i < CountOf(set); ++i) media[StringOf(At(set, i), KFIELD_MEDIA)] = IntOf(At(set, i), KFIELD_RATING);
  worker->ReleaseRecordSet(&set);
  EXPECT_EQ(media, (std::map<std::u16string, std::int32_t>{{u"Book", 2}, {u"<absent>", 1}}));

  IKestruneDataWorker* lost = nullptr;
  // This worker is created without a layer, so it ends with a plain Release.
  ASSERT_EQ(QuorCreate(u"KestruneDLPG", u"IKestruneDataWorker", &lost), S_OK);
  EXPECT_EQ(lost->Open(u"host=/nonexistent-kestrune-socket port=1"), E_FAIL);
  // A worker that never connected answers S_OK with an empty set. That differs from a worker whose
  // session was cut, which returns the connection error.
  ASSERT_EQ(lost->AcquireRecordSet(&set, QUERY_TOTALS, nullptr, nullptr), S_OK);
  EXPECT_EQ(CountOf(set), 0);
  lost->ReleaseRecordSet(&set);
  lost->Release();
}

// A refresh runs the set's query again, drops records that are gone, keeps the objects of those
// still there and reads the new ones. The set goes from 1, 2 to 2, 7, 9, although 9 was inserted
// before 7.
TEST_F(PgQueryTest, RefreshKeepsSurvivorsAndReadsNewItems) {
  const std::string where = " WHERE KESTRUNE_RECORDS.SUBID = $1 GROUP BY KESTRUNE_RECORDS.ID;";
  IKestruneRecordSet* set = Acquire(QUERY_ITEMS_WHERE, IntParameter(1), where.c_str());
  ASSERT_EQ(CountOf(set), 2);
  // Kept so that the object can be compared by address after the refresh.
  IKestruneRecord* beta = Item(set, 2);
  Db db(Conninfo8());
  db.Exec("DELETE FROM KESTRUNE_RECORDS WHERE ID = 1; INSERT INTO KESTRUNE_RECORDS (ID, SUBID, TITLE) VALUES "
          "(9, 1, 'Nine'), (7, 1, 'Seven'); UPDATE KESTRUNE_RECORDS SET TITLE = 'Beta 2' WHERE ID = 2;");
  // Without a list of changed ids only the membership is brought up to date, so Beta keeps its old
  // title although the database has a new one.
  ASSERT_EQ(worker->RefreshRecordSet(set, nullptr, 0), S_OK);
  ASSERT_EQ(CountOf(set), 3);
  EXPECT_EQ(At(set, 0), beta);  // the same object, not read again
  EXPECT_EQ(StringOf(At(set, 0), KFIELD_TITLE), u"Beta");
  EXPECT_EQ(StringOf(At(set, 1), KFIELD_TITLE), u"Seven");
  EXPECT_EQ(StringOf(At(set, 2), KFIELD_TITLE), u"Nine");
  EXPECT_EQ(IntOf(At(set, 2), KFIELD_NUMCOPIESTOTAL), 0);  // read in full by query 21
  const std::int64_t changed = 2;
  // Naming item 2 as changed makes the refresh read it again.
  ASSERT_EQ(worker->RefreshRecordSet(set, &changed, 1), S_OK);
  EXPECT_EQ(StringOf(At(set, 0), KFIELD_TITLE), u"Beta 2");
  worker->ReleaseRecordSet(&set);
}

// Every query with the copy columns, grouped or not, with and without the
// attachment joins: each item once, with its number of copies and its copies
// less every check-out plus every return of it.
TEST_F(PgQueryTest, CopyCountsOfEveryItemQuery) {
  // Alpha: three copies, one lent, one lent and returned. Beta: a copy without
  // a copy number (not counted) and a check-out of a copy since removed.
  // Gamma: nothing. Item 99 does not exist.
  Db(Conninfo8()).Exec(
      "INSERT INTO KESTRUNE_COPYINFO (RECORDID, COPYINDEX, STATUS) VALUES (1, 1, 'x'), (1, 2, 'x'), (1, 3, 'x'), "
      "(2, NULL, 'x'), (99, 1, 'x');"
      "INSERT INTO KESTRUNE_COPYCHECK (RECORDID, COPYINDEX, CHECKOP) VALUES (1, 1, 'CheckOut'), "
      "(1, 2, 'CheckOut'), (1, 2, 'Return'), (2, 4, 'CheckOut'), (99, 1, 'Return');");
  // Each pair is total and available. Alpha has 3 copies, less 2 check-outs, plus 1 return, which
  // gives 2. Beta's only copy has no number, so its total is 0, and the check-out of copy 4 takes
  // it to -1: the result is not held at zero.
  const std::map<std::int64_t, std::pair<std::int32_t, std::int32_t>> expected = {
      {1, {3, 2}}, {2, {0, -1}}, {3, {0, 0}}};
  // The ids must be given in ascending order. Duplicates stay in the list, so an item multiplied
  // by a join fails the comparison.
  const auto check = [&](int queryId, SAFEARRAY* parameters, const char* where, std::vector<std::int64_t> ids) {
    SCOPED_TRACE(testing::Message() << "query " << queryId << (where ? where : ""));
    IKestruneRecordSet* set = Acquire(queryId, parameters, where);
    std::vector<std::int64_t> read;
    for (int i = 0; i < CountOf(set); ++i) {
      IKestruneRecord* record = At(set, i);
      const std::int64_t id = Int64Of(record, KFIELD_ID);
      read.push_back(id);
      // An item outside the expected three, such as 99, makes at() throw and fails the test.
      EXPECT_EQ(std::make_pair(IntOf(record, KFIELD_NUMCOPIESTOTAL), IntOf(record, KFIELD_NUMCOPIESAVAILABLE)),
                expected.at(id));
    }
    worker->ReleaseRecordSet(&set);
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, ids);
  };
  // Alpha's three attachments would multiply its copies if the joins were counted together, so
  // these queries must give the same numbers as the one without attachments.
  for (int query : {QUERY_CATEGORY_ITEMS, QUERY_CATEGORY_ITEMS_ATTINFO, QUERY_CATEGORY_ITEMS_PICTURES,
                    QUERY_CATEGORY_ITEMS_ATTACHMENTS}) {
    check(query, IntParameter(1), nullptr, {1, 2});
    check(query, IntParameter(2), nullptr, {3});
  }
  for (int query : {QUERY_ITEM_ATTINFO, QUERY_ITEM_PICTURES, QUERY_ITEM_ATTACHMENTS}) {
    for (std::int64_t id : {1, 2, 3}) check(query, Int64Parameters({id}), nullptr, {id});
  }
  const char* byCategory = " WHERE KESTRUNE_RECORDS.SUBID = $1 GROUP BY KESTRUNE_RECORDS.ID;";
  // The lower case and the double space still have to be understood as a grouping text. A search
  // for the exact words GROUP BY would miss it.
  const char* twoItems = " WHERE (KESTRUNE_RECORDS.ID = $1 OR KESTRUNE_RECORDS.ID = $2) group  by KESTRUNE_RECORDS.ID;";
  for (int query : {QUERY_ITEMS_WHERE, QUERY_ITEMS_ATTINFO_WHERE, QUERY_ITEMS_PICTURES_WHERE,
                    QUERY_ITEMS_ATTACHMENTS_WHERE}) {
    check(query, IntParameter(1), byCategory, {1, 2});
    check(query, Int64Parameters({1, 3}), twoItems, {1, 3});
  }
  // The list query also takes a text that does not group, or none.
  check(QUERY_ITEMS_WHERE, IntParameter(1), " WHERE KESTRUNE_RECORDS.SUBID = $1;", {1, 2});
  check(QUERY_ITEMS_WHERE, nullptr, nullptr, {1, 2, 3});
  // The bare ID must stay unambiguous, so this query cannot join another table with an ID column
  // at the same level. The text also comes without a closing semicolon.
  check(QUERY_ITEMS_WHERE, nullptr, " WHERE ID = 2", {2});
}

// The store core's cases, on a library that holds no items yet.
using PgCoreTest = PgLibraryTest;

TEST_F(PgCoreTest, RefreshMergeCases) { storecases::CheckRefreshMerge(worker, 40); }

TEST_F(PgCoreTest, ListsStayWholeUnderTwoThreads) { storecases::CheckTwoThreads(worker, 50); }

}  // namespace
}  // namespace pgtest
