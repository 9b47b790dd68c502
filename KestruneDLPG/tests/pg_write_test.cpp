// Record writes of every record type, the lending model and what a write
// answers when the server did not store it.
#include <set>
#include <thread>

#include "IKestruneSQL.h"
#include "KestruneAttachments.h"
#include "QuorPublished.h"
#include "pg_support.h"
#include "platform/text.h"

namespace pgtest {
namespace {

// Drives record inserts, updates and removals through `worker` and checks each outcome by the
// call's result code and by what SQL then finds in the tables. The fixture's helpers build one
// record, send it and hand back the id the store wrote into it; tests that need a larger call or a
// refused one build their records themselves. Order matters in the lending tests: the item goes
// first, since its insert also makes copy 1, then further copies and contacts, then the loans that
// refer to them. The failure tests look at both sides, rows in the tables and ids in the records,
// because a failed call must leave neither behind.
class PgWriteTest : public PgLibraryTest {
protected:
  // Inserts one record and answers its new id (field `idField`).
  std::int64_t Insert(IKestruneRecord* record, FieldId idField) {
    // EXPECT rather than ASSERT, because ASSERT macros need a function returning void. After a
    // failure the test goes on with whatever id the record holds.
    EXPECT_EQ(worker->InsertRecords(&record, 1), S_OK);
    // The id has to be read before Release, after which this helper has no claim on the record.
    const std::int64_t id = Int64Of(record, idField);
    record->Release();
    return id;
  }

  std::int64_t InsertItem(const char16_t* title) {
    IKestruneRecord* item = NewRecord(RECORD_TYPE_ITEM);
    item->SetString(KFIELD_TITLE, title);
    item->SetInt(KFIELD_SUBID, 1);
    return Insert(item, KFIELD_ID);
  }

  // A contact of 0 leaves the loan without one, as a return is stored.
  std::int64_t Lend(std::int64_t item, std::int64_t copy, const char16_t* op, std::int64_t contact, double time) {
    IKestruneRecord* loan = NewRecord(RECORD_TYPE_COPYCHECK);
    loan->SetInt64(KFIELD_CHECK_RECORDID, item);
    loan->SetInt64(KFIELD_CHECK_COPYINDEX, copy);
    loan->SetString(KFIELD_CHECK_CHECKOP, op);
    loan->SetDouble(KFIELD_CHECK_CHECKTIME, time);
    // Due 14 after the loan time: a loan at 45000 is due at 45014, the figure LendingModel
    // expects.
    loan->SetDouble(KFIELD_CHECK_CHECKDUE, time + 14);
    // The field is left unset instead of being written as 0, so the row ends up with a NULL
    // contact.
    if (contact) loan->SetInt64(KFIELD_CHECK_CONTACTID, contact);
    return Insert(loan, KFIELD_CHECK_ID);
  }

  // InsertItem already brings copy 1, so tests use this for index 2 and up on a real item.
  void AddCopy(std::int64_t item, std::int64_t index) {
    IKestruneRecord* copy = NewRecord(RECORD_TYPE_COPYINFO);
    copy->SetInt64(KFIELD_COPY_RECORDID, item);
    copy->SetInt64(KFIELD_COPY_COPYINDEX, index);
    copy->SetString(KFIELD_COPY_STATUS, u"Available");
    // A copy is addressed by its item and index, so the id Insert reads back is dropped.
    Insert(copy, 0);
  }

  std::int64_t AddContact(const char16_t* name) {
    IKestruneRecord* contact = NewRecord(RECORD_TYPE_CONTACT);
    contact->SetString(KFIELD_CONTACT_NAME, name);
    return Insert(contact, KFIELD_CONTACT_ID);
  }

