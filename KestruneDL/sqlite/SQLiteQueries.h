#pragma once
// The fixed queries of the SQLite data worker: statement, record type and the
// map from result columns to record fields, by QueryId.
#include <string>

#include "StoreQuery.h"

namespace kestrunedl {

using kstorecore::QueryColumn;
using kstorecore::QueryDefinition;

// Null for an id that is not in the table.
const QueryDefinition* FindQuery(int queryId);

// The statement of a query with the caller's WHERE text (may be null).
std::string QueryStatement(const QueryDefinition& query, const char* where);

}  // namespace kestrunedl
