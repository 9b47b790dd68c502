// Record writes: items with their first copy and attachments, categories,
// properties, the library notes, contacts, copies and loans, inside one
// transaction per call or the managed transaction.
#include <charconv>
#include <cstring>

#include "DataWorker.h"
#include "KestruneAttachments.h"
#include "KestruneQueryIds.h"
#include "PgQueries.h"
#include "PgSchema.h"
#include "RecordObjects.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace kestrunedlpg {
namespace {

// A record field with the type it is bound as. The position in a Fields list is the placeholder
// number: the first entry supplies $1, the second $2, so a list and its SQL must be changed
// together.
struct Field {
  FieldId id;
  FieldValueType type;
};
using Fields = std::vector<Field>;

// A record field as a statement parameter; a missing field is NULL.
void AddField(IKestruneRecord* record, const Field& field, PgParams* params) {
  // Each of these cases adds exactly one parameter, either the value or a NULL of the same type.
  // Leaving out a missing field instead would shift the later ones to the wrong placeholders.
  switch (field.type) {
    case FIELD_TYPE_INT64: {
      std::int64_t value = 0;
      if (SUCCEEDED(record->GetInt64(field.id, &value))) return params->AddInt8(value);
      return params->AddNull(kOidInt8);
    }
    case FIELD_TYPE_INT32: {
      std::int32_t value = 0;
      if (SUCCEEDED(record->GetInt(field.id, &value))) return params->AddInt4(value);
      return params->AddNull(kOidInt4);
    }
    case FIELD_TYPE_DOUBLE: {
      double value = 0;
      if (SUCCEEDED(record->GetDouble(field.id, &value))) return params->AddFloat8(value);
      return params->AddNull(kOidFloat8);
    }
    case FIELD_TYPE_STRING: {
      const char16_t* text = nullptr;
      // A string read that succeeds with a null pointer is also bound as NULL; an empty string
      // stays an empty text.
      if (SUCCEEDED(record->GetString(field.id, &text)) && text) return params->AddText(plat::Utf16ToUtf8(text));
      return params->AddNull(kOidText);
    }
    case FIELD_TYPE_BLOB: {
      const void* bytes = nullptr;
      int size = 0;
      if (SUCCEEDED(record->GetBlob(field.id, &bytes, &size))) return params->AddBytea(bytes, size);
      return params->AddNull(kOidBytea);
    }
  }
}

PgParams BindFields(IKestruneRecord* record, const Fields& fields) {
  PgParams params;
  for (const Field& field : fields) AddField(record, field, &params);
  return params;
}

// The item's columns without its ID, in the order of ItemColumns(). The server assigns the ID on
// insert, and InsertItems reads it back from the result.
Fields ItemFields() {
  Fields fields;
  for (const ItemColumn& column : ItemColumns()) {
    if (column.field != KFIELD_ID) fields.push_back({column.field, column.type});
  }
  return fields;
}

const Fields& ItemInsertFields() {
  static const Fields fields = ItemFields();
  return fields;
}

const Fields& ItemUpdateFields() {
  // The insert's fields with the ID added at the end, because ItemUpdateStatement puts the ID in
  // its last placeholder, after all the SET columns.
  static const Fields fields = [] {
    Fields list = ItemFields();
    list.push_back({KFIELD_ID, FIELD_TYPE_INT64});
    return list;
  }();
  return fields;
}

const std::string& ItemUpdateStatement() {
  // The text is built once, on first use. For columns ID, A and B it becomes "SET A=$1, B=$2 WHERE
  // ID = $3": skipping ID does not advance n, which keeps the numbers in step with
  // ItemUpdateFields.
  static const std::string sql = [] {
    std::string sets;
    int n = 0;
    for (const ItemColumn& column : ItemColumns()) {
      if (column.field == KFIELD_ID) continue;
      sets += (n ? ", " : "") + std::string(column.name) + "=$" + std::to_string(n + 1);
      ++n;
    }
    return "UPDATE KESTRUNE_RECORDS SET " + sets + " WHERE ID = $" + std::to_string(n + 1) + ";";
  }();
  return sql;
}

// The order is that of the placeholders in both category statements: $1 is the ID and $9 the field
// orders. Inserting an entry in the middle means renumbering both.
const Fields kCategoryFields = {{KFIELD_CAT_ID, FIELD_TYPE_INT32},          {KFIELD_CAT_PARENTID, FIELD_TYPE_INT32},
                                {KFIELD_CAT_ICON, FIELD_TYPE_INT32},        {KFIELD_CAT_NAME, FIELD_TYPE_STRING},
                                {KFIELD_CAT_DESCRIPTION, FIELD_TYPE_STRING}, {KFIELD_CAT_SORT, FIELD_TYPE_INT32},
                                {KFIELD_CAT_SORTDIRECTION, FIELD_TYPE_INT32}, {KFIELD_CAT_DVFIELDIDS, FIELD_TYPE_BLOB},
                                {KFIELD_CAT_DVFIELDORDERS, FIELD_TYPE_BLOB}};
// The contact's own ID is not in the list: the insert gets it from RETURNING ID, and the update
// appends it as $9.
const Fields kContactFields = {{KFIELD_CONTACT_NAME, FIELD_TYPE_STRING},      {KFIELD_CONTACT_SERIALNO, FIELD_TYPE_STRING},
                               {KFIELD_CONTACT_EMAIL, FIELD_TYPE_STRING},     {KFIELD_CONTACT_MESSENGER, FIELD_TYPE_STRING},
                               {KFIELD_CONTACT_PHONENO, FIELD_TYPE_STRING},   {KFIELD_CONTACT_MOBILENO, FIELD_TYPE_STRING},
                               {KFIELD_CONTACT_ADDRESS, FIELD_TYPE_STRING},   {KFIELD_CONTACT_MEMO, FIELD_TYPE_STRING}};
// The key stands apart from the texts because the two copy statements need them in opposite order:
// the insert binds the key as $1 and $2, the update as $5 and $6 after the four texts.
const Fields kCopyKey = {{KFIELD_COPY_RECORDID, FIELD_TYPE_INT64}, {KFIELD_COPY_COPYINDEX, FIELD_TYPE_INT64}};
const Fields kCopyTexts = {{KFIELD_COPY_DESCRIPTION, FIELD_TYPE_STRING}, {KFIELD_COPY_NOTES, FIELD_TYPE_STRING},
                           {KFIELD_COPY_ADMIN, FIELD_TYPE_STRING}, {KFIELD_COPY_STATUS, FIELD_TYPE_STRING}};

// `first` is taken by value, so the shared list passed in stays unchanged and the joined copy is
// returned.
Fields Join(Fields first, const Fields& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The write statements other than the item's, by record type.
struct Statement {
  const char* sql;
  Fields fields;
  FieldId newId;  // the field that receives RETURNING ID, or 0
};

// Gives the statement for a record type, or null where this table has none. Items and the library
// notes are not in it, since WriteRecord handles them itself. The statements are built on the
// first call from the lists above, which must be initialized by then.
const Statement* FindStatement(int recordType, bool insert) {
  static const Statement kCategoryInsert{
      "INSERT INTO KESTRUNE_CATEGORIES (ID, PARENTID, ICON, NAME, DESCRIPTION, SORT, SORTDIRECTION, DVFIELDIDS, "
      "DVFIELDORDERS) VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9);",
      kCategoryFields, 0};
  // The ID is bound twice, as the new value $1 and as the key $10, both from KFIELD_CAT_ID. An
  // update therefore finds the row by the ID the record carries and cannot renumber a category.
  static const Statement kCategoryModify{
      "UPDATE KESTRUNE_CATEGORIES SET ID=$1, PARENTID=$2, ICON=$3, NAME=$4, DESCRIPTION=$5, SORT=$6, "
      "SORTDIRECTION=$7, DVFIELDIDS=$8, DVFIELDORDERS=$9 WHERE ID = $10;",
      Join(kCategoryFields, {{KFIELD_CAT_ID, FIELD_TYPE_INT32}}), 0};
  static const Statement kPropertyInsert{
      "INSERT INTO KESTRUNE_PROPERTIES (NAME, VALUE) VALUES ($1,$2);",
      {{KFIELD_PROP_NAME, FIELD_TYPE_STRING}, {KFIELD_PROP_VALUE, FIELD_TYPE_STRING}}, 0};
  // The name is the key here and the value comes first, the reverse of the insert's order. A
  // property cannot be renamed through this statement.
  static const Statement kPropertyModify{
      "UPDATE KESTRUNE_PROPERTIES SET VALUE=$1 WHERE NAME = $2;",
      {{KFIELD_PROP_VALUE, FIELD_TYPE_STRING}, {KFIELD_PROP_NAME, FIELD_TYPE_STRING}}, 0};
  static const Statement kContactInsert{
      "INSERT INTO KESTRUNE_CONTACTS (NAME, SERIALNO, EMAIL, MESSENGER, PHONENO, MOBILENO, ADDRESS, MEMO) VALUES "
      "($1,$2,$3,$4,$5,$6,$7,$8) RETURNING ID;",
      kContactFields, KFIELD_CONTACT_ID};
  static const Statement kContactModify{
      "UPDATE KESTRUNE_CONTACTS SET NAME=$1, SERIALNO=$2, EMAIL=$3, MESSENGER=$4, PHONENO=$5, MOBILENO=$6, "
      "ADDRESS=$7, MEMO=$8 WHERE ID = $9;",
      Join(kContactFields, {{KFIELD_CONTACT_ID, FIELD_TYPE_INT64}}), 0};
  static const Statement kCopyInsert{
      "INSERT INTO KESTRUNE_COPYINFO (RECORDID, COPYINDEX, DESCRIPTION, NOTES, ADMIN, STATUS) VALUES "
      "($1,$2,$3,$4,$5,$6);",
      Join(kCopyKey, kCopyTexts), 0};
  static const Statement kCopyModify{
      "UPDATE KESTRUNE_COPYINFO SET DESCRIPTION=$1, NOTES=$2, ADMIN=$3, STATUS=$4 WHERE RECORDID=$5 AND "
      "COPYINDEX=$6;",
      Join(kCopyTexts, kCopyKey), 0};
  static const Statement kLoanInsert{
      "INSERT INTO KESTRUNE_COPYCHECK (RECORDID, COPYINDEX, CHECKOP, CHECKTIME, CHECKDUE, CONTACTID, NOTES, ADMIN) "
      "VALUES ($1,$2,$3,$4,$5,$6,$7,$8) RETURNING ID;",
      {{KFIELD_CHECK_RECORDID, FIELD_TYPE_INT64}, {KFIELD_CHECK_COPYINDEX, FIELD_TYPE_INT64},
       {KFIELD_CHECK_CHECKOP, FIELD_TYPE_STRING}, {KFIELD_CHECK_CHECKTIME, FIELD_TYPE_DOUBLE},
       {KFIELD_CHECK_CHECKDUE, FIELD_TYPE_DOUBLE}, {KFIELD_CHECK_CONTACTID, FIELD_TYPE_INT64},
       {KFIELD_CHECK_NOTES, FIELD_TYPE_STRING}, {KFIELD_CHECK_ADMIN, FIELD_TYPE_STRING}},
      KFIELD_CHECK_ID};
  switch (recordType) {
    case RECORD_TYPE_CATEGORY: return insert ? &kCategoryInsert : &kCategoryModify;
    case RECORD_TYPE_PROPERTY: return insert ? &kPropertyInsert : &kPropertyModify;
    case RECORD_TYPE_CONTACT: return insert ? &kContactInsert : &kContactModify;
    case RECORD_TYPE_COPYINFO: return insert ? &kCopyInsert : &kCopyModify;
    // Loan operations are only ever added through this table; asking to modify one gives null,
    // which WriteRecord takes as nothing to do.
    case RECORD_TYPE_COPYCHECK: return insert ? &kLoanInsert : nullptr;
    default: return nullptr;
  }
}

// The id RETURNING ID gave, or 0.
std::int64_t NewId(const PGresult* result) {
  // The id is parsed from text, so the statement has to be run with text results: "417" gives 417.
  // A refused statement, an empty result, or one with more than one row or column gives 0.
  std::int64_t id = 0;
  if (StatusOk(result) && PQnfields(result) == 1 && PQntuples(result) == 1) {
    const char* text = PQgetvalue(result, 0, 0);
    std::from_chars(text, text + std::strlen(text), id);
  }
  return id;
}

// Runs one statement with the record's fields; writes the new id when the
// statement returns one.
bool Write(PreparedStatements& statements, const char* sql, const Fields& fields, IKestruneRecord* record,
           FieldId newId, std::string* diagnostic) {
  // The id field is written whatever the outcome, so a refused insert leaves 0 in the record and
  // not an id from before. A newId of 0 means the statement returns none and the record is not
  // changed.
  const PgResult result = statements.Execute(sql, BindFields(record, fields), 0, diagnostic);
  if (newId) record->SetInt64(newId, NewId(result.get()));
  return StatusOk(result.get());
}

// The field that receives a new id for records of this type, or 0.
FieldId NewIdField(int recordType) {
  // InsertRecords uses this to take ids back after a failed call. It has to name the same fields
  // that InsertItems and the statements with RETURNING ID fill in; a type missing here would keep
  // an id whose row was rolled back.
  switch (recordType) {
    case RECORD_TYPE_ITEM: return KFIELD_ID;
    case RECORD_TYPE_CONTACT: return KFIELD_CONTACT_ID;
    case RECORD_TYPE_COPYCHECK: return KFIELD_CHECK_ID;
    default: return 0;
  }
}

int TypeOf(IKestruneRecord* record) {
  // A null record counts as RECORD_TYPE_NONE. No statement exists for that type, so WriteRecord
  // passes over a null entry as a success without touching it.
  int type = RECORD_TYPE_NONE;
  if (!record || FAILED(record->GetType(&type))) return RECORD_TYPE_NONE;
  return type;
}

void ReportFailure(const char* label, const std::string& diagnostic) {
  if (!diagnostic.empty()) DebugOutput(std::string(label) + diagnostic);
}

}  // namespace

// Inside a managed transaction nothing is sent, as the transaction is already open. The result
// starts the caller's `ok`, so a refused BEGIN makes the whole call fail.
bool CKestruneDataWorker::BeginWrite() {
  return m_managedTransaction || ExecOk(m_connection, "BEGIN TRANSACTION;");
}

bool CKestruneDataWorker::EndWrite(bool ok) {
  // Within a managed transaction a failed call neither commits nor rolls back; it sets a flag that
  // later successful calls do not clear. EndManagedTransaction reads it and rolls everything back.
  if (m_managedTransaction) {
    if (!ok) m_managedFailed = true;
    return ok;
  }
  // A call that failed in part stores nothing, also where the server took
  // each statement (a refused contact among others).
  if (!ok) {
    ExecOk(m_connection, "ROLLBACK;");
    return false;
  }
  // The call succeeds only if the commit does, even when all its statements were accepted.
  return Commit(m_connection);
}

bool CKestruneDataWorker::WriteAttachments(IKestruneRecord* item, std::int64_t itemId, std::string* diagnostic) {
  const kestrune::AttachmentLists lists = kestrune::ReadAttachmentLists(item);
  // An item without attachments, or one whose lists are not complete, writes no row and counts as
  // a success. The ids, types and checksums are parallel lists, so index i must be valid in all of
  // them.
  if (lists.count <= 0 || !lists.Complete()) return true;
  bool ok = true;
  for (int i = 0; i < lists.count; ++i) {
    const void* content = nullptr;
    int size = 0;
    // An attachment without a content field is skipped and does not make the write fail; the
    // others keep their own index.
    if (FAILED(item->GetBlob(kestrune::AttachmentContentField(i), &content, &size))) continue;
    PgParams params;
    params.AddInt4(lists.ids[static_cast<std::size_t>(i)]);
    params.AddInt8(itemId);
    params.AddInt4(lists.types[static_cast<std::size_t>(i)]);
    // The checksums lie end to end in one buffer, so number i starts at i times the fixed size:
    // the third attachment's begins two sizes in.
    params.AddBytea(lists.checksums.data() + i * kestrune::kAttachmentChecksumSize, kestrune::kAttachmentChecksumSize);
    params.AddBytea(content, size);
    // The loop goes on after a refusal and `ok` only remembers it, so `diagnostic` can gather more
    // than one message. The rows already written are undone when the transaction is rolled back.
    ok &= StatusOk(m_statements.Execute(
                                     "INSERT INTO KESTRUNE_ATTACHMENTS (ID, RECORDID, TYPE, CHECKSUM, CONTENT) VALUES "
                                     "($1,$2,$3,$4,$5);",
                                     params, 0, diagnostic)
                       .get());
  }
  return ok;
}

// Binds all the items first, sends them as one batch, then walks the results in the same order as
// the items. That shared index is the only link between a row's new id and its record.
bool CKestruneDataWorker::InsertItems(IKestruneRecord* const* items, int count) {
  std::string diagnostic;
  std::vector<PgParams> params;
  params.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) params.push_back(BindFields(items[i], ItemInsertFields()));
  // The items' rows and first copies in one round trip; each item still gets
  // the id of its own row, or 0 when its row was refused.
  const std::vector<PgResult> results =
      m_statements.ExecuteEach(ItemInsertStatement().c_str(), params, 0, &diagnostic);
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    const PGresult* result = results[static_cast<std::size_t>(i)].get();
    const std::int64_t id = NewId(result);
    items[i]->SetInt64(KFIELD_ID, id);
    ok &= StatusOk(result);
    // Attachments refer to the item by the id the server has just given, so they cannot be part of
    // the batch and follow once the id is known.
    ok &= WriteAttachments(items[i], id, &diagnostic);
  }
  ReportFailure("CKestruneDataWorker::PG_InsertRecord_Record error\n", diagnostic);
  return ok;
}