  // Asks the tables through a Db object instead of `worker`, so a check of a write doesn't depend
  // on the worker's own reads.
  std::string Scalar(const std::string& sql) { return Db(Conninfo8()).Scalar(sql); }

};

// Attachment lists for `count` attachments with contents for the given
// positions; `checksumBytes` may break the lists on purpose.
void SetAttachments(IKestruneRecord* item, int count, int checksumBytes, std::vector<std::string> contents) {
  // Attachment i gets id 10 + i and a type alternating between 1 and 2, so two attachments are 10
  // of type 1 and 11 of type 2. Positions past the end of `contents` are listed with size 0.
  std::vector<std::int32_t> ids, types, sizes;
  for (int i = 0; i < count; ++i) {
    ids.push_back(10 + i);
    types.push_back(1 + i % 2);
    sizes.push_back(static_cast<std::int32_t>(i < static_cast<int>(contents.size()) ? contents[i].size() : 0));
  }
  const auto set = [&](FieldId field, const std::vector<std::int32_t>& values) {
    const std::vector<BYTE> bytes = kestrune::PackInt32List(values);
    item->SetBlob(field, bytes.data(), static_cast<int>(bytes.size()));
  };
  item->SetInt(KFIELD_ATTACHMENTCOUNT, count);
  set(KFIELD_ATTACHMENTIDS, ids);
  set(KFIELD_ATTACHMENTTYPES, types);
  set(KFIELD_ATTACHMENTSIZES, sizes);
  // The lists agree at 16 checksum bytes per attachment: 32 for two. The bytes are mere filler and
  // no test compares them.
  const std::string checksums(static_cast<std::size_t>(checksumBytes), '\x5A');
  item->SetBlob(KFIELD_ATTACHMENTCHECKSUMS, checksums.data(), checksumBytes);
  for (std::size_t i = 0; i < contents.size(); ++i) {
    if (contents[i] != "<none>")
      item->SetBlob(kestrune::AttachmentContentField(static_cast<int>(i)), contents[i].data(),
                    static_cast<int>(contents[i].size()));
  }
}

TEST_F(PgWriteTest, NewItemGetsItsIdAndFirstCopy) {
  const std::int64_t id = InsertItem(u"Alpha");
  ASSERT_GT(id, 0);
  EXPECT_EQ(Scalar("SELECT TITLE FROM KESTRUNE_RECORDS WHERE ID = " + std::to_string(id) + ";"), "Alpha");
  // COALESCE is needed because || with a NULL makes the whole text NULL, and string_agg skips
  // NULLs. For an item with id 7 the result is "7:1:Available:null:null".
  EXPECT_EQ(Scalar("SELECT string_agg(RECORDID || ':' || COPYINDEX || ':' || STATUS || ':' || "
                   "COALESCE(DESCRIPTION, 'null') || ':' || COALESCE(CHECKID::text, 'null'), ',') FROM KESTRUNE_COPYINFO;"),
            std::to_string(id) + ":1:Available:null:null");
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_ATTACHMENTS;"), "0");
}

TEST_F(PgWriteTest, AttachmentsAreWrittenOnlyWhenTheirListsAgree) {
  struct Case {
    const char* name;
    int count, checksumBytes;
    std::vector<std::string> contents;
    std::string stored;  // "id:type:content" of the rows written
  };
  // Contents are compared in hex, so "aa" reads 6161 and "bb" reads 6262. Checksums that are too
  // short drop both attachments, whereas one missing content drops just its own row and leaves 11
  // stored.
  const Case cases[] = {
      {"checksums of one for two", 2, 16, {"aa", "bb"}, "<none>"},
      {"content for the second only", 2, 32, {"<none>", "bb"}, "11:2:6262"},
      {"both", 2, 32, {"aa", "bb"}, "10:1:6161,11:2:6262"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so each starts by clearing the rows of the one before.
    Db(Conninfo8()).Exec("DELETE FROM KESTRUNE_ATTACHMENTS; DELETE FROM KESTRUNE_RECORDS;");
    IKestruneRecord* item = NewRecord(RECORD_TYPE_ITEM);
    SetAttachments(item, c.count, c.checksumBytes, c.contents);
    EXPECT_GT(Insert(item, KFIELD_ID), 0);
    // string_agg over no rows gives NULL, which COALESCE turns into the marker used in the table
    // of cases.
    EXPECT_EQ(Scalar("SELECT COALESCE(string_agg(ID || ':' || TYPE || ':' || encode(CONTENT, 'hex'), ',' ORDER BY ID), "
                     "'<none>') FROM KESTRUNE_ATTACHMENTS;"),
              c.stored);
    // Lists that disagree cost the attachments but not the item, which is stored in every case.
    EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_RECORDS;"), "1");
  }
}

// An update writes the full set of columns: a field the record lacks becomes NULL instead of
// keeping its stored value. Callers that want to keep long texts and attachments must therefore
// modify a record read by the full query.
TEST_F(PgWriteTest, ModifyWritesTheRecordAsItIs) {
  IKestruneRecord* item = NewRecord(RECORD_TYPE_ITEM);
  // The category query below asks for 4, so this value is what makes it find the item.
  item->SetInt(KFIELD_SUBID, 4);
  item->SetString(KFIELD_TITLE, u"Alpha");
  item->SetString(KFIELD_DESCRIPTION, u"Long");
  item->SetString(KFIELD_NOTES, u"Notes");
  SetAttachments(item, 2, 32, {"aa", "bb"});
  const std::int64_t id = Insert(item, KFIELD_ID);

  // A record of the light list query lacks the long texts and attachments.
  IKestruneRecordSet* set = nullptr;
  ASSERT_EQ(worker->AcquireRecordSet(&set, QUERY_CATEGORY_ITEMS, nullptr, IntParameter(4)), S_OK);
  ASSERT_EQ(CountOf(set), 1);
  IKestruneRecord* listed = At(set, 0);
  EXPECT_EQ(StringOf(listed, KFIELD_DESCRIPTION), u"<absent>");
  listed->SetString(KFIELD_TITLE, u"Beta");
  // `listed` belongs to the set and is not released by itself, so the update must come before
  // ReleaseRecordSet.
  ASSERT_EQ(worker->ModifyRecords(&listed, 1), S_OK);
  worker->ReleaseRecordSet(&set);
  const std::string where = " WHERE ID = " + std::to_string(id) + ";";
  // Title changed, both long texts gone: the light record had neither, and their absence was
  // written as NULL.
  EXPECT_EQ(Scalar("SELECT TITLE || ':' || (DESCRIPTION IS NULL) || ':' || (NOTES IS NULL) FROM KESTRUNE_RECORDS" +
                   where),
            "Beta:true:true");
  // The two attachments stored with the item went the same way, since the listed record carried no
  // attachment lists.
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_ATTACHMENTS;"), "0");

  // A record of the full query is written back whole.
  Db(Conninfo8()).Exec("UPDATE KESTRUNE_RECORDS SET NOTES = 'kept'" + where);
  IKestruneRecord* full = nullptr;
  // Read after the SQL update, so the record already carries 'kept' and the write must bring it
  // back unchanged.
  ASSERT_EQ(worker->AcquireHelperResult(&full, QUERY_ITEM_ATTACHMENTS, nullptr, Int64Parameters({id})), S_OK);
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(worker->ModifyRecords(&full, 1), S_OK);
  worker->ReleaseHelperResult(&full);
  EXPECT_EQ(Scalar("SELECT NOTES FROM KESTRUNE_RECORDS" + where), "kept");

  // An item record without id changes nothing; nor a category of no row.
  IKestruneRecord* category = NewRecord(RECORD_TYPE_CATEGORY);
  category->SetInt(KFIELD_CAT_ID, 77);
  category->SetString(KFIELD_CAT_NAME, u"Nowhere");
  // An update that matches no row still answers S_OK; callers can't tell from the code whether
  // anything was changed.
  EXPECT_EQ(worker->ModifyRecords(&category, 1), S_OK);
  category->Release();
  // Shows that an update does not turn into an insert when its row is missing.
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CATEGORIES WHERE NAME = 'Nowhere';"), "0");
}

TEST_F(PgWriteTest, PropertiesNotesContactsAndCopies) {
  IKestruneRecord* property = NewRecord(RECORD_TYPE_PROPERTY);
  property->SetString(KFIELD_PROP_NAME, u"Colour");
  property->SetString(KFIELD_PROP_VALUE, u"blue");
  ASSERT_EQ(worker->InsertRecords(&property, 1), S_OK);
  // The same record is changed and sent again, with no id set by the test. The non-ASCII letter
  // also checks that text survives the way from UTF-16 into the database and back.
  property->SetString(KFIELD_PROP_VALUE, u"grün");
  ASSERT_EQ(worker->ModifyRecords(&property, 1), S_OK);
  property->Release();
  IKestruneRecord* read = nullptr;
  ASSERT_EQ(worker->AcquireHelperResult(&read, QUERY_PROPERTY, nullptr, TextParameters({u"Colour"})), S_OK);
  EXPECT_EQ(StringOf(read, KFIELD_PROP_VALUE), u"grün");
  worker->ReleaseHelperResult(&read);

  // Notes are written by ModifyRecords both times, with no insert before, and the second text must
  // replace the first.
  for (const char16_t* text : {u"first", u"second"}) {
    IKestruneRecord* notes = NewRecord(RECORD_TYPE_COLLECTIONNOTES);
    notes->SetString(KFIELD_NOTES, text);
    ASSERT_EQ(worker->ModifyRecords(&notes, 1), S_OK);
    notes->Release();
  }
  ASSERT_EQ(worker->AcquireHelperResult(&read, QUERY_COLLECTIONNOTES, nullptr, nullptr), S_OK);
  EXPECT_EQ(StringOf(read, KFIELD_NOTES), u"second");
  worker->ReleaseHelperResult(&read);
  // The notes live in the properties table under a fixed name, and two writes still leave a single
  // row there.
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_PROPERTIES WHERE NAME = 'CollectionNotes';"), "1");

  const std::int64_t ann = AddContact(u"Ann");
  const std::int64_t bob = AddContact(u"Bob");
  EXPECT_GT(ann, 0);
  EXPECT_EQ(bob, ann + 1);
  IKestruneRecord* contact = nullptr;
  // The contact is read whole before the change, so the update that adds the address also writes
  // the name back.
  ASSERT_EQ(worker->AcquireHelperResult(&contact, QUERY_CONTACT, nullptr, Int64Parameters({bob})), S_OK);
  contact->SetString(KFIELD_CONTACT_EMAIL, u"bob@example.org");
  ASSERT_EQ(worker->ModifyRecords(&contact, 1), S_OK);
  worker->ReleaseHelperResult(&contact);
  EXPECT_EQ(Scalar("SELECT NAME || ' ' || EMAIL FROM KESTRUNE_CONTACTS WHERE ID = " + std::to_string(bob) + ";"),
            "Bob bob@example.org");

  const std::int64_t item = InsertItem(u"Alpha");
  AddCopy(item, 2);
  // No item has this id, yet the store accepts the copy. It gives the pair removal below a second
  // item to tell apart.
  AddCopy(item + 100, 1);
  // Built from nothing and without a status, so the update stores the notes and clears the
  // "Available" that AddCopy wrote.
  IKestruneRecord* copy = NewRecord(RECORD_TYPE_COPYINFO);
  copy->SetInt64(KFIELD_COPY_RECORDID, item);
  copy->SetInt64(KFIELD_COPY_COPYINDEX, 2);
  copy->SetString(KFIELD_COPY_NOTES, u"torn");
  ASSERT_EQ(worker->ModifyRecords(&copy, 1), S_OK);
  copy->Release();
  EXPECT_EQ(Scalar("SELECT NOTES || ':' || (STATUS IS NULL) FROM KESTRUNE_COPYINFO WHERE COPYINDEX = 2;"), "torn:true");
  // Copies go by (item, index) pairs; a last unpaired value is ignored.
  const std::int64_t pairs[] = {item, 2, item + 100, 1, item};
  // The count is of values, not pairs: 5 values make the pairs (item, 2) and (item + 100, 1), with
  // one left over.
  ASSERT_EQ(worker->RemoveRecords(RECORD_TYPE_COPYINFO, pairs, 5), S_OK);
  // The row left is copy 1 of the item, which the unpaired value must not have touched.
  EXPECT_EQ(Scalar("SELECT string_agg(COPYINDEX::text, ',') FROM KESTRUNE_COPYINFO;"), "1");
}

TEST_F(PgWriteTest, RemovalsByType) {
  const std::int64_t alpha = InsertItem(u"Alpha");
  const std::int64_t beta = InsertItem(u"Beta");
  // Put in by SQL, as InsertItem sets no attachment lists and the removal needs a dependent row to
  // take along.
  Db(Conninfo8()).Exec("INSERT INTO KESTRUNE_ATTACHMENTS (ID, RECORDID) VALUES (1, " + std::to_string(alpha) + ");");
  ASSERT_EQ(worker->RemoveRecords(RECORD_TYPE_ITEM, &alpha, 1), S_OK);
  EXPECT_EQ(Scalar("SELECT string_agg(TITLE, ',') FROM KESTRUNE_RECORDS;"), "Beta");
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_ATTACHMENTS;"), "0");
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_COPYINFO;"), "1");  // the item's copy went with it

  const std::int64_t category = 3;
  ASSERT_EQ(worker->RemoveRecords(RECORD_TYPE_CATEGORY, &category, 1), S_OK);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CATEGORIES;"), "8");
  // A null list with a count of 0 means the whole type for categories, not an empty removal: the
  // eight that were left are gone.
  ASSERT_EQ(worker->RemoveRecords(RECORD_TYPE_CATEGORY, nullptr, 0), S_OK);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CATEGORIES;"), "0");

  // Loans are never removed by id; properties have no id in this store and
  // nothing is sent for them.
  const std::int64_t ann = AddContact(u"Ann");
  const std::int64_t loan = Lend(beta, 1, u"CheckOut", ann, 45000);
  // The call answers S_OK although the loan stays, unlike the property removal below, which
  // answers E_NOTIMPL.
  EXPECT_EQ(worker->RemoveRecords(RECORD_TYPE_COPYCHECK, &loan, 1), S_OK);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_COPYCHECK;"), "1");
  const std::int64_t row = 1;
  EXPECT_EQ(worker->RemoveRecords(RECORD_TYPE_PROPERTY, &row, 1), E_NOTIMPL);
  EXPECT_EQ(worker->BeginManagedTransaction(), S_OK);
  EXPECT_EQ(worker->RemoveRecords(RECORD_TYPE_PROPERTY, &row, 1), E_NOTIMPL);
  EXPECT_EQ(AddContact(u"Kept"), ann + 1);  // the managed transaction is still good
  EXPECT_EQ(worker->EndManagedTransaction(), S_OK);
  // Ann and the contact added inside the managed transaction, which was therefore committed.
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "2");
  EXPECT_EQ(worker->SetSuppressHistory(1), E_NOTIMPL);
}

// Lending adds a row to the loan table for every check-out and return, and the copy's CHECKID
// points to its latest row. The counts, lists and removals checked here all follow from that pair
// of tables.
TEST_F(PgWriteTest, LendingModel) {
  const std::int64_t item = InsertItem(u"Alpha");
  AddCopy(item, 2);
  AddCopy(item, 3);
  const std::int64_t ann = AddContact(u"Ann");
  const std::int64_t bob = AddContact(u"Bob");
  AddContact(u"Cy");
  const std::int64_t out1 = Lend(item, 1, u"CheckOut", ann, 45000);
  ASSERT_GT(out1, 0);
  EXPECT_EQ(Scalar("SELECT CHECKID FROM KESTRUNE_COPYINFO WHERE COPYINDEX = 1;"), std::to_string(out1));
  Lend(item, 2, u"CheckOut", bob, 45001);
  const std::int64_t back = Lend(item, 2, u"Return", bob, 45005);
  // A return does not clear CHECKID but moves it to the return row, so a set CHECKID alone doesn't
  // mean that the copy is out.
  EXPECT_EQ(Scalar("SELECT CHECKID FROM KESTRUNE_COPYINFO WHERE COPYINDEX = 2;"), std::to_string(back));

  IKestruneRecord* read = nullptr;
  ASSERT_EQ(worker->AcquireHelperResult(&read, QUERY_ITEM_ATTINFO, nullptr, Int64Parameters({item})), S_OK);
  // Three copies, two checked out and one of those returned: copies 2 and 3 are available, copy 1
  // is not.
  EXPECT_EQ(IntOf(read, KFIELD_NUMCOPIESTOTAL), 3);
  EXPECT_EQ(IntOf(read, KFIELD_NUMCOPIESAVAILABLE), 2);  // 3 - 2 + 1
  worker->ReleaseHelperResult(&read);

  IKestruneRecordSet* set = nullptr;
  ASSERT_EQ(worker->AcquireRecordSet(&set, QUERY_STATUS_COUNTS, nullptr, nullptr), S_OK);
  std::map<std::int32_t, std::int32_t> byStatus;
  // The count queries deliver their number in KFIELD_RATING, whatever the row is counted by.
  for (int i = 0; i < CountOf(set); ++i) byStatus[IntOf(At(set, i), KFIELD_STATUS)] = IntOf(At(set, i), KFIELD_RATING);
  worker->ReleaseRecordSet(&set);
  // Only copy 1 is still out. A missing row would read as 0 from the map and fail here.
  EXPECT_EQ(byStatus[0], 1);  // copies lent now

  ASSERT_EQ(worker->AcquireRecordSet(&set, QUERY_STATUSTARGET_COUNTS, nullptr, nullptr), S_OK);
  std::map<std::u16string, std::int32_t> byContact;
  std::map<std::u16string, double> earliestDue;  // of the loans current now
  for (int i = 0; i < CountOf(set); ++i) {
    byContact[StringOf(At(set, i), KFIELD_CONTACT_NAME)] = IntOf(At(set, i), KFIELD_RATING);
    double due = 0;
    // A contact without a current loan has no due date to read, so it gets no entry in the map.
    if (SUCCEEDED(At(set, i)->GetDouble(KFIELD_STATUSENDDATE, &due)))
      earliestDue[StringOf(At(set, i), KFIELD_CONTACT_NAME)] = due;
  }
  worker->ReleaseRecordSet(&set);
  // Contacts who have nothing out are listed too, with 0: Bob after his return and Cy who never
  // borrowed.
  EXPECT_EQ(byContact, (std::map<std::u16string, std::int32_t>{{u"Ann", 1}, {u"Bob", 0}, {u"Cy", 0}}));
  // Ann's loan of 45000 plus 14. Bob's loans had due dates as well, but his copy is back and they
  // no longer count.
  EXPECT_EQ(earliestDue, (std::map<std::u16string, double>{{u"Ann", 45014}}));

  ASSERT_EQ(worker->AcquireRecordSet(&set, QUERY_STATUSDATE_COUNTS, nullptr, nullptr), S_OK);
  // One row, for the one loan still open; the check-out at 45001 was returned and is left out.
  ASSERT_EQ(CountOf(set), 1);
  double time = 0;
  At(set, 0)->GetDouble(KFIELD_STATUSBEGINDATE, &time);
  EXPECT_EQ(time, 45000);
  worker->ReleaseRecordSet(&set);

  // Copies with their current loans, ordered by title and copy number.
  IKestruneSQL* builder = nullptr;
  ASSERT_EQ(QuorCreate(u"KestruneDLPG", u"IKestruneSQL", &builder), S_OK);
  // The SQL builder is published for this one query and taken back before its release, so that no
  // released object stays published.
  ASSERT_EQ(quor::Publish<IKestruneSQL>(builder), S_OK);
  // The second id has no item behind it and must add no rows.
  ASSERT_EQ(worker->AcquireRecordSet(&set, QUERY_COPIES, nullptr, Int64Parameters({item, item + 50})), S_OK);
  quor::Unpublish<IKestruneSQL>();
  builder->Release();
  ASSERT_EQ(CountOf(set), 3);
  std::vector<std::u16string> rows;
  for (int i = 0; i < 3; ++i) {
    IKestruneRecord* row = At(set, i);
    // One digit is enough for copy numbers 1 to 3; from 10 on this would give some other
    // character.
    rows.push_back(std::u16string(1, static_cast<char16_t>(u'0' + Int64Of(row, KFIELD_COPY_COPYINDEX))) + u":" +
                   StringOf(row, KFIELD_TITLE) + u":" + StringOf(row, KFIELD_CHECK_CHECKOP) + u":" +
                   StringOf(row, KFIELD_CONTACT_NAME));
  }
  worker->ReleaseRecordSet(&set);
  // Copy 2 is back but still shows its return and Bob, as that is its latest loan row. Copy 3 was
  // never lent and is listed all the same, with the loan fields absent.
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"1:Alpha:CheckOut:Ann", u"2:Alpha:Return:Bob",
                                                u"3:Alpha:<absent>:<absent>"}));

  // Ann has copy 1 out: removing her is refused and changes nothing.
  EXPECT_EQ(worker->RemoveRecords(RECORD_TYPE_CONTACT, &ann, 1), E_FAIL);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "3");
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_COPYCHECK;"), "3");
  EXPECT_EQ(Scalar("SELECT CHECKID FROM KESTRUNE_COPYINFO WHERE COPYINDEX = 1;"), std::to_string(out1));

  // Once it is back, removing Ann removes her loans and makes her copy never
  // lent again.
  Lend(item, 1, u"Return", ann, 45010);
  ASSERT_EQ(worker->RemoveRecords(RECORD_TYPE_CONTACT, &ann, 1), S_OK);
  // Four rows before, Ann's check-out and return removed, Bob's two left.
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_COPYCHECK;"), "2");
  // CHECKID pointed to Ann's return row, which no longer exists, so it has to be cleared with it.
  EXPECT_EQ(Scalar("SELECT COALESCE(CHECKID::text, 'null') FROM KESTRUNE_COPYINFO WHERE COPYINDEX = 1;"), "null");
}

