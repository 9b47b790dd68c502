#pragma once
// The shape of a store's fixed queries: statement, record type and the map
// from result columns to record fields. Each store fills its own table.
#include <string>
#include <vector>

#include "KestruneFields.h"

namespace kstorecore {

struct QueryColumn {
  FieldId field;
  FieldValueType type;
};

struct QueryDefinition {
  int recordType;
  std::string sql;  // complete, or the head the caller's WHERE text completes
  bool takesWhere;
  std::vector<QueryColumn> columns;
};

// The id query and the single-item query that bring a set of `queryId` up to
// date; false for a query whose sets cannot be refreshed. `itemQuery` is -1
// when the ids are all the set holds.
bool RefreshQueries(int queryId, int* idQuery, int* itemQuery);

}  // namespace kstorecore