bool CKestruneDataWorker::ModifyItem(IKestruneRecord* item) {
  std::int64_t id = 0;
  // An item without an id cannot be matched to a row. It is passed over as a success, before its
  // attachments are touched.
  if (FAILED(item->GetInt64(KFIELD_ID, &id))) return true;
  std::string diagnostic;
  bool ok = Write(m_statements, ItemUpdateStatement().c_str(), ItemUpdateFields(), item, 0, &diagnostic);
  // The item keeps only the attachments its record carries.
  PgParams key;
  key.AddInt8(id);
  // The old attachments must go before the new ones are written: the DELETE selects by item id, so
  // in the other order it would remove the new rows too. A record carrying no attachments leaves
  // the item with none.
  ok &= StatusOk(
      m_statements.Execute( "DELETE FROM KESTRUNE_ATTACHMENTS WHERE RECORDID = $1;", key, 0, &diagnostic)
          .get());
  ok &= WriteAttachments(item, id, &diagnostic);
  ReportFailure("CKestruneDataWorker::PG_ModifyRecord_Record error\n", diagnostic);
  return ok;
}

// Two steps in a fixed order: the loan row is inserted first, since Write stores its new id in the
// record, and the copy is then pointed at that id through CHECKID.
bool CKestruneDataWorker::InsertLoan(IKestruneRecord* loan) {
  std::string diagnostic;
  bool ok = Write(m_statements, FindStatement(RECORD_TYPE_COPYCHECK, true)->sql,
                  FindStatement(RECORD_TYPE_COPYCHECK, true)->fields, loan, KFIELD_CHECK_ID, &diagnostic);
  // The new loan operation becomes the copy's current one.
  std::int64_t loanId = 0, recordId = -1, copyIndex = 0;
  // These reads leave the starting values in place where a field is missing, so a loan without an
  // item id looks for RECORDID -1.
  loan->GetInt64(KFIELD_CHECK_ID, &loanId);
  loan->GetInt64(KFIELD_CHECK_RECORDID, &recordId);
  // Without a copy index the item id stands in for it: a loan for item 42 then updates the copy
  // with RECORDID 42 and COPYINDEX 42. The loan row itself was inserted with a NULL copy index.
  if (FAILED(loan->GetInt64(KFIELD_CHECK_COPYINDEX, &copyIndex))) copyIndex = recordId;
  PgParams params;
  params.AddInt8(loanId);
  params.AddInt8(recordId);
  params.AddInt8(copyIndex);
  ok &= StatusOk(m_statements.Execute(
                                   "UPDATE KESTRUNE_COPYINFO SET CHECKID=$1 WHERE RECORDID=$2 AND COPYINDEX=$3;",
                                   params, 0, &diagnostic)
                     .get());
  ReportFailure("CKestruneDataWorker::PG_InsertRecord_CopyCheck error\n", diagnostic);
  return ok;
}

