// Record writes: inserts, changes and removals per record type inside named
// transactions, the managed transaction, the undo-history feed and raw SQL.
#include <optional>
#include <span>

#include "DataWorker.h"
#include "IKestruneDataLayerHistory.h"
#include "KestruneAttachments.h"
#include "QuorPublished.h"
#include "Record.h"
#include "SQLiteSchema.h"
#include "platform/diag.h"

namespace kestrunedl {
namespace {

constexpr const char* kInsertTransaction = "INSERT_RECORD";
constexpr const char* kModifyTransaction = "MODIFY_RECORD";
constexpr const char* kRemoveTransaction = "REMOVE_RECORD";
constexpr const char* kManagedTransaction = "MANAGED_MASTER";

// Gives for example BEGIN TRANSACTION INSERT_RECORD;. The engine accepts the name and ignores it,
// so different names do not make transactions nest.
std::string TransactionStatement(const char* verb, const char* name) {
  return std::string(verb) + " TRANSACTION " + name + ";";
}

// The 84 data columns SUBID to PLOT, in table order.
std::span<const ItemColumn> ItemDataColumns() { return std::span(ItemColumns()).subspan(1); }

// Built once from the same columns as the two item statements, so field k belongs to placeholder k
// + 1. A change of order in ItemColumns moves both together.
const std::vector<QueryColumn>& ItemDataFields() {
  static const std::vector<QueryColumn> fields = [] {
    std::vector<QueryColumn> list;
    for (const ItemColumn& column : ItemDataColumns()) list.push_back({column.field, column.type});
    return list;
  }();
  return fields;
}

// For two columns A and B the text is INSERT INTO [KESTRUNE_RECORDS] ([A], [B]) VALUES (?,?);. The
// first entry of ItemColumns is left out, so the engine chooses the new id, which InsertItem reads
// back.
const std::string& ItemInsertStatement() {
  static const std::string sql = [] {
    std::string names, placeholders;
    for (const ItemColumn& column : ItemDataColumns()) {
      if (!names.empty()) {
        names += ", ";
        placeholders += ",";
      }
      names += "[" + column.name + "]";
      placeholders += "?";
    }
    return "INSERT INTO [KESTRUNE_RECORDS] (" + names + ") VALUES (" + placeholders + ");";
  }();
  return sql;
}

// The id takes the placeholder after the data columns, number 85 for 84 columns. ModifyItem binds
// it separately, since ItemDataFields does not hold it.
const std::string& ItemUpdateStatement() {
  static const std::string sql = [] {
    std::string assignments;
    for (const ItemColumn& column : ItemDataColumns()) {
      if (!assignments.empty()) assignments += ", ";
      assignments += "[" + column.name + "]=?";
    }
    return "UPDATE [KESTRUNE_RECORDS] SET " + assignments + " WHERE [ID] = ?;";
  }();
  return sql;
}

// The order is that of the placeholders in kCategoryUpdate. KFIELD_CAT_ID stands first for the SET
// and tenth for the WHERE; both read the same field, so an update cannot give a category another
// id.
const std::vector<QueryColumn> kCategoryFields = {
    {KFIELD_CAT_ID, FIELD_TYPE_INT32},         {KFIELD_CAT_PARENTID, FIELD_TYPE_INT32},
    {KFIELD_CAT_ICON, FIELD_TYPE_INT32},       {KFIELD_CAT_NAME, FIELD_TYPE_STRING},
    {KFIELD_CAT_DESCRIPTION, FIELD_TYPE_STRING}, {KFIELD_CAT_SORT, FIELD_TYPE_INT32},
    {KFIELD_CAT_SORTDIRECTION, FIELD_TYPE_INT32}, {KFIELD_CAT_DVFIELDIDS, FIELD_TYPE_BLOB},
    {KFIELD_CAT_DVFIELDORDERS, FIELD_TYPE_BLOB},  {KFIELD_CAT_ID, FIELD_TYPE_INT32},
};
constexpr std::size_t kCategoryInsertFields = 9;  // the update selects the row by the id again
const std::vector<QueryColumn> kPropertyFields = {
    {KFIELD_PROP_NAME, FIELD_TYPE_STRING}, {KFIELD_PROP_VALUE, FIELD_TYPE_STRING}, {KFIELD_PROP_ROWID, FIELD_TYPE_INT64}};
constexpr std::size_t kPropertyInsertFields = 2;

constexpr const char* kCategoryUpdate =
    "UPDATE [KESTRUNE_CATEGORIES] SET [ID]=?, [PARENTID]=?, [ICON]=?, [NAME]=?, [DESCRIPTION]=?, [SORT]=?, "
    "[SORTDIRECTION]=?, [DVFIELDIDS]=?, [DVFIELDORDERS]=? WHERE ID = ?;";
constexpr const char* kPropertyInsert = "INSERT INTO [KESTRUNE_PROPERTIES] ([NAME], [VALUE]) VALUES (?,?);";
constexpr const char* kPropertyUpdate = "UPDATE [KESTRUNE_PROPERTIES] SET [NAME]=?, [VALUE]=? WHERE _ROWID_ = ?;";
constexpr const char* kAttachmentInsert =
    "INSERT INTO [KESTRUNE_ATTACHMENTS] ([ID], [RECORDID], [TYPE], [CHECKSUM], [CONTENT]) VALUES (?,?,?,?,?);";
constexpr const char* kAttachmentsDelete = "DELETE FROM [KESTRUNE_ATTACHMENTS] WHERE [RECORDID] = ?;";

// Binds field k of the list to placeholder k + 1 by its value type; a field
// the record does not hold binds NULL. Texts and blobs are bound from the
// record's own storage, which outlives the statement.
void BindRecordValues(SQLiteCalls& calls, sqlite3_stmt* statement, IKestruneRecord* record,
                      std::span<const QueryColumn> fields) {
  // The calls object gathers errors over several statements, so these marks limit the report to
  // what this record added. If 40 characters were there before, the print starts at the 41st.
  const int failuresBefore = calls.Failures();
  const std::size_t errorsBefore = calls.Errors().size();
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const int index = static_cast<int>(k) + 1;
    const FieldId field = fields[k].field;
    bool bound = false;
    switch (fields[k].type) {
      case FIELD_TYPE_INT64: {
        std::int64_t value = 0;
        if ((bound = SUCCEEDED(record->GetInt64(field, &value)))) calls.BindInt64(statement, index, value);
        break;
      }
      case FIELD_TYPE_INT32: {
        std::int32_t value = 0;
        if ((bound = SUCCEEDED(record->GetInt(field, &value)))) calls.BindInt(statement, index, value);
        break;
      }
      case FIELD_TYPE_DOUBLE: {
        double value = 0;
        if ((bound = SUCCEEDED(record->GetDouble(field, &value)))) calls.BindDouble(statement, index, value);
        break;
      }
      case FIELD_TYPE_STRING: {
        const char16_t* text = nullptr;
        if ((bound = SUCCEEDED(record->GetString(field, &text)) && text)) calls.BindText16(statement, index, text, false);
        break;
      }
      case FIELD_TYPE_BLOB: {
        const void* bytes = nullptr;
        int size = 0;
        if ((bound = SUCCEEDED(record->GetBlob(field, &bytes, &size)))) {
          calls.BindBlob(statement, index, bytes, size, false);
        }
        break;
      }
    }
    if (!bound) calls.BindNull(statement, index);
  }
  if (calls.Failures() != failuresBefore) {
    OutputDebugStringW(u"CKestruneDataWorker::SQLite_BindRecordValuesToSQLStmt error\n");
    OutputDebugStringW(plat::Utf8ToUtf16(calls.Errors().substr(errorsBefore)).c_str());
  }
}

// Prepare, bind the record's fields, step, finalize.
void WriteRecord(SQLiteCalls& calls, const char* sql, IKestruneRecord* record, std::span<const QueryColumn> fields) {
  SQLiteStatement statement(calls, sql);
  BindRecordValues(calls, statement.get(), record, fields);
  statement.Step();
}

// Runs a statement that takes one id.
void RunWithId(SQLiteCalls& calls, const char* sql, std::int64_t id, bool asInt32 = false) {
  SQLiteStatement statement(calls, sql);
  // Category ids are 32-bit fields, so their removal asks for the narrow binding; items and
  // properties use the full 64 bits.
  if (asInt32) {
    calls.BindInt(statement.get(), 1, static_cast<std::int32_t>(id));
  } else {
    calls.BindInt64(statement.get(), 1, id);
  }
  statement.Step();
}

void WriteCollectionNotes(SQLiteCalls& calls, IKestruneRecord* record) {
  // Delete and insert together replace the notes whether or not a row was there. Both run in the
  // caller's transaction, so rolling back a failed insert also brings the old notes back. A record
  // without KFIELD_NOTES stores NULL.
  calls.Exec("DELETE FROM KESTRUNE_PROPERTIES WHERE NAME='CollectionNotes';");
  static const std::vector<QueryColumn> notes = {{KFIELD_NOTES, FIELD_TYPE_STRING}};
  WriteRecord(calls, "INSERT INTO KESTRUNE_PROPERTIES (NAME,VALUE) VALUES('CollectionNotes', ?);", record, notes);
}

int RecordTypeOf(IKestruneRecord* record) {
  // A null record and one without a type both come out as RECORD_TYPE_NONE, which the switches of
  // the write methods pass over.
  int type = RECORD_TYPE_NONE;
  if (!record || FAILED(record->GetType(&type))) return RECORD_TYPE_NONE;
  return type;
}

// The item ids an insert wrote into its records, to take back when the
// insert is not stored.
struct AssignedId {
  IKestruneRecord* record;
  std::optional<std::int64_t> previous;
};

// A record that had id 7 and was given 12 gets 7 back. One that had none loses the field again
// instead of keeping a zero, so it looks as it did before the insert.
void RestoreIds(const std::vector<AssignedId>& assigned) {
  for (const AssignedId& entry : assigned) {
    if (entry.previous) {
      entry.record->SetInt64(KFIELD_ID, *entry.previous);
    } else {
      entry.record->RemoveInt64(KFIELD_ID);
    }
  }
}

void ReportWriteFailure(const char* operation, const SQLiteCalls& calls) {
  plat::DebugPrint(u"CKestruneDataWorker::%s failed:\n", operation);
  OutputDebugStringW(plat::Utf8ToUtf16(calls.Errors()).c_str());
}

}  // namespace