TEST_F(PgWriteTest, ContactLoansListAndRefusedRemoval) {
  const std::int64_t alpha = InsertItem(u"Alpha");
  const std::int64_t beta = InsertItem(u"Beta");
  AddCopy(alpha, 3);
  const std::int64_t ann = AddContact(u"Ann");
  // Beta is lent first on purpose: the list below has Alpha first, which shows that it isn't in
  // lending order.
  Lend(beta, 1, u"CheckOut", ann, 45000);
  Lend(alpha, 3, u"CheckOut", ann, 45001);
  Lend(alpha, 1, u"CheckOut", ann, 45002);
  Lend(alpha, 1, u"Return", 0, 45003);  // back: no longer hers

  IKestruneRecordSet* set = nullptr;
  ASSERT_EQ(worker->AcquireRecordSet(&set, QUERY_CONTACT_LOANS, nullptr, Int64Parameters({ann})), S_OK);
  std::vector<std::u16string> out;
  for (int i = 0; i < CountOf(set); ++i)
    out.push_back(StringOf(At(set, i), KFIELD_TITLE) + u" #" +
                  std::u16string(1, static_cast<char16_t>(u'0' + Int64Of(At(set, i), KFIELD_COPY_COPYINDEX))));
  worker->ReleaseRecordSet(&set);
  EXPECT_EQ(out, (std::vector<std::u16string>{u"Alpha #3", u"Beta #1"}));

  // A refused contact among others: the call stores nothing.
  const std::int64_t bob = AddContact(u"Bob");
  const std::int64_t both[] = {ann, bob};
  // Bob alone could be removed, but he shares the call with Ann, who still has copies out, and
  // stays as well.
  EXPECT_EQ(worker->RemoveRecords(RECORD_TYPE_CONTACT, both, 2), E_FAIL);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "2");
  // Three check-outs and one return, all still there.
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_COPYCHECK;"), "4");
}