// The notes are stored as the property row named CollectionNotes. Deleting and inserting works
// whether or not the row exists yet, where a plain UPDATE would change nothing the first time.
// Both statements run in the caller's transaction, so a failed insert also brings the old notes
// back.
bool CKestruneDataWorker::ModifyCollectionNotes(IKestruneRecord* record) {
  std::string diagnostic;
  bool ok = StatusOk(
      Exec(m_connection, "DELETE FROM KESTRUNE_PROPERTIES WHERE NAME='CollectionNotes';", &diagnostic).get());
  ok &= Write(m_statements, "INSERT INTO KESTRUNE_PROPERTIES (NAME,VALUE) VALUES('CollectionNotes', $1);",
              {{KFIELD_NOTES, FIELD_TYPE_STRING}}, record, 0, &diagnostic);
  ReportFailure("", diagnostic);
  return ok;
}

bool CKestruneDataWorker::WriteRecord(IKestruneRecord* record, bool insert) {
  // Types that need more than one statement are sent to their own methods before the table is
  // asked. What remains is one statement per record, and a type without one, such as a loan to be
  // modified, is a success with nothing written.
  const int type = TypeOf(record);
  if (type == RECORD_TYPE_ITEM) return insert ? InsertItems(&record, 1) : ModifyItem(record);
  if (type == RECORD_TYPE_COPYCHECK && insert) return InsertLoan(record);
  if (type == RECORD_TYPE_COLLECTIONNOTES && !insert) return ModifyCollectionNotes(record);
  const Statement* statement = FindStatement(type, insert);
  if (!statement) return true;  // a type this operation does not write
  std::string diagnostic;
  const bool ok = Write(m_statements, statement->sql, statement->fields, record, statement->newId, &diagnostic);
  ReportFailure(insert ? "CKestruneDataWorker::PG_InsertRecord error\n" : "CKestruneDataWorker::PG_ModifyRecord error\n",
                diagnostic);
  return ok;
}