bool CKestruneDataWorker::WriteRefused(const char* operation) {
  if (!m_managedTransaction || !m_managedFailed) return false;
  plat::DebugPrint(u"CKestruneDataWorker::%s refused: the managed transaction has already failed\n", operation);
  return true;
}

bool CKestruneDataWorker::BeginWrite(SQLiteCalls& calls, const char* name) {
  // The engine does not nest transactions: a second BEGIN would fail, so the write joins the
  // managed one. True then means that statements may run, not that this call began anything.
  if (m_managedTransaction) return true;
  return calls.Exec(TransactionStatement("BEGIN", name).c_str()) == SQLITE_OK;
}

void CKestruneDataWorker::RollBack(const char* name) {
  // The engine may have rolled back by itself; a second ROLLBACK would only fail.
  SQLiteCalls calls(m_db);
  // Autocommit is on when no transaction is open. The separate SQLiteCalls keeps an error of the
  // rollback out of the report that EndWrite prints afterwards.
  if (!calls.Autocommit()) calls.Exec(TransactionStatement("ROLLBACK", name).c_str());
}

// Commits the write's own transaction when every statement succeeded and
// rolls it back otherwise. Inside a managed transaction a failure marks it
// failed: later writes are refused and its end rolls back. A change that is
// not stored answers E_FAIL.
HRESULT CKestruneDataWorker::EndWrite(SQLiteCalls& calls, bool began, const char* name, const char* operation) {
  if (m_managedTransaction) {
    if (!calls.Failed()) return S_OK;
    m_managedFailed = true;
  } else if (!calls.Failed() && calls.Exec(TransactionStatement("COMMIT", name).c_str()) == SQLITE_OK) {
    return S_OK;
  } else if (began) {
    // Reached when a statement failed or when COMMIT itself did, which can leave the transaction
    // open and would make the next BEGIN fail. If BEGIN failed, there is nothing of this write to
    // undo.
    RollBack(name);
  }
  ReportWriteFailure(operation, calls);
  return E_FAIL;
}