// Removing the last contact takes only its own loan rows: rows of contacts
// removed long ago and rows without a contact stay, and so do the copies'
// current loans.
TEST_F(PgWriteTest, LastContactRemovalKeepsOtherLoanRows) {
  const std::int64_t item = InsertItem(u"Alpha");
  AddCopy(item, 2);
  const std::int64_t ann = AddContact(u"Ann");
  Lend(item, 1, u"CheckOut", ann, 45000);
  Lend(item, 1, u"Return", 0, 45001);
  // Contact 999999 has no row, and the other loan names no contact. With the contacts table empty
  // after the removal, a cleanup by "contact no longer exists" would wrongly take the first of
  // these.
  Db(Conninfo8()).Exec("INSERT INTO KESTRUNE_COPYCHECK (RECORDID, COPYINDEX, CHECKOP, CHECKTIME, CONTACTID) VALUES (" +
                       std::to_string(item) + ", 2, 'CheckOut', 44000, 999999), (" + std::to_string(item) +
                       ", 2, 'Return', 44001, NULL);");
  // Taken after the last loan and before the removal, so any difference later comes from the
  // removal.
  const std::string checkIds = Scalar("SELECT string_agg(COALESCE(CHECKID::text, 'null'), ',' ORDER BY COPYINDEX) "
                                      "FROM KESTRUNE_COPYINFO;");
  ASSERT_EQ(worker->RemoveRecords(RECORD_TYPE_CONTACT, &ann, 1), S_OK);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "0");
  // In time order 44000, 44001 and 45001 remain; only Ann's check-out at 45000 is gone, while the
  // return without a contact stays.
  EXPECT_EQ(Scalar("SELECT string_agg(CHECKOP || ':' || COALESCE(CONTACTID::text, 'null'), ',' ORDER BY CHECKTIME) "
                   "FROM KESTRUNE_COPYCHECK;"),
            "CheckOut:999999,Return:null,Return:null");
  EXPECT_EQ(Scalar("SELECT string_agg(COALESCE(CHECKID::text, 'null'), ',' ORDER BY COPYINDEX) FROM KESTRUNE_COPYINFO;"),
            checkIds);
}

