// Running the fixed queries, reading their rows into records and refreshing
// record sets.
#include <algorithm>
#include <charconv>
#include <numeric>
#include <string_view>

#include "DataWorker.h"
#include "KestruneAttachments.h"
#include "Record.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace kestrunedl {
namespace {

// The index counts from 1. A value of another type leaves its placeholder unbound, which the
// engine reads as NULL, and the query still runs.
void BindParameter(SQLiteCalls& calls, sqlite3_stmt* statement, int index, const VARIANT& value) {
  switch (value.vt) {
    case VT_I4:
      calls.BindInt(statement, index, value.lVal);
      break;
    case VT_INT:
      calls.BindInt(statement, index, value.intVal);
      break;
    case VT_R8:
      calls.BindDouble(statement, index, value.dblVal);
      break;
    // A null BSTR is bound as an empty text, not as NULL, so a comparison with it can still match
    // empty values.
    case VT_BSTR:
      // The engine keeps its own copy: the caller's array is destroyed early.
      calls.BindText16(statement, index, value.bstrVal ? value.bstrVal : u"", true);
      break;
    case VT_I8:
      calls.BindInt64(statement, index, value.llVal);
      break;
    default:
      plat::DebugPrint(u"Warning: CKestruneDataWorker::SQLite_BindParamToStmt, unrecognized data type passed as "
                       u"parameter in saVar.\n");
      break;
  }
}

bool IsAttachmentList(FieldId field) {
  return field == KFIELD_ATTACHMENTIDS || field == KFIELD_ATTACHMENTTYPES || field == KFIELD_ATTACHMENTSIZES;
}

// A comma-separated list of decimal numbers (empty parts dropped) as the
// record's 4-bytes-per-value blob.
void ReadAttachmentList(sqlite3_stmt* statement, int column, FieldId field, IKestruneRecord* record) {
  // The text is fetched before its length, so that sqlite3_column_bytes gives the size of the
  // UTF-8 form.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const std::string_view list(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
  std::vector<std::int32_t> values;
  for (const std::string& part : plat::Split(list, ",", plat::EmptyParts::Drop)) {
    // A part that is no number, or is too large for 32 bits, stays 0 and keeps its place, so later
    // values do not shift against the other lists. The text 3,,12 gives two values and a blob of 8
    // bytes.
    std::int32_t value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    values.push_back(value);
  }
  const std::vector<BYTE> bytes = kestrune::PackInt32List(values);
  record->SetBlob(field, bytes.data(), static_cast<int>(bytes.size()));
}

// Splits the joined contents into one blob per attachment by the sizes read
// before; contents that do not add up are left out.
void ReadAttachmentContents(sqlite3_stmt* statement, int column, IKestruneRecord* record) {
  // Count and sizes come from the record, so their columns must stand before the contents in the
  // query. With sizes 3 and 5 the contents must be 8 bytes: bytes 0 to 2 become the first blob,
  // bytes 3 to 7 the second.
  std::int32_t count = 0;
  const void* sizeBytes = nullptr;
  int sizeLength = 0;
  if (FAILED(record->GetInt(KFIELD_ATTACHMENTCOUNT, &count)) ||
      FAILED(record->GetBlob(KFIELD_ATTACHMENTSIZES, &sizeBytes, &sizeLength)) || count <= 0 ||
      sizeLength != 4 * count) {
    return;
  }
  std::vector<std::int32_t> sizes;
  if (!kestrune::UnpackInt32List(sizeBytes, sizeLength, &sizes)) return;
  // Sizes of 10 and -2 also add up to 8, yet the first blob would read past the 8 bytes, so the
  // sum alone is not enough.
  if (std::any_of(sizes.begin(), sizes.end(), [](std::int32_t size) { return size < 0; })) return;
  const auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(statement, column));
  const std::int64_t total = sqlite3_column_bytes(statement, column);
  // Summed in 64 bits so that large sizes cannot wrap round to a matching total.
  if (std::accumulate(sizes.begin(), sizes.end(), std::int64_t{0}) != total) return;
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    record->SetBlob(kestrune::AttachmentContentField(static_cast<int>(i)), bytes + offset, sizes[i]);
    offset += sizes[i];
  }
}

// The VARIANTs of a parameter array, accessed while the holder lives.
class ParameterAccess {
public:
  explicit ParameterAccess(SAFEARRAY* array) : array_(array) {
    // The upper bound is inclusive, so 0 to 2 gives three values. When a call fails, array_
    // becomes null: the count stays 0 and the destructor does not end an access that never began.
    LONG lower = 0, upper = -1;
    if (!array_ || FAILED(SafeArrayGetLBound(array_, 1, &lower)) || FAILED(SafeArrayGetUBound(array_, 1, &upper)) ||
        FAILED(SafeArrayAccessData(array_, reinterpret_cast<void**>(&values_)))) {
      array_ = nullptr;
      return;
    }
    count_ = upper - lower + 1;
  }
  ParameterAccess(const ParameterAccess&) = delete;
  ParameterAccess& operator=(const ParameterAccess&) = delete;
  ~ParameterAccess() { if (array_) SafeArrayUnaccessData(array_); }
  const VARIANT* values() const { return values_; }
  int count() const { return count_; }

private:
  SAFEARRAY* array_;
  VARIANT* values_ = nullptr;
  int count_ = 0;
};

}  // namespace

