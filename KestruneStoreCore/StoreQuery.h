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

// Long texts the item lists leave out: the list queries select a constant in
// their place, which leaves the fields unset.
bool IsLongText(FieldId field);

// The joins of the item queries with attachment columns: all attachments, or
// the pictures only.
inline constexpr const char* kJoinAttachments =
    " LEFT JOIN KESTRUNE_ATTACHMENTS ON KESTRUNE_RECORDS.ID = KESTRUNE_ATTACHMENTS.RECORDID";
inline constexpr const char* kJoinPictures =
    " LEFT JOIN KESTRUNE_ATTACHMENTS ON KESTRUNE_RECORDS.ID = KESTRUNE_ATTACHMENTS.RECORDID"
    " AND KESTRUNE_ATTACHMENTS.TYPE = 1";

enum class Attachments { None, Info, Contents };

// Appends the attachment columns of an item query: with Info the count and
// the id, type, size and checksum lists (`infoSql`), with Contents those and
// the joined contents (`contentsSql`), each in the engine's own words.
void AppendAttachmentColumns(QueryDefinition& query, Attachments attachments, const char* infoSql,
                             const char* contentsSql);

// The id query and the single-item query that bring a set of `queryId` up to
// date; false for a query whose sets cannot be refreshed. `itemQuery` is -1
// when the ids are all the set holds.
bool RefreshQueries(int queryId, int* idQuery, int* itemQuery);

}  // namespace kstorecore