TEST_F(PgWriteTest, FailedWritesAreReportedAndKeepNoIds) {
  const std::u16string tooLong(600, u'x');  // NAME is VARCHAR(512)
  IKestruneRecord* contacts[] = {NewRecord(RECORD_TYPE_CONTACT), NewRecord(RECORD_TYPE_CONTACT)};
  contacts[0]->SetString(KFIELD_CONTACT_NAME, u"Ann");
  contacts[1]->SetString(KFIELD_CONTACT_NAME, tooLong.c_str());
  // The first contact is valid, but the second is too long for its column and the call is all or
  // nothing.
  EXPECT_EQ(worker->InsertRecords(contacts, 2), E_FAIL);
  // Neither record may show an id, since an id here would name a row that was rolled back.
  EXPECT_EQ(Int64Of(contacts[0], KFIELD_CONTACT_ID), 0);
  EXPECT_EQ(Int64Of(contacts[1], KFIELD_CONTACT_ID), 0);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "0");
  EXPECT_TRUE(DebugContains(u"PQexecPrepared failed"));

  // Inside the managed transaction the failed call says so, later calls fail
  // with the aborted transaction, and its end reports that nothing was stored.
  ASSERT_EQ(worker->BeginManagedTransaction(), S_OK);
  // A second begin is refused without harming the open transaction, as the insert after it still
  // succeeds.
  EXPECT_EQ(worker->BeginManagedTransaction(), E_FAIL);
  EXPECT_EQ(worker->InsertRecords(contacts, 1), S_OK);
  EXPECT_GT(Int64Of(contacts[0], KFIELD_CONTACT_ID), 0);
  EXPECT_EQ(worker->InsertRecords(contacts + 1, 1), E_FAIL);
  // The record itself is fine. PostgreSQL refuses further commands once one has failed in a
  // transaction, until it is ended.
  EXPECT_EQ(worker->ModifyRecords(contacts, 1), E_FAIL);
  EXPECT_EQ(worker->EndManagedTransaction(), E_FAIL);
  // Nothing is open any more, so a second end fails too.
  EXPECT_EQ(worker->EndManagedTransaction(), E_FAIL);
  // Ann's insert answered S_OK inside the transaction and is gone nevertheless: only the result of
  // the end tells whether rows were stored.
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "0");

  // After the rolled-back transaction the worker writes again.
  EXPECT_EQ(worker->ExecuteRawSQL("SELECT no_such_column FROM KESTRUNE_CONTACTS;"), E_FAIL);
  EXPECT_EQ(worker->InsertRecords(contacts, 1), S_OK);
  EXPECT_GT(Int64Of(contacts[0], KFIELD_CONTACT_ID), 0);
  for (IKestruneRecord* contact : contacts) contact->Release();
}