// An unknown query id produces no rows. The reference to each record passes to `take`:
// RunQueryInto releases it after the append, RunQueryFirst hands it on.
template <class Take>
void CKestruneDataWorker::RunQuery(int queryId, const char* where, SAFEARRAY* parameters, Take take) {
  const QueryDefinition* query = FindQuery(queryId);
  if (!query) return;
  const ParameterAccess access(parameters);
  SQLiteCalls calls(m_db);
  {
    SQLiteStatement statement(calls, QueryStatement(*query, where).c_str());
    for (int i = 0; i < access.count(); ++i) BindParameter(calls, statement.get(), i + 1, access.values()[i]);
    // One arena serves the rows of this run, and a record can outlive this hold, as the one from
    // RunQueryFirst does.
    const RowArenaHold arena(RowArena::Create());
    while (statement.Step() == SQLITE_ROW) {
      CKestruneRecord* record = ReadRow(statement.get(), *query, *arena);
      if (!take(record, query->recordType)) break;
    }
  }
  if (!calls.Errors().empty()) OutputDebugStringW(plat::Utf8ToUtf16(calls.Errors()).c_str());
}

// Goes over the row twice, first to size the storage and then to fill it. A NULL column sets no
// field, and BindRecordValues turns a missing field back into NULL.
CKestruneRecord* CKestruneDataWorker::ReadRow(sqlite3_stmt* statement, const QueryDefinition& query,
                                              RowArena& arena) {
  const int columns = std::min(static_cast<int>(query.columns.size()), sqlite3_column_count(statement));
  // Room for the row's values that are not NULL, and for its texts (UTF-16
  // takes at most as many units as the UTF-8 bytes, and a NUL each).
  std::size_t values = 0, textUnits = 0;
  for (int i = 0; i < columns; ++i) {
    if (sqlite3_column_type(statement, i) == SQLITE_NULL) continue;
    ++values;
    if (query.columns[static_cast<std::size_t>(i)].type == FIELD_TYPE_STRING) {
      // For Zoë the four UTF-8 bytes reserve 5 units, of which 3 and the NUL are used.
      textUnits += static_cast<std::size_t>(sqlite3_column_bytes(statement, i)) + 1;
    }
  }
  CKestruneRecord* record = NewRecord(arena, values, textUnits);
  record->SetType(query.recordType);
  for (int i = 0; i < columns; ++i) {
    if (sqlite3_column_type(statement, i) == SQLITE_NULL) continue;
    const QueryColumn& column = query.columns[static_cast<std::size_t>(i)];
    // These lists arrive as text and have to be repacked, so the field decides before the column's
    // type does.
    if (IsAttachmentList(column.field)) {
      ReadAttachmentList(statement, i, column.field, record);
      continue;
    }
    if (column.field == KFIELD_ATTACHMENTCONTENTS) {
      ReadAttachmentContents(statement, i, record);
      continue;
    }
    switch (column.type) {
      case FIELD_TYPE_INT64:
        record->SetInt64(column.field, sqlite3_column_int64(statement, i));
        break;
      case FIELD_TYPE_INT32:
        record->SetInt(column.field, sqlite3_column_int(statement, i));
        break;
      case FIELD_TYPE_DOUBLE:
        record->SetDouble(column.field, sqlite3_column_double(statement, i));
        break;
      case FIELD_TYPE_STRING: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        const int size = sqlite3_column_bytes(statement, i);
        // An empty text leaves the field unset, so it looks the same as NULL to the record's
        // readers.
        if (!text || size <= 0) break;
        record->SetUtf8(column.field, std::string_view(text, static_cast<std::size_t>(size)));
        break;
      }
      case FIELD_TYPE_BLOB: {
        const void* bytes = sqlite3_column_blob(statement, i);
        const int size = sqlite3_column_bytes(statement, i);
        if (size > 0) record->SetBlob(column.field, bytes, size);
        break;
      }
    }
  }
  return record;
}

void CKestruneDataWorker::RunQueryInto(IKestruneRecordSet* set, int queryId, const char* where,
                                       SAFEARRAY* parameters) {
  // The type is set with each row, so a query without rows leaves the set's type as it was.
  RunQuery(queryId, where, parameters, [set](IKestruneRecord* record, int type) {
    set->SetType(type);
    set->AppendRecord(record, 0);
    record->Release();  // the set holds the one reference
    return true;
  });
}

IKestruneRecord* CKestruneDataWorker::RunQueryFirst(int queryId, const char* where, SAFEARRAY* parameters) {
  // Stays null when there is no row. Otherwise the caller owns the reference, and answering false
  // ends the query before a second record is made.
  IKestruneRecord* first = nullptr;
  RunQuery(queryId, where, parameters, [&first](IKestruneRecord* record, int) {
    first = record;
    return false;
  });
  return first;
}

}  // namespace kestrunedl
