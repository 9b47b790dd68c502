#pragma once
// The fixed queries of the data worker: statement, record type and the map
// from result columns to record fields, by QueryId.
#include <string>
#include <vector>

#include "KestruneFields.h"

namespace kestrunedlpg {

struct QueryColumn {
  FieldId field;
  FieldValueType type;
};

struct PgQuery {
  int recordType;
  std::string sql;  // complete, or the head the caller's WHERE text completes
  bool takesWhere;
  std::vector<QueryColumn> columns;
};

// Null for an id that is not in the table. QUERY_COPIES is there with the
// head of its statement; the worker writes its WHERE text itself.
const PgQuery* FindPgQuery(int queryId);

}  // namespace kestrunedlpg