// Items of one call reach the server together (more than one run of them),
// around a record of another type; each still gets the id of its own row.
TEST_F(PgWriteTest, ManyItemsOfOneCall) {
  constexpr int kItems = 601;
  std::vector<IKestruneRecord*> records;
  for (int i = 0; i < kItems; ++i) {
    // The contact goes in front of item 300, so records[300] is the contact and each later item
    // sits one place after its number. The call has 602 records, with 300 items before the contact
    // and 301 after it.
    if (i == 300) {
      records.push_back(NewRecord(RECORD_TYPE_CONTACT));
      records.back()->SetString(KFIELD_CONTACT_NAME, u"Ann");
    }
    records.push_back(NewRecord(RECORD_TYPE_ITEM));
    records.back()->SetString(KFIELD_TITLE, plat::Utf8ToUtf16("Item " + std::to_string(i)).c_str());
  }
  SetAttachments(records.back(), 1, 16, {"last"});
  const auto itemIds = [&] {  // "id:id:...", in call order
    std::string text;
    for (IKestruneRecord* record : records) {
      // Skips the contact, which has no item id: the strings compared below hold 601 entries for
      // 602 records.
      if (Int64Of(record, KFIELD_ID) != -999) text += std::to_string(Int64Of(record, KFIELD_ID)) + ":";
    }
    return text;
  };
  ASSERT_EQ(worker->InsertRecords(records.data(), static_cast<int>(records.size())), S_OK);
  EXPECT_GT(Int64Of(records[300], KFIELD_CONTACT_ID), 0);
  // Read back in call order, every id names the row of its own title.
  std::string expected;
  for (int i = 0; i < kItems; ++i) expected += "Item " + std::to_string(i) + ",";
  const std::string ids = itemIds();
  // rtrim removes the last colon, which would otherwise leave an empty element that can't be cast
  // to bigint. array_position then sorts the rows by call order, so ids "5:6:" must give "Item
  // 0,Item 1,"; the comma added at the end matches `expected`.
  EXPECT_EQ(Scalar("SELECT string_agg(TITLE, ',' ORDER BY array_position(string_to_array(rtrim('" +
                   ids + "', ':'), ':')::bigint[], ID)) || ',' FROM KESTRUNE_RECORDS;"),
            expected);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_COPYINFO WHERE COPYINDEX = 1 AND STATUS = 'Available';"),
            std::to_string(kItems));
  // The only attachment row must name the last item, not another one of its run.
  EXPECT_EQ(Scalar("SELECT RECORDID FROM KESTRUNE_ATTACHMENTS;"), std::to_string(Int64Of(records.back(), KFIELD_ID)));

  // A refused item among many: the call stores none of them and no item keeps
  // an id, also inside the managed transaction.
  const std::u16string tooLong(200, u'x');  // ASIN is VARCHAR(128)
  // This is item 449, past the contact, so items ahead of it in the call have to be undone as
  // well.
  records[450]->SetString(KFIELD_ASIN, tooLong.c_str());
  std::string zeros;
  for (int i = 0; i < kItems; ++i) zeros += "0:";
  for (bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "managed" : "own transaction");
    EXPECT_EQ(managed ? worker->BeginManagedTransaction() : S_OK, S_OK);
    EXPECT_EQ(worker->InsertRecords(records.data(), static_cast<int>(records.size())), E_FAIL);
    // In the first pass no transaction was begun here, so E_FAIL is compared with itself and only
    // the managed pass tests the end.
    EXPECT_EQ(managed ? worker->EndManagedTransaction() : E_FAIL, E_FAIL);
    // The records had ids from the successful insert above; the failed call must set them all to
    // 0.
    EXPECT_EQ(itemIds(), zeros);
    // The 601 rows are those of the first insert, with none added by either pass.
    EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_RECORDS;"), std::to_string(kItems));
  }
  for (IKestruneRecord* record : records) record->Release();
}

