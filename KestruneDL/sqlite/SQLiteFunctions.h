#pragma once
// SQL functions the store's queries rely on, registered on each connection in
// process (SQL-level extension loading stays off):
//   blobsize(x)       length in bytes of a blob value; 0 for NULL
//   group_concatb(x)  aggregate: the group's blob values joined without a
//                     separator, in row order; NULL values are skipped
//   strpos(s, t)      1-based character position of t within s, 0 when absent
#include <sqlite3.h>

namespace kestrunedl {

// Answers the engine's code of the first registration that failed.
int RegisterSQLiteFunctions(sqlite3* db);

}  // namespace kestrunedl