HRESULT CKestruneDataWorker::InsertRecords(IKestruneRecord** records, int count) {
  // Refused before the connection is looked at, so a read-only worker answers E_FAIL even while
  // the library is lost. A null array is accepted with a count of 0 and leads to an empty
  // transaction.
  if (m_readOnly || (!records && count > 0)) return E_FAIL;
  if (!Connected()) return Unreachable();
  bool ok = BeginWrite();
  // The index is advanced inside the loop, by the length of the run or by one. Item, item,
  // contact, item becomes a batch of two, a single write and a batch of one, so records reach the
  // server in the caller's order.
  for (int i = 0; i < count;) {
    // Consecutive items go to the server together.
    int items = 0;
    while (i + items < count && TypeOf(records[i + items]) == RECORD_TYPE_ITEM) ++items;
    if (items > 0) {
      ok &= InsertItems(records + i, items);
      i += items;
    } else {
      ok &= WriteRecord(records[i++], true);
    }
  }
  if (EndWrite(ok)) return S_OK;
  // Nothing of the call was stored: no record keeps an id the server gave.
  for (int i = 0; i < count; ++i) {
    // Null entries and types without a server-given id yield field 0 here and are not touched.
    // Inside a managed transaction the ids are cleared as well, since that transaction can now
    // only be rolled back.
    if (const FieldId field = NewIdField(TypeOf(records[i]))) records[i]->SetInt64(field, 0);
  }
  return Failure(E_FAIL);
}

