#pragma once
// The SQL filter builder: writes the WHERE texts of the record queries that
// take one. It only writes text; values that come from a user or from the
// library are never part of that text but numbered parameters that the caller
// binds. Two builders share this interface, one per database dialect.
#include "QuorCom.h"

// First argument of IKestruneSQL::BuildWhere.
enum SqlFilterKind : int {
  SQLFILTER_ITEMIDS = 1,
  SQLFILTER_CATEGORYIDS = 2,
  SQLFILTER_TAGS = 3,
  SQLFILTER_STATUS = 4,
  SQLFILTER_CUSTOMSTATUS = 5,
  SQLFILTER_STATUSTARGET = 6,
  SQLFILTER_STATUSDATEFROM = 7,
  SQLFILTER_STATUSDATETO = 8,
  SQLFILTER_STATUSDATERANGE = 9,
  SQLFILTER_SEARCHTEXT = 10,
  SQLFILTER_PRODUCTCODE = 11,
};

// What follows the condition, in both operations.
enum SqlTailKind : int {
  SQLTAIL_NONE = 0,
  SQLTAIL_ATTACHMENTJOIN = 1,  // joins the attachments in the WHERE text, then groups
  SQLTAIL_GROUPBY = 2,         // groups per record
  SQLTAIL_COPIESORDER = 3,     // PostgreSQL dialect only: copies by title and copy number
};

// First argument of IKestruneSQL::BuildSpecialViewWhere.
enum SpecialViewKind : int {
  SPECIALVIEW_UNCATEGORISED = 1,
  SPECIALVIEW_UNTAGGED = 2,
  SPECIALVIEW_NOTHING = 3,
  SPECIALVIEW_WITHOUTSTATUS = 4,
  SPECIALVIEW_FAVOURITES = 5,
  SPECIALVIEW_WITHSTATUS = 6,
  SPECIALVIEW_EVERYTHING = 7,
};

class IKestruneSQL : public IRoot {
public:
  // Writes " WHERE ", the condition of `kind`, the tail and ";" into a
  // CoTaskMemAlloc block stored in *where (the caller frees it). `ints`
  // points to one int (a count of ids or a status); `texts` holds textCount
  // UTF-8 texts; `dates` holds dateCount OLE automation dates.
  virtual HRESULT BuildWhere(int kind, int tail, const int* ints, int intFlag, const char* const* texts,
                             int textCount, const double* dates, int dateCount, char** where) = 0;
  // The same for one of the fixed views.
  virtual HRESULT BuildSpecialViewWhere(int kind, int tail, char** where) = 0;

protected:
  ~IKestruneSQL() = default;
};
