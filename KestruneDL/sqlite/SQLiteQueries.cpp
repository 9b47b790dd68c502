/*
 * Builds the fixed table of SQL statements that callers look up by query id. Each entry pairs its
 * text with a column map in select order, so a column added, removed or moved on one side needs
 * the same change on the other. Item queries are assembled from the shared item columns, optional
 * attachment columns, a join and a tail; the others are mostly written out whole. FindQuery gives
 * access to the shared entry, and QueryStatement completes it with the caller's condition where
 * the entry allows one.
 */
#include "SQLiteQueries.h"

#include <map>

#include "KestruneQueryIds.h"
#include "KestruneRecordType.h"
#include "SQLiteSchema.h"

namespace kestrunedl {
namespace {

using kstorecore::Attachments;
using kstorecore::IsLongText;
using kstorecore::kJoinAttachments;
using kstorecore::kJoinPictures;

// Short answers an empty text for each long text column, so a record read that way does not tell
// whether its long texts are really empty.
enum class ItemText { Full, Short };

// Folds a record's attachments into one row: IDs 7 and 9 come back as "7,9". group_concat skips
// NULL, but blobsize turns NULL into 0, so the size list keeps an entry for such content.
// Checksums are joined without a separator.
constexpr const char* kAttachmentInfo =
    ", count(KESTRUNE_ATTACHMENTS.ID), group_concat(KESTRUNE_ATTACHMENTS.ID), "
    "group_concat(KESTRUNE_ATTACHMENTS.TYPE), group_concat(blobsize(KESTRUNE_ATTACHMENTS.CONTENT)), "
    "group_concatb(KESTRUNE_ATTACHMENTS.CHECKSUM)";
// Contents run together without a separator, so only their sizes show where each ends: sizes "3,5"
// divide eight bytes after the third.
constexpr const char* kAttachmentContents = ", group_concatb(KESTRUNE_ATTACHMENTS.CONTENT)";
// Tails begin with a blank because they are pasted directly after the table name or join. Grouping
// by record ID brings the joined attachment rows back to one row per record and lets the
// attachment aggregates work per record.
constexpr const char* kByCategory = " WHERE KESTRUNE_RECORDS.SUBID = ? GROUP BY KESTRUNE_RECORDS.ID;";
constexpr const char* kById = " WHERE KESTRUNE_RECORDS.ID = ? GROUP BY KESTRUNE_RECORDS.ID;";

// "SELECT <item columns>[, attachment columns] FROM KESTRUNE_RECORDS" and the
// matching column map.
QueryDefinition ItemSelect(ItemText text, Attachments attachments) {
  QueryDefinition query{RECORD_TYPE_ITEM, "SELECT ", false, {}};
  bool first = true;
  for (const ItemColumn& column : ItemColumns()) {
    if (!first) query.sql += ", ";
    first = false;
    // A shortened column is replaced by the constant '' rather than left out, so every later
    // column keeps its position in the map.
    query.sql += text == ItemText::Short && IsLongText(column.field) ? "''" : "KESTRUNE_RECORDS." + column.sqlName;
    query.columns.push_back({column.field, column.type});
  }
  // These fragments start with a comma and belong to the select list, so they must be added after
  // the item columns and before FROM.
  AppendAttachmentColumns(query, attachments, kAttachmentInfo, kAttachmentContents);
  query.sql += " FROM KESTRUNE_RECORDS";
  return query;
}

QueryDefinition ItemQuery(ItemText text, Attachments attachments, const char* join, const char* tail,
                          bool takesWhere = false) {
  QueryDefinition query = ItemSelect(text, attachments);
  query.sql += join;
  query.sql += tail;
  query.takesWhere = takesWhere;
  return query;
}

// The caller's WHERE text follows after one blank.
QueryDefinition ItemWhereQuery(ItemText text, Attachments attachments, const char* join) {
  // Neither GROUP BY nor a semicolon is added here. With attachment columns, the caller's text has
  // to bring the grouping by record ID as well, or the aggregates fold all matching records into a
  // single row.
  return ItemQuery(text, attachments, join, " ", true);
}

QueryDefinition Plain(int recordType, std::string sql, std::vector<QueryColumn> columns, bool takesWhere = false) {
  return {recordType, std::move(sql), takesWhere, std::move(columns)};
}

// "select <column>,count(...) ... where media = ? group by <column>;"
QueryDefinition CountByMediaQuery(const char* column, FieldId field) {
  // A column name cannot be bound as a parameter, so it is pasted into the text; only the media
  // value is bound.
  const std::string name = column;
  return Plain(RECORD_TYPE_ITEM,
               "select " + name + ",count(ifnull(" + name + ",'')) from kestrune_records where media = ? group by " +
                   name + ";",
               {{field, FIELD_TYPE_STRING}, {KFIELD_RATING, FIELD_TYPE_INT32}});
}

std::map<int, QueryDefinition> BuildQueries() {
  using enum Attachments;
  using enum ItemText;
  const QueryColumn idColumn{KFIELD_ID, FIELD_TYPE_INT64};
  // Counts travel in the rating field of an item record; in these results it holds a number of
  // records, not a rating.
  const QueryColumn countColumn{KFIELD_RATING, FIELD_TYPE_INT32};

  std::map<int, QueryDefinition> q;
  // The LEFT JOIN keeps categories that have no records, and counting the record ID gives 0 for
  // them, since the joined ID is NULL. An inner join would drop those categories from the result.
  q[QUERY_CATEGORIES] = Plain(
      RECORD_TYPE_CATEGORY,
      "SELECT KESTRUNE_CATEGORIES.ID, KESTRUNE_CATEGORIES.PARENTID, KESTRUNE_CATEGORIES.ICON, "
      "KESTRUNE_CATEGORIES.NAME, KESTRUNE_CATEGORIES.DESCRIPTION, KESTRUNE_CATEGORIES.SORT, "
      "KESTRUNE_CATEGORIES.SORTDIRECTION, KESTRUNE_CATEGORIES.DVFIELDIDS, KESTRUNE_CATEGORIES.DVFIELDORDERS, "
      "count(KESTRUNE_RECORDS.ID) FROM KESTRUNE_CATEGORIES LEFT JOIN KESTRUNE_RECORDS ON KESTRUNE_CATEGORIES.ID = "
      "KESTRUNE_RECORDS.SUBID GROUP BY KESTRUNE_CATEGORIES.ID ORDER BY KESTRUNE_CATEGORIES._ROWID_;",
      {{KFIELD_CAT_ID, FIELD_TYPE_INT32},
       {KFIELD_CAT_PARENTID, FIELD_TYPE_INT32},
       {KFIELD_CAT_ICON, FIELD_TYPE_INT32},
       {KFIELD_CAT_NAME, FIELD_TYPE_STRING},
       {KFIELD_CAT_DESCRIPTION, FIELD_TYPE_STRING},
       {KFIELD_CAT_SORT, FIELD_TYPE_INT32},
       {KFIELD_CAT_SORTDIRECTION, FIELD_TYPE_INT32},
       {KFIELD_CAT_DVFIELDIDS, FIELD_TYPE_BLOB},
       {KFIELD_CAT_DVFIELDORDERS, FIELD_TYPE_BLOB},
       {KFIELD_CAT_RECORDCOUNT, FIELD_TYPE_INT32}});
  q[QUERY_CATEGORY_ITEM_IDS] =
      Plain(RECORD_TYPE_ITEM, "SELECT KESTRUNE_RECORDS.ID FROM KESTRUNE_RECORDS WHERE KESTRUNE_RECORDS.SUBID = ?;",
            {idColumn});
  q[QUERY_CATEGORY_ITEMS] = ItemQuery(Short, None, "", kByCategory);
  q[QUERY_CATEGORY_ITEMS_ATTINFO] = ItemQuery(Full, Info, kJoinAttachments, kByCategory);
  q[QUERY_CATEGORY_ITEMS_PICTURES] = ItemQuery(Short, Contents, kJoinPictures, kByCategory);
  q[QUERY_CATEGORY_ITEMS_ATTACHMENTS] = ItemQuery(Full, Contents, kJoinAttachments, kByCategory);
  // The trailing blank separates the caller's text. Without such text the statement is still
  // complete and lists the ID of every record.
  q[QUERY_ITEM_IDS_WHERE] =
      Plain(RECORD_TYPE_ITEM, "SELECT KESTRUNE_RECORDS.ID FROM KESTRUNE_RECORDS ", {idColumn}, true);
  q[QUERY_ITEMS_WHERE] = ItemWhereQuery(Full, None, "");
  q[QUERY_ITEMS_ATTINFO_WHERE] = ItemWhereQuery(Full, Info, kJoinAttachments);
  q[QUERY_ITEMS_PICTURES_WHERE] = ItemWhereQuery(Short, Contents, kJoinPictures);
  q[QUERY_ITEMS_ATTACHMENTS_WHERE] = ItemWhereQuery(Full, Contents, kJoinAttachments);
  q[QUERY_ITEM_ATTINFO] = ItemQuery(Full, Info, kJoinAttachments, kById);
  q[QUERY_ITEM_PICTURES] = ItemQuery(Full, Contents, kJoinPictures, kById);
  q[QUERY_ITEM_ATTACHMENTS] = ItemQuery(Full, Contents, kJoinAttachments, kById);
  q[QUERY_CONTACTS] = Plain(
      RECORD_TYPE_CONTACT,
      "SELECT [ID], [NAME], SERIALNO, EMAIL, MESSENGER, PHONENO, MOBILENO, ADDRESS, MEMO FROM KESTRUNE_CONTACTS;",
      {{KFIELD_CONTACT_ID, FIELD_TYPE_INT64},
       {KFIELD_CONTACT_NAME, FIELD_TYPE_STRING},
       {KFIELD_CONTACT_SERIALNO, FIELD_TYPE_STRING},
       {KFIELD_CONTACT_EMAIL, FIELD_TYPE_STRING},
       {KFIELD_CONTACT_MESSENGER, FIELD_TYPE_STRING},
       {KFIELD_CONTACT_PHONENO, FIELD_TYPE_STRING},
       {KFIELD_CONTACT_MOBILENO, FIELD_TYPE_STRING},
       {KFIELD_CONTACT_ADDRESS, FIELD_TYPE_STRING},
       {KFIELD_CONTACT_MEMO, FIELD_TYPE_STRING}});
  q[QUERY_PROPERTIES] = Plain(RECORD_TYPE_PROPERTY, "SELECT _ROWID_, [NAME], [VALUE] FROM KESTRUNE_PROPERTIES;",
                              {{KFIELD_PROP_ROWID, FIELD_TYPE_INT64},
                               {KFIELD_PROP_NAME, FIELD_TYPE_STRING},
                               {KFIELD_PROP_VALUE, FIELD_TYPE_STRING}});
  // Grouping by the bare column keeps NULL and '' as two separate rows, each with its own count.
  q[QUERY_TAG_COUNTS] = Plain(RECORD_TYPE_ITEM,
                              "select tag,count(ifnull(tag,'')) from kestrune_records group by tag;",
                              {{KFIELD_TAG, FIELD_TYPE_STRING}, countColumn});
  // Here ifnull merges NULL and '' into one empty tag, unlike the tag counts above.
  q[QUERY_DISTINCT_TAGS] = Plain(RECORD_TYPE_ITEM,
                                 "select distinct ifnull(kestrune_records.tag,'') from kestrune_records ",
                                 {{KFIELD_TAG, FIELD_TYPE_STRING}}, true);
  // Two computed rows follow the real categories under fixed negative IDs: records rated 50 or
  // more, and records with a status or a custom status text. One record can count in several rows:
  // with four records in category 7, two of them rated 60, the result has 7 with 4 and -1610612732
  // with at least 2. Categories without records get no row.
  q[QUERY_CATEGORY_COUNTS] = Plain(
      RECORD_TYPE_CATEGORY,
      "SELECT KESTRUNE_RECORDS.SUBID, count(KESTRUNE_RECORDS.ID) FROM KESTRUNE_RECORDS GROUP BY "
      "KESTRUNE_RECORDS.SUBID UNION SELECT -1610612732,count(KESTRUNE_RECORDS.ID) FROM KESTRUNE_RECORDS WHERE "
      "KESTRUNE_RECORDS.RATING>=50 UNION SELECT -1610612733,COUNT(KESTRUNE_RECORDS.ID) FROM KESTRUNE_RECORDS "
      "WHERE STATUS>=0 OR length(CUSTOMSTATUS)>0;",
      {{KFIELD_CAT_ID, FIELD_TYPE_INT32}, {KFIELD_CAT_RECORDCOUNT, FIELD_TYPE_INT32}});
  // A NULL status falls into the same group as -1, and a NULL custom status into that of ''. The
  // selected columns are bare, so a mixed group may show either form.
  q[QUERY_STATUS_COUNTS] = Plain(
      RECORD_TYPE_ITEM,
      "SELECT KESTRUNE_RECORDS.STATUS, KESTRUNE_RECORDS.CUSTOMSTATUS, count(KESTRUNE_RECORDS.ID) FROM "
      "KESTRUNE_RECORDS GROUP BY ifnull(KESTRUNE_RECORDS.STATUS,-1),ifnull(KESTRUNE_RECORDS.CUSTOMSTATUS,'');",
      {{KFIELD_STATUS, FIELD_TYPE_INT32}, {KFIELD_CUSTOMSTATUS, FIELD_TYPE_STRING}, countColumn});
  q[QUERY_STATUSTARGET_COUNTS] = Plain(
      RECORD_TYPE_ITEM,
      "SELECT KESTRUNE_RECORDS.STATUSTARGET, count(KESTRUNE_RECORDS.ID) FROM KESTRUNE_RECORDS GROUP BY "
      "ifnull(KESTRUNE_RECORDS.STATUSTARGET,'');",
      {{KFIELD_STATUSTARGET, FIELD_TYPE_STRING}, countColumn});
  // Keeps records with at least one date other than 0. Each alternative tests both columns, so a
  // NULL in either date excludes the record; shortening this to "begin != 0 OR end != 0" would let
  // some of those records in.
  q[QUERY_STATUSDATE_COUNTS] = Plain(
      RECORD_TYPE_ITEM,
      "SELECT KESTRUNE_RECORDS.STATUSBEGINDATE, KESTRUNE_RECORDS.STATUSENDDATE, count(KESTRUNE_RECORDS.ID) FROM "
      "KESTRUNE_RECORDS WHERE (KESTRUNE_RECORDS.STATUSENDDATE != 0 AND KESTRUNE_RECORDS.STATUSBEGINDATE = 0) OR "
      "(KESTRUNE_RECORDS.STATUSENDDATE = 0 AND KESTRUNE_RECORDS.STATUSBEGINDATE != 0) OR "
      "(KESTRUNE_RECORDS.STATUSENDDATE != 0 AND KESTRUNE_RECORDS.STATUSBEGINDATE != 0) GROUP BY "
      "KESTRUNE_RECORDS.STATUSBEGINDATE, KESTRUNE_RECORDS.STATUSENDDATE;",
      {{KFIELD_STATUSBEGINDATE, FIELD_TYPE_DOUBLE}, {KFIELD_STATUSENDDATE, FIELD_TYPE_DOUBLE}, countColumn});
  // An aggregate without GROUP BY always yields one row. When no attachment matches, the count is
  // 0 and the other columns are NULL, so the count has to be checked, not the presence of a row.
  q[QUERY_ATTACHMENT] = Plain(RECORD_TYPE_ITEM,
                              "SELECT count(ID), TYPE, ID, blobsize(CONTENT), CONTENT FROM KESTRUNE_ATTACHMENTS "
                              "WHERE RECORDID = ? AND ID = ?;",
                              {{KFIELD_ATTACHMENTCOUNT, FIELD_TYPE_INT32},
                               {KFIELD_ATTACHMENTTYPES, FIELD_TYPE_BLOB},
                               {KFIELD_ATTACHMENTIDS, FIELD_TYPE_BLOB},
                               {KFIELD_ATTACHMENTSIZES, FIELD_TYPE_BLOB},
                               {KFIELD_ATTACHMENTCONTENTS, FIELD_TYPE_BLOB}});
  q[QUERY_CUSTOMSTATUSES] = Plain(RECORD_TYPE_ITEM,
                                  "select distinct CUSTOMSTATUS from kestrune_records WHERE CUSTOMSTATUS IS NOT "
                                  "NULL AND length(CUSTOMSTATUS)>0;",
                                  {{KFIELD_CUSTOMSTATUS, FIELD_TYPE_STRING}});
  // No attachments are joined and nothing is aggregated, so this tail needs no grouping.
  q[QUERY_ITEMS_WITH_FILELIST] = ItemQuery(
      Full, None, "", " where kestrune_records.filelist is not null and length(kestrune_records.filelist)>0;");
  q[QUERY_MEDIA_COUNTS] = Plain(RECORD_TYPE_ITEM,
                                "select media,count(ifnull(media,'')) from kestrune_records group by media;",
                                {{KFIELD_MEDIA, FIELD_TYPE_STRING}, countColumn});
  q[QUERY_ARTIST_COUNTS] = CountByMediaQuery("artists", KFIELD_ARTISTS);
  q[QUERY_AUTHOR_COUNTS] = CountByMediaQuery("authors", KFIELD_AUTHORS);
  q[QUERY_ACTOR_COUNTS] = CountByMediaQuery("actors", KFIELD_ACTORS);
  q[QUERY_DIRECTOR_COUNTS] = CountByMediaQuery("directors", KFIELD_DIRECTORS);
  // Takes the first of publisher, studio and label that is not NULL, else ''. An empty publisher
  // text is not NULL, so it ends the search and hides a studio. The result is delivered in the
  // publisher field whichever column it came from.
  q[QUERY_MANUFACTURER_COUNTS] = Plain(
      RECORD_TYPE_ITEM,
      "select ifnull(publisher,ifnull(studio,ifnull(label,''))) as manufacturer, "
      "count(ifnull(publisher,ifnull(studio,ifnull(label,'')))) from kestrune_records where media = ? group by "
      "manufacturer;",
      {{KFIELD_PUBLISHER, FIELD_TYPE_STRING}, countColumn});
  // Gives two rows, categories and then records, with nothing but their order to tell them apart.
  // UNION ALL is needed: plain UNION would merge equal totals, such as 5 and 5, into one row.
  q[QUERY_TOTALS] = Plain(RECORD_TYPE_ITEM,
                          "SELECT count(KESTRUNE_CATEGORIES.ID) FROM KESTRUNE_CATEGORIES UNION ALL "
                          "SELECT count(KESTRUNE_RECORDS.ID) FROM KESTRUNE_RECORDS;",
                          {countColumn});
  q[QUERY_COLLECTIONNOTES] = Plain(RECORD_TYPE_COLLECTIONNOTES,
                                   "select value from kestrune_properties where name = 'CollectionNotes';",
                                   {{KFIELD_NOTES, FIELD_TYPE_STRING}});
  return q;
}

}  // namespace

const QueryDefinition* FindQuery(int queryId) {
  // Built on the first call and not changed afterwards, so the returned pointers stay valid until
  // the program ends. C++ guarantees that concurrent first calls build the table once.
  static const std::map<int, QueryDefinition> queries = BuildQueries();
  const auto found = queries.find(queryId);
  return found == queries.end() ? nullptr : &found->second;
}

std::string QueryStatement(const QueryDefinition& query, const char* where) {
  // Condition text for an entry that takes none is ignored without notice; a null text leaves an
  // open entry unrestricted.
  if (!query.takesWhere || !where) return query.sql;
  // The text must bring its own WHERE keyword: "WHERE RATING>=50" is appended exactly as given.
  return query.sql + where;
}

}  // namespace kestrunedl
