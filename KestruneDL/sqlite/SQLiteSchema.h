#pragma once
// The library file of the SQLite store: its tables and indexes, the content
// of a new file, the write test and the upgrade of older files.
#include <sqlite3.h>

#include <span>
#include <string>
#include <vector>

#include "KestruneFields.h"
#include "SQLiteCalls.h"

namespace kestrunedl {

// A column of KESTRUNE_RECORDS as the file declares it.
struct RecordColumn {
  const char* name;
  const char* sqlType;
};

// The 87 columns of KESTRUNE_RECORDS in table order (_DATA_TEXT, _DATA_BLOB,
// ID, SUBID ... PLOT).
std::span<const RecordColumn> RecordColumns();
// Columns 76 to 87, the ones a file of schema version 0 lacks.
constexpr std::size_t kFirstVersion1Column = 75;

// An item column with the record field it holds: ID to PLOT (85 columns) in
// table order; GROUP is written [GROUP] in statements.
struct ItemColumn {
  std::string sqlName;  // bracketed where the name is a keyword
  std::string name;
  FieldId field;
  FieldValueType type;
};
const std::vector<ItemColumn>& ItemColumns();

// Inserts one category with its nine columns ID to DVFIELDORDERS.
inline constexpr const char* kCategoryInsertStatement =
    "INSERT INTO [KESTRUNE_CATEGORIES] ([ID], [PARENTID], [ICON], [NAME], [DESCRIPTION], [SORT], [SORTDIRECTION], "
    "[DVFIELDIDS], [DVFIELDORDERS]) VALUES (?,?,?,?,?,?,?,?,?);";

// Creates the tables, indexes and default content on a new, empty file; runs
// every statement and answers false when any of them failed.
bool CreateLibrary(SQLiteCalls& calls, const std::vector<std::u16string>& categoryNames);

// Write test and upgrade of an existing file. Answers false when the file
// cannot be written to or an upgrade it needs fails (the file is then left
// as it was); sets `readOnly` when the engine refuses writes.
bool CheckAndUpgradeLibrary(SQLiteCalls& calls, bool* readOnly);

}  // namespace kestrunedl