HRESULT CKestruneDataWorker::ModifyRecords(IKestruneRecord** records, int count) {
  if (m_readOnly || (!records && count > 0)) return E_FAIL;
  if (!Connected()) return Unreachable();
  bool ok = BeginWrite();
  // The remaining records are still tried after a failure, but `ok` stays false and none of the
  // call's changes is kept.
  for (int i = 0; i < count; ++i) ok &= WriteRecord(records[i], false);
  return EndWrite(ok) ? S_OK : Failure(E_FAIL);
}

bool CKestruneDataWorker::RemoveOne(int recordType, const std::int64_t* ids, int count, std::string* diagnostic) {
  // Runs one DELETE or UPDATE and adds any message to the shared diagnostic. A statement that
  // matches no row is no error to the server, so removing an id that is already gone succeeds.
  const auto run = [&](const char* sql, PgParams params) {
    return StatusOk(m_statements.Execute( sql, params, 0, diagnostic).get());
  };
  bool ok = true;
  switch (recordType) {
    case RECORD_TYPE_ITEM:
      for (int i = 0; i < count; ++i) {
        PgParams id;
        id.AddInt8(ids[i]);
        ok &= run("DELETE FROM KESTRUNE_RECORDS WHERE ID = $1;", id);
        ok &= run("DELETE FROM KESTRUNE_ATTACHMENTS WHERE RECORDID = $1;", id);
        // The copies go with their item, so none of them is counted as lent
        // any more; the loan rows stay as history.
        ok &= run("DELETE FROM KESTRUNE_COPYINFO WHERE RECORDID = $1;", id);
      }
      return ok;
    case RECORD_TYPE_CATEGORY:
      // A null array with a count of 0 means all categories. A non-null array with a count of 0
      // goes on to the loop and removes nothing, so callers must not mix up the two.
      if (!ids && count == 0) return StatusOk(Exec(m_connection, "DELETE FROM KESTRUNE_CATEGORIES;", diagnostic).get());
      for (int i = 0; i < count; ++i) {
        PgParams id;
        id.AddInt4(static_cast<std::int32_t>(ids[i]));
        ok &= run("DELETE FROM KESTRUNE_CATEGORIES WHERE ID = $1;", id);
      }
      return ok;
    case RECORD_TYPE_CONTACT:
      // A borrower with a copy out is refused: deleting the loan would show
      // the copy as available while it is still out. Otherwise the contact
      // goes with its own loan rows only, each statement bound to its id.
      for (int i = 0; i < count; ++i) {
        PgParams id;
        id.AddInt8(ids[i]);
        const PgResult out = m_statements.Execute(FindPgQuery(QUERY_CONTACT_LOANS)->sql.c_str(), id, 1, diagnostic);
        // Anything but a successful, empty answer refuses the contact, so a check that could not
        // be run counts like a copy that is out. The loop goes on to the other contacts, but the
        // call as a whole fails: with contacts 5 and 6, and 6 refused, the removal of 5 is rolled
        // back too.
        if (!out || PQresultStatus(out.get()) != PGRES_TUPLES_OK || PQntuples(out.get()) != 0) {
          if (diagnostic) *diagnostic += "contact " + std::to_string(ids[i]) + " has copies out\r\n";
          ok = false;
          continue;
        }
        // CHECKID has to be cleared while the loan rows still exist, because the subquery finds
        // the affected copies through them. After the DELETE it would match nothing, and the
        // copies would keep the id of a loan that is gone.
        ok &= run("UPDATE KESTRUNE_COPYINFO SET CHECKID = NULL WHERE EXISTS (SELECT 1 FROM KESTRUNE_COPYCHECK k "
                  "WHERE k.ID = KESTRUNE_COPYINFO.CHECKID AND k.CONTACTID = $1);",
                  id);
        ok &= run("DELETE FROM KESTRUNE_COPYCHECK WHERE CONTACTID = $1;", id);
        ok &= run("DELETE FROM KESTRUNE_CONTACTS WHERE ID = $1;", id);
      }
      return ok;
    case RECORD_TYPE_COPYINFO:
      // Pairs of (item id, copy index); a last unpaired value is ignored.
      for (int i = 0; i + 1 < count; i += 2) {
        PgParams pair;
        pair.AddInt8(ids[i]);
        pair.AddInt8(ids[i + 1]);
        ok &= run("DELETE FROM KESTRUNE_COPYINFO WHERE RECORDID=$1 AND COPYINDEX=$2;", pair);
      }
      return ok;
    default:
      // Other types, loans among them, are a success without any statement being sent.
      return true;
  }
}