bool CKestruneDataWorker::InsertItem(SQLiteCalls& calls, IKestruneRecord* item) {
  WriteRecord(calls, ItemInsertStatement().c_str(), item, ItemDataFields());
  // Only a stored row gives its id; a failed one must not take the last id.
  if (calls.Failed()) return false;
  // Read at once, because the inserts in WriteAttachments change the connection's last row id.
  const std::int64_t id = sqlite3_last_insert_rowid(m_db);
  item->SetInt64(KFIELD_ID, id);
  WriteAttachments(calls, item, id);
  // True even if an attachment failed: the record already carries the new id, and InsertRecords
  // must know that to take it back.
  return true;
}

void CKestruneDataWorker::WriteAttachments(SQLiteCalls& calls, IKestruneRecord* item, std::int64_t itemId) {
  const kestrune::AttachmentLists lists = kestrune::ReadAttachmentLists(item);
  // Lists that are not complete write no attachment at all, since the loop reads ids, types and
  // checksums at the same index.
  if (lists.count <= 0 || !lists.Complete()) return;
  for (int i = 0; i < lists.count && !calls.Failed(); ++i) {
    const void* content = nullptr;
    int size = 0;
    // An attachment whose content the record does not hold is passed over, and the later ones are
    // still written.
    if (FAILED(item->GetBlob(kestrune::AttachmentContentField(i), &content, &size))) continue;
    const auto at = static_cast<std::size_t>(i);
    SQLiteStatement insert(calls, kAttachmentInsert);
    sqlite3_stmt* s = insert.get();
    calls.BindInt(s, 1, lists.ids[at]);
    calls.BindInt64(s, 2, itemId);
    calls.BindInt(s, 3, lists.types[at]);
    // The checksums lie end to end in one buffer, so the one at index 2 starts at twice
    // kAttachmentChecksumSize. The buffer is bound without a copy and has to outlive the Step.
    calls.BindBlob(s, 4, lists.checksums.data() + at * kestrune::kAttachmentChecksumSize,
                   kestrune::kAttachmentChecksumSize, false);
    calls.BindBlob(s, 5, content, size, false);
    insert.Step();
  }
}

