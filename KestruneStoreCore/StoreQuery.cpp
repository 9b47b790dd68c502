#include "StoreQuery.h"

#include "KestruneQueryIds.h"

namespace kstorecore {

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