HRESULT CKestruneDataWorker::RemoveRecords(int recordType, const std::int64_t* ids, int count) {
  // Properties carry no row id in this store: there is nothing to remove by.
  if (recordType == RECORD_TYPE_PROPERTY) return E_NOTIMPL;
  // A null array with a count of 0 is let through on purpose of RemoveOne, which takes it as the
  // request to remove all categories.
  if (m_readOnly || (!ids && count > 0)) return E_FAIL;
  if (!Connected()) return Unreachable();
  std::string diagnostic;
  bool ok = BeginWrite();
  ok &= RemoveOne(recordType, ids, count, &diagnostic);
  // Has to run after a failed removal too: it sends the ROLLBACK or marks the managed transaction
  // as failed. Skipping it would leave the call's own transaction open on the session.
  ok = EndWrite(ok);
  if (!diagnostic.empty()) DebugOutput("CKestruneDataWorker::PG_RemoveRecords failed:\n" + diagnostic);
  return ok ? S_OK : Failure(E_FAIL);
}

HRESULT CKestruneDataWorker::Unreachable() {
  // Marks the managed transaction so that its end rolls back and does not commit the writes that
  // came before the loss.
  if (m_managedTransaction) m_managedFailed = true;
  return KESTRUNE_E_CONNECTION_LOST;
}