void CKestruneDataWorker::ModifyItem(SQLiteCalls& calls, IKestruneRecord* item) {
  std::int64_t id = 0;
  // A record without an id names no row and is left out without counting as a failure.
  if (FAILED(item->GetInt64(KFIELD_ID, &id))) return;
  OutputDebugStringW(u"CKestruneDataWorker::SQLite_ModifyRecord_Record\n");
  OutputDebugStringW((plat::Utf8ToUtf16(ItemUpdateStatement()) + u"\n").c_str());
  {
    SQLiteStatement update(calls, ItemUpdateStatement().c_str());
    BindRecordValues(calls, update.get(), item, ItemDataFields());
    calls.BindInt64(update.get(), static_cast<int>(ItemDataFields().size()) + 1, id);
    // The update runs inside this argument, so removing the debug line would remove the write.
    plat::DebugPrint(u"r=%d\n", update.Step());
  }
  // The item's attachments afterwards are exactly those the record carries.
  if (calls.Failed()) return;
  // The old rows go first; a later delete would take the new ones too, as both carry this
  // RECORDID.
  RunWithId(calls, kAttachmentsDelete, id);
  WriteAttachments(calls, item, id);
}

// Stores the whole batch or nothing: the loop stops at the first failure and EndWrite rolls back
// what went before. Inside a managed transaction that rollback waits for its end. A count of 0 is
// accepted with null records and stores nothing.
HRESULT CKestruneDataWorker::InsertRecords(IKestruneRecord** records, int count) {
  if (count > 0 && !records) return E_FAIL;
  if (WriteRefused("InsertRecords")) return E_FAIL;
  SQLiteCalls calls(m_db, SQLiteCalls::OnFailure::Stop);
  std::vector<AssignedId> assigned;
  const bool began = BeginWrite(calls, kInsertTransaction);
  if (began) {
    for (int i = 0; i < count && !calls.Failed(); ++i) {
      IKestruneRecord* record = records[i];
      switch (RecordTypeOf(record)) {
        case RECORD_TYPE_ITEM: {
          // The old id must be read before InsertItem overwrites KFIELD_ID, or RestoreIds would
          // have nothing to go back to.
          std::int64_t previous = 0;
          const bool hadId = SUCCEEDED(record->GetInt64(KFIELD_ID, &previous));
          if (InsertItem(calls, record)) {
            assigned.push_back({record, hadId ? std::optional<std::int64_t>(previous) : std::nullopt});
          }
          break;
        }
        case RECORD_TYPE_CATEGORY:
          WriteRecord(calls, kCategoryInsertStatement, record, std::span(kCategoryFields).first(kCategoryInsertFields));
          break;
        case RECORD_TYPE_PROPERTY:
          WriteRecord(calls, kPropertyInsert, record, std::span(kPropertyFields).first(kPropertyInsertFields));
          break;
        default:
          break;
      }
    }
  }
  if (FAILED(EndWrite(calls, began, kInsertTransaction, "InsertRecords"))) {
    RestoreIds(assigned);
    return E_FAIL;
  }
  // Told after the write, unlike a change or a removal: the items carry their new ids only now,
  // and an insert that failed leaves no entry.
  if (!m_historySuppressed) FeedHistory(records, count, HISTORY_INSERT);
  return S_OK;
}

