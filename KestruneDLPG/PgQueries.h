#pragma once
// The fixed queries of the data worker: statement, record type and the map
// from result columns to record fields, by QueryId.
#include <string>

#include "StoreQuery.h"

namespace kestrunedlpg {

using kstorecore::QueryColumn;
using kstorecore::QueryDefinition;

// Null for an id that is not in the table. QUERY_COPIES is there with the
// head of its statement; the worker writes its WHERE text itself.
const QueryDefinition* FindPgQuery(int queryId);

// The condition of the items with a copy whose current loan operation is a
// check-out: "lent out" in the status counts and in the list's filters.
inline constexpr const char* kItemOnLoan =
    "KESTRUNE_RECORDS.ID in (select recordid FROM kestrune_copycheck where id in (select checkid from "
    "kestrune_copyinfo where checkid is not null) and checkop = 'CheckOut'";

// The statement of a query other than QUERY_COPIES as the worker runs it:
// its head completed by the caller's WHERE text when it takes one (the text
// may be null). Empty for an id that is not in the table.
std::string PgStatement(int queryId, const char* where);

// The insert of an item with its first copy, answering the item's new ID:
// the 84 item columns (all but ID) as $1 to $84 in ItemColumns order.
const std::string& ItemInsertStatement();

}  // namespace kestrunedlpg
