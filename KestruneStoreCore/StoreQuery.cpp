/*
 * Keeps the choices that query definitions have in common: which fields hold long text, which
 * attachment columns a query returns, and which two queries refresh a listing. The functions share
 * no state and work only on their arguments.
 */
#include "StoreQuery.h"

#include "KestruneQueryIds.h"

namespace kstorecore {

bool IsLongText(FieldId field) {
  switch (field) {
    case KFIELD_DESCRIPTION: case KFIELD_AVGCUSTOMERRATING: case KFIELD_TOTALCUSTOMERREVIEW:
    case KFIELD_CRRATING: case KFIELD_CRSUMMARY: case KFIELD_CRCOMMENT: case KFIELD_NOTES:
    case KFIELD_FILELIST:
      return true;
    default:
      return false;
  }
}

// The SQL and the column list grow together, so `infoSql` must select five values in the order
// listed here.
void AppendAttachmentColumns(QueryDefinition& query, Attachments attachments, const char* infoSql,
                             const char* contentsSql) {
  if (attachments == Attachments::None) return;
  query.sql += infoSql;
  query.columns.insert(query.columns.end(), {{KFIELD_ATTACHMENTCOUNT, FIELD_TYPE_INT32},
                                             {KFIELD_ATTACHMENTIDS, FIELD_TYPE_BLOB},
                                             {KFIELD_ATTACHMENTTYPES, FIELD_TYPE_BLOB},
                                             {KFIELD_ATTACHMENTSIZES, FIELD_TYPE_BLOB},
                                             {KFIELD_ATTACHMENTCHECKSUMS, FIELD_TYPE_BLOB}});
  // Contents builds on the info columns, so its value comes sixth, after the five above.
  if (attachments != Attachments::Contents) return;
  query.sql += contentsSql;
  query.columns.push_back({KFIELD_ATTACHMENTCONTENTS, FIELD_TYPE_BLOB});
}

// Splits a listing into a query for its ids and one for a single item; -1 means that the ids are
// all it holds. Variants with and without attachment info share an item query. For an unknown id
// the result is false and both outputs keep their old values.
bool RefreshQueries(int queryId, int* idQuery, int* itemQuery) {
  switch (queryId) {
    case QUERY_CATEGORY_ITEM_IDS: *idQuery = QUERY_CATEGORY_ITEM_IDS; *itemQuery = -1; return true;
    case QUERY_CATEGORY_ITEMS:
    case QUERY_CATEGORY_ITEMS_ATTINFO: *idQuery = QUERY_CATEGORY_ITEM_IDS; *itemQuery = QUERY_ITEM_ATTINFO; return true;
    case QUERY_CATEGORY_ITEMS_PICTURES: *idQuery = QUERY_CATEGORY_ITEM_IDS; *itemQuery = QUERY_ITEM_PICTURES; return true;
    case QUERY_CATEGORY_ITEMS_ATTACHMENTS: *idQuery = QUERY_CATEGORY_ITEM_IDS; *itemQuery = QUERY_ITEM_ATTACHMENTS; return true;
    case QUERY_ITEM_IDS_WHERE: *idQuery = QUERY_ITEM_IDS_WHERE; *itemQuery = -1; return true;
    case QUERY_ITEMS_WHERE:
    case QUERY_ITEMS_ATTINFO_WHERE: *idQuery = QUERY_ITEM_IDS_WHERE; *itemQuery = QUERY_ITEM_ATTINFO; return true;
    case QUERY_ITEMS_PICTURES_WHERE: *idQuery = QUERY_ITEM_IDS_WHERE; *itemQuery = QUERY_ITEM_PICTURES; return true;
    case QUERY_ITEMS_ATTACHMENTS_WHERE: *idQuery = QUERY_ITEM_IDS_WHERE; *itemQuery = QUERY_ITEM_ATTACHMENTS; return true;
    default: return false;
  }
}

}  // namespace kstorecore