HRESULT CKestruneDataWorker::ModifyRecords(IKestruneRecord** records, int count) {
  if (count > 0 && !records) return E_FAIL;
  if (WriteRefused("ModifyRecords")) return E_FAIL;
  // The history takes its before-images now, ahead of any change.
  if (!m_historySuppressed) FeedHistory(records, count, HISTORY_MODIFY);
  SQLiteCalls calls(m_db, SQLiteCalls::OnFailure::Stop);
  const bool began = BeginWrite(calls, kModifyTransaction);
  if (began) {
    for (int i = 0; i < count && !calls.Failed(); ++i) {
      IKestruneRecord* record = records[i];
      switch (RecordTypeOf(record)) {
        case RECORD_TYPE_ITEM:
          ModifyItem(calls, record);
          break;
        case RECORD_TYPE_CATEGORY:
          WriteRecord(calls, kCategoryUpdate, record, kCategoryFields);
          break;
        case RECORD_TYPE_PROPERTY:
          WriteRecord(calls, kPropertyUpdate, record, kPropertyFields);
          break;
        case RECORD_TYPE_COLLECTIONNOTES:
          WriteCollectionNotes(calls, record);
          break;
        default:
          break;
      }
    }
  }
  return EndWrite(calls, began, kModifyTransaction, "ModifyRecords");
}

HRESULT CKestruneDataWorker::RemoveRecords(int recordType, const std::int64_t* ids, int count) {
  if (count > 0 && !ids) return E_FAIL;
  if (WriteRefused("RemoveRecords")) return E_FAIL;
  // Ahead of the deletes, while the rows can still be read.
  if (!m_historySuppressed && count > 0) RecordRemovalHistory(recordType, ids, count);
  SQLiteCalls calls(m_db, SQLiteCalls::OnFailure::Stop);
  const bool began = BeginWrite(calls, kRemoveTransaction);
  if (began) {
    switch (recordType) {
      case RECORD_TYPE_ITEM:
        for (int i = 0; i < count && !calls.Failed(); ++i) {
          RunWithId(calls, "DELETE FROM [KESTRUNE_RECORDS] WHERE [ID] = ?;", ids[i]);
          RunWithId(calls, kAttachmentsDelete, ids[i]);
        }
        break;
      case RECORD_TYPE_CATEGORY:
        // Null ids with a count of 0 empty the whole table, for categories alone. An array with a
        // count of 0 removes nothing. The history is not told of the emptying, since it is fed
        // only for a count above 0.
        if (!ids && count == 0) calls.Exec("DELETE FROM [KESTRUNE_CATEGORIES];");
        for (int i = 0; i < count && !calls.Failed(); ++i) RunWithId(calls, "DELETE FROM [KESTRUNE_CATEGORIES] WHERE ID = ?;", ids[i], true);
        break;
      case RECORD_TYPE_PROPERTY:
        for (int i = 0; i < count && !calls.Failed(); ++i) RunWithId(calls, "DELETE FROM [KESTRUNE_PROPERTIES] WHERE _ROWID_ = ?;", ids[i]);
        break;
      default:
        break;
    }
  }
  return EndWrite(calls, began, kRemoveTransaction, "RemoveRecords");
}

