#pragma once
// The tables, indexes and aggregate of a library on the server, the test for
// an existing library and the creation of a new one.
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "KestruneFields.h"

namespace kestrunedlpg {

// An item column of KESTRUNE_RECORDS (ID to PLOT, 85 in table order) with the
// record field it holds; the group field is the column PACKAGE.
struct ItemColumn {
  const char* name;
  FieldId field;
  FieldValueType type;
};
const std::vector<ItemColumn>& ItemColumns();

// True when the database holds a library: one "CollectionVersion" row with a
// positive value. False on every failure.
bool HasCollectionVersion(PGconn* connection);

// Runs the statements that make a new library inside the caller's open
// transaction: tables, indexes, the aggregate, the default categories
// (UTF-8 names, root first), the version row and the administrator's hash.
// False when one of them failed.
bool CreateLibrary(PGconn* connection, const std::vector<std::string>& categoryNames, const std::string& adminHash);

// Libraries made before the categories table had its OID column get it; the
// existing rows are numbered in their stored order.
bool EnsureCategoryOrderColumn(PGconn* connection);

}  // namespace kestrunedlpg