HRESULT CKestruneDataWorker::BeginManagedTransaction() {
  // Managed transactions do not nest: a second begin is refused and the one already open goes on
  // unchanged.
  if (m_managedTransaction || m_readOnly) {
    OutputDebugStringW(u"Warning: BeginManagedTransaction failed\n");
    return E_FAIL;
  }
  if (!Connected()) return KESTRUNE_E_CONNECTION_LOST;
  m_managedTransaction = true;
  // A refused BEGIN is not reported here. The worker counts as inside a managed transaction that
  // has already failed, and the caller learns of it from EndManagedTransaction, which then returns
  // a failure.
  m_managedFailed = !ExecOk(m_connection, "BEGIN TRANSACTION;");
  return S_OK;
}

HRESULT CKestruneDataWorker::EndManagedTransaction() {
  if (!m_managedTransaction) {
    OutputDebugStringW(u"Warning: EndManagedTransaction failed\n");
    return E_FAIL;
  }
  // Both flags are cleared before the outcome is known, so the worker leaves the managed state on
  // success and on failure alike. Connected can then replace a lost session, which it does not do
  // while a managed transaction is open.
  m_managedTransaction = false;
  const bool failed = m_managedFailed;
  m_managedFailed = false;
  // A transaction with a failed write is rolled back, not committed.
  if (failed) {
    ExecOk(m_connection, "ROLLBACK;");
    // The rollback is reported as a failure even when the server carried it out, because the
    // caller asked for a commit and nothing was stored.
    return Failure(E_FAIL);
  }
  return Commit(m_connection) ? S_OK : Failure(E_FAIL);
}

HRESULT CKestruneDataWorker::AbortManagedTransaction() {
  if (!m_managedTransaction) return E_FAIL;
  m_managedTransaction = false;
  m_managedFailed = false;
  // Here the rollback is what the caller wanted, so earlier failed writes do not matter and the
  // result tells only whether ROLLBACK was accepted.
  return ExecOk(m_connection, "ROLLBACK;") ? S_OK : E_FAIL;
}

}  // namespace kestrunedlpg