void CKestruneDataWorker::FeedHistory(IKestruneRecord** records, int count, std::int32_t kind) {
  if (IKestruneDataLayerHistory* history = quor::Find<IKestruneDataLayerHistory>()) {
    history->RecordOperation(records, count, kind);
  }
}

void CKestruneDataWorker::RecordRemovalHistory(int recordType, const std::int64_t* ids, int count) {
  std::vector<IKestruneRecord*> records;
  for (int i = 0; i < count; ++i) {
    // These records carry the type and, for items and categories, the id; no other field is
    // filled.
    auto* record = static_cast<IKestruneRecord*>(QuorNewObject<CKestruneRecord, IKestruneRecord>());
    record->SetType(recordType);
    if (recordType == RECORD_TYPE_ITEM) record->SetInt64(KFIELD_ID, ids[i]);
    if (recordType == RECORD_TYPE_CATEGORY) record->SetInt(KFIELD_CAT_ID, static_cast<std::int32_t>(ids[i]));
    records.push_back(record);
  }
  FeedHistory(records.data(), count, HISTORY_REMOVE);
  // Drops the references made here, so the history has to hold its own for a record it keeps.
  for (IKestruneRecord* record : records) record->Release();
}

HRESULT CKestruneDataWorker::BeginManagedTransaction() {
  if (m_managedTransaction) {
    OutputDebugStringW(u"Warning: BeginManagedTransaction failed\n");
    return E_FAIL;
  }
  SQLiteCalls calls(m_db);
  if (calls.Exec(TransactionStatement("BEGIN", kManagedTransaction).c_str()) != SQLITE_OK) {
    ReportWriteFailure("BeginManagedTransaction", calls);
    return E_FAIL;
  }
  // Set only after BEGIN succeeded, as BeginWrite and EndWrite leave out their own BEGIN and
  // COMMIT from then on.
  m_managedTransaction = true;
  m_managedFailed = false;
  return S_OK;
}

HRESULT CKestruneDataWorker::EndManagedTransaction() {
  if (!m_managedTransaction) {
    OutputDebugStringW(u"Warning: EndManagedTransaction failed\n");
    return E_FAIL;
  }
  // The managed state ends whatever follows, so a failed COMMIT does not leave later writes
  // waiting for another end. The failure is copied before its flag is cleared.
  m_managedTransaction = false;
  const bool failed = m_managedFailed;
  m_managedFailed = false;
  SQLiteCalls calls(m_db);
  if (!failed && calls.Exec(TransactionStatement("COMMIT", kManagedTransaction).c_str()) == SQLITE_OK) return S_OK;
  RollBack(kManagedTransaction);
  return E_FAIL;
}

HRESULT CKestruneDataWorker::AbortManagedTransaction() {
  if (!m_managedTransaction) return E_FAIL;
  m_managedTransaction = false;
  m_managedFailed = false;
  // A transaction the engine already rolled back is as aborted as it can be.
  SQLiteCalls calls(m_db);
  if (calls.Autocommit()) return S_OK;
  return calls.Exec(TransactionStatement("ROLLBACK", kManagedTransaction).c_str()) == SQLITE_OK ? S_OK : E_FAIL;
}

HRESULT CKestruneDataWorker::SetSuppressHistory(std::int32_t flags) {
  // Other bits are ignored, and a call without SUPPRESS_HISTORY turns the history on again.
  m_historySuppressed = (flags & SUPPRESS_HISTORY) != 0;
  return S_OK;
}

HRESULT CKestruneDataWorker::ExecuteRawSQL(const char* sql) {
  // The text gets no transaction of its own here and joins a managed one if that is open. The
  // history is not told.
  if (!sql || WriteRefused("ExecuteRawSQL")) return E_FAIL;
  SQLiteCalls calls(m_db);
  if (calls.Exec(sql) == SQLITE_OK) return S_OK;
  plat::DebugPrint(u"CKestruneDataWorker::ExecuteRawSQL failed: %s\n", calls.Errors());
  return E_FAIL;
}

}  // namespace kestrunedl
