// Running the fixed queries with bound parameters and reading their binary
// results into records.
#include <algorithm>
#include <cstring>

#include "DataWorker.h"
#include "IKestruneSQL.h"
#include "KestruneAttachments.h"
#include "KestruneQueryIds.h"
#include "QuorPublished.h"
#include "RecordObjects.h"
#include "platform/diag.h"
#include "platform/taskmem.h"
#include "platform/text.h"

namespace kestrunedlpg {
namespace {

// Parameters by VARIANT type; an element of another type is left out.
PgParams BindVariants(SAFEARRAY* parameters) {
  PgParams params;
  LONG lower = 0, upper = -1;
  VARIANT* values = nullptr;
  if (!parameters || FAILED(SafeArrayGetLBound(parameters, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(parameters, 1, &upper)) ||
      FAILED(SafeArrayAccessData(parameters, reinterpret_cast<void**>(&values)))) {
    return params;
  }
  // Both SAFEARRAY bounds are inclusive, so bounds 0 and 2 make three elements, and an empty array
  // with bounds 0 and -1 makes none. The data pointer stands at the first element whatever the
  // lower bound is, which is why the loop starts at 0 and not at `lower`.
  const int count = upper - lower + 1;
  for (int i = 0; i < count; ++i) {
    const VARIANT& value = values[i];
    switch (value.vt) {
      case VT_I4: params.AddInt4(value.lVal); break;
      case VT_INT: params.AddInt4(value.intVal); break;
      case VT_R8: params.AddFloat8(value.dblVal); break;
      case VT_I8: params.AddInt8(value.llVal); break;
      case VT_BSTR:
        // A null BSTR is bound as a text NULL, while an empty but allocated one is bound as an
        // empty text; SQL tells the two apart.
        if (value.bstrVal) params.AddText(plat::Utf16ToUtf8(plat::BstrView(value.bstrVal)));
        else params.AddNull(kOidText);
        break;
      default:
        OutputDebugStringW(u"Warning: CKestruneDataWorker::PG_ExecutePrepareStmtBindParams, unrecognized data type "
                           u"passed as parameter in saVar.\n");
        break;
    }
  }
  // Gives back the lock SafeArrayAccessData took. The early return above needs no unlock, because
  // that call is the last in its chain and holds nothing when it fails.
  SafeArrayUnaccessData(parameters);
  if (params.Count() != count) {
    OutputDebugStringW(u"Warning: CKestruneDataWorker::PG_ExecutePrepareStmtBindParams, parameter count mismatch.\n");
  }
  return params;
}

// A text value's bytes up to the first NUL: the constant 0 of the light
// lists is no text.
std::size_t TextSize(const PGresult* result, int column) {
  // The search stops at the value's own length. A 4-byte binary integer 0 is four NUL bytes and
  // gives size 0, while "abc" gives 3.
  return strnlen(PQgetvalue(result, 0, column), static_cast<std::size_t>(PQgetlength(result, 0, column)));
}

void SetInt32List(IKestruneRecord* record, FieldId field, const std::vector<std::int32_t>& values) {
  const std::vector<BYTE> bytes = kestrune::PackInt32List(values);
  record->SetBlob(field, bytes.data(), static_cast<int>(bytes.size()));
}

// A record for the result's one row, made in `arena` with room for the
// row's values that will be kept, and for as many code units as its texts
// have UTF-8 bytes (no fewer are needed), with a NUL each.
kestrunedl::CKestruneRecord* NewRowRecord(const PGresult* result, const std::vector<QueryColumn>& columns,
                                          int count, kestrunedl::RowArena& arena) {
  // This first pass skips nulls and empty texts just as ReadValue does, so the two must change
  // together. A row of an id, the title "abc" and a null asks for 2 values and 4 text units, the
  // fourth being the NUL.
  std::size_t values = 0, textUnits = 0;
  for (int column = 0; column < count; ++column) {
    if (PQgetisnull(result, 0, column)) continue;
    if (columns[static_cast<std::size_t>(column)].type == FIELD_TYPE_STRING) {
      const std::size_t size = TextSize(result, column);
      if (size == 0) continue;
      textUnits += size + 1;
    }
    ++values;
  }
  return kestrunedl::NewRecord(arena, values, textUnits);
}

// One value of the result's one row into the record; a null sets nothing,
// nor does an empty text or blob.
void ReadValue(const PGresult* result, int column, const QueryColumn& map, kestrunedl::CKestruneRecord* record) {
  // The null test comes first because libpq shows a null as a zero-length value, which could not
  // be told from an empty one afterwards.
  if (PQgetisnull(result, 0, column)) return;
  const char* value = PQgetvalue(result, 0, column);
  const int length = PQgetlength(result, 0, column);
  // The attachment fields are picked by field id before the column type is looked at: their
  // columns hold PostgreSQL arrays with one element per attachment, which the plain reads by type
  // further down cannot take apart.
  switch (map.field) {
    case KFIELD_ATTACHMENTIDS:
    case KFIELD_ATTACHMENTTYPES:
    case KFIELD_ATTACHMENTSIZES:
      SetInt32List(record, map.field, DecodeInt4Array(value, length));
      return;
    case KFIELD_ATTACHMENTCHECKSUMS: {
      std::string joined;
      // The checksums are joined in array order without separators, so a checksum is found again
      // by its position times the fixed checksum size, as WriteAttachments does.
      for (const std::string& checksum : DecodeByteaArray(value, length)) joined += checksum;
      if (!joined.empty()) record->SetBlob(map.field, joined.data(), static_cast<int>(joined.size()));
      return;
    }
    case KFIELD_ATTACHMENTCONTENTS: {
      const std::vector<std::string> contents = DecodeByteaArray(value, length);
      // The index j names the target field, so an empty content leaves its own field unset and
      // does not move the later ones: with element 1 empty, elements 0 and 2 still go to content
      // fields 0 and 2.
      for (std::size_t j = 0; j < contents.size(); ++j) {
        if (contents[j].empty()) continue;
        record->SetBlob(kestrune::AttachmentContentField(static_cast<int>(j)), contents[j].data(),
                        static_cast<int>(contents[j].size()));
      }
      return;
    }
    default:
      break;
  }
  switch (map.type) {
    case FIELD_TYPE_INT64:
      // The length must fit the mapped type exactly. An int4 column mapped as FIELD_TYPE_INT64
      // arrives with 4 bytes and is left unset, since reading 8 would run past the value.
      if (length == 8) record->SetInt64(map.field, ReadInt64(value));
      break;
    case FIELD_TYPE_INT32:
      if (length == 4) record->SetInt(map.field, ReadInt32(value));
      break;
    case FIELD_TYPE_DOUBLE:
      if (length == 8) record->SetDouble(map.field, ReadFloat8(value));
      break;
    case FIELD_TYPE_STRING:
      if (const std::size_t size = TextSize(result, column); size > 0)
        record->SetUtf8(map.field, std::string_view(value, size));
      break;
    case FIELD_TYPE_BLOB:
      if (length > 0) record->SetBlob(map.field, value, length);
      break;
  }
}

}  // namespace

// The WHERE text of QUERY_COPIES: one alternative per item id, then copies
// ordered by item title and copy number. Empty without the builder.
std::string CKestruneDataWorker::CopiesWhere(int parameterCount) {
  IKestruneSQL* builder = quor::Find<IKestruneSQL>();
  if (!builder) return {};
  char* where = nullptr;
  std::string text;
  if (SUCCEEDED(builder->BuildWhere(SQLFILTER_ITEMIDS, SQLTAIL_COPIESORDER, &parameterCount, 1, nullptr, 0, nullptr,
                                    0, &where)) &&
      where) {
    text = where;
  }
  // The builder's text is task memory and is freed here once copied. CoTaskMemFree accepts null,
  // so the failed call takes the same way out.
  CoTaskMemFree(where);
  return text;
}

HRESULT CKestruneDataWorker::Dispatch(int queryId, const char* where, SAFEARRAY* parameters, IKestruneRecordSet* set,
                                      IKestruneRecord** first) {
  plat::DebugPrint(u"PG_AcquireHelperDispatch nQueryID=%d\n", queryId);
  const QueryDefinition* query = FindPgQuery(queryId);
  if (!query) return S_OK;
  // Connected may replace the session, so it has to run before m_connection is used. An unknown
  // query id has already left with S_OK and needs no session.
  if (!Connected()) return KESTRUNE_E_CONNECTION_LOST;
  const PgParams params = BindVariants(parameters);
  std::string sql;
  // The copies query has one alternative per bound id, so the parameters must be bound before its
  // text can be built. The caller's `where` plays no part here, and without a built text nothing
  // is sent.
  if (queryId == QUERY_COPIES) {
    const std::string copiesWhere = CopiesWhere(params.Count());
    if (copiesWhere.empty()) return S_OK;
    sql = query->sql + copiesWhere;
  } else {
    sql = PgStatement(queryId, where);
  }
  return RunQuery(*query, sql, params, set, first);
}

HRESULT CKestruneDataWorker::RunQuery(const QueryDefinition& query, const std::string& sql, const PgParams& params,
                                      IKestruneRecordSet* set, IKestruneRecord** first) {
  DebugOutput("CKestruneDataWorker::PG_AcquireHelperWorkerLoop\n" + sql + "\n");
  const int mapped = static_cast<int>(query.columns.size());
  bool checked = false;
  std::string diagnostic;
  const kestrunedl::RowArenaHold arena(kestrunedl::RowArena::Create());
  const StatementEnd end = ForEachRow(m_connection, sql.c_str(), params, &diagnostic, [&](const PGresult* result) {
    const int columns = PQnfields(result);
    // A differing column count is reported once, at the first row, and does not stop the query:
    // with 12 mapped and 10 returned columns, 10 are read. Columns are matched by position, so the
    // order of the select list must follow query.columns.
    if (!checked && columns != mapped) {
      plat::DebugPrint(u"Warning: CKestruneDataWorker::PG_AcquireHelperWorkerLoop, result column count mismatch, "
                       u"proposed: %d, actual: %d.\n",
                       mapped, columns);
    }
    checked = true;
    const int read = std::min(mapped, columns);
    kestrunedl::CKestruneRecord* record = NewRowRecord(result, query.columns, read, *arena);
    record->SetType(query.recordType);
    for (int column = 0; column < read; ++column)
      ReadValue(result, column, query.columns[static_cast<std::size_t>(column)], record);
    if (first) {
      *first = record;
      return false;
    }
    // Set from inside the row callback, so a query that returns no row leaves the set's type as it
    // was.
    set->SetType(query.recordType);
    set->AppendRecord(record, 0);
    record->Release();  // the set holds the one reference
    return true;
  });
  if (!diagnostic.empty()) DebugOutput(diagnostic);
  // A statement the server refused shows up in the debug output alone. After a lost connection,
  // the rows appended before the break stay in the set.
  return end == StatementEnd::ConnectionFailed ? Failure(S_OK, true) : S_OK;
}

}  // namespace kestrunedlpg