TEST_F(PgWriteTest, TwoWorkersInsertAtOnce) {
  IKestruneDataWorker* second = nullptr;
  ASSERT_EQ(layer_->AcquireDataWorker(&second), S_OK);
  constexpr int kCalls = 20, kPerCall = 10;
  // Each thread gets its own worker and its own id list, so the threads share neither records nor
  // vectors and need no lock here.
  const auto run = [](IKestruneDataWorker* w, std::vector<std::int64_t>* ids) {
    for (int call = 0; call < kCalls; ++call) {
      std::vector<IKestruneRecord*> items;
      for (int i = 0; i < kPerCall; ++i) {
        items.push_back(NewRecord(RECORD_TYPE_ITEM));
        items.back()->SetString(KFIELD_TITLE, u"parallel");
      }
      EXPECT_EQ(w->InsertRecords(items.data(), kPerCall), S_OK);
      for (IKestruneRecord* item : items) {
        ids->push_back(Int64Of(item, KFIELD_ID));
        item->Release();
      }
    }
  };
  std::vector<std::int64_t> first, other;
  std::thread a(run, worker, &first), b(run, second, &other);
  // Both threads must have ended before their lists are read.
  a.join();
  b.join();
  std::set<std::int64_t> all(first.begin(), first.end());
  all.insert(other.begin(), other.end());
  // 2 workers with 20 calls of 10 items give 400 ids. A set drops duplicates, so an id handed out
  // twice makes it smaller.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(2 * kCalls * kPerCall));
  EXPECT_EQ(all.count(0), 0u);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_RECORDS;"), std::to_string(2 * kCalls * kPerCall));
  // One first copy per item, also with two workers inserting at the same time.
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_COPYINFO;"), std::to_string(2 * kCalls * kPerCall));
  layer_->ReleaseDataWorker(&second);
}

}  // namespace
}  // namespace pgtest
