/*
 * Holds the layout of the library's database and makes a new library from it. kRecordColumns is
 * the one list of item columns: CreateRecordsStatement turns it into the table, and ItemColumns
 * pairs its names with record fields for the item selects and the insert, so a change there
 * reaches all of them. CreateLibrary runs the statements in order of dependence and writes the
 * first rows. HasCollectionVersion looks for the version row written there, and
 * EnsureCategoryOrderColumn adds the column by which the category query sorts.
 */
#include "PgSchema.h"

#include <charconv>
#include <iterator>

#include "KestruneFieldLimits.h"
#include "PgSupport.h"
#include "platform/text.h"

namespace kestrunedlpg {
namespace {

// One item column. A null sqlType marks a text whose length ColumnType takes from the limit of its
// field.
struct RecordColumn {
  const char* name;
  const char* sqlType;
};

// A text column as long as its field's limit: VARCHAR(limit) null.
constexpr const char* kLimitedText = nullptr;

// KESTRUNE_RECORDS after its two reserved columns.
constexpr RecordColumn kRecordColumns[] = {
    {"ID", "serial8 not null"},
    {"SUBID", "INTEGER null"},
    {"ICON", "INTEGER null"},
    {"TITLE", kLimitedText},
    {"STATUS", "INTEGER null"},
    {"ASIN", kLimitedText},
    {"NUMMEDIA", kLimitedText},
    {"MEDIA", kLimitedText},
    {"PUBLISHER", kLimitedText},
    {"RELEASEDATE", "double precision null"},
    {"PACKAGE", kLimitedText},
    {"DETAILURL", "TEXT null"},
    {"UPC", kLimitedText},
    {"EAN", kLimitedText},
    {"IMAGEURLLARGE", "TEXT null"},
    {"IMAGEURLSMALL", "TEXT null"},
    {"IMAGEURLMEDIUM", "TEXT null"},
    {"DESCRIPTION", "TEXT null"},
    {"ASPECTRATIO", kLimitedText},
    {"DVDLAYERS", kLimitedText},
    {"DVDSIDES", kLimitedText},
    {"PICTUREFORMAT", kLimitedText},
    {"REGION", kLimitedText},
    {"RUNNINGTIME", kLimitedText},
    {"STUDIO", kLimitedText},
    {"THEATRICALRELEASE", "double precision null"},
    {"AUDIENCERATING", kLimitedText},
    {"ACTORS", "TEXT null"},
    {"DIRECTORS", "TEXT null"},
    {"FORMAT", "TEXT null"},
    {"LANGUAGE", "TEXT null"},
    {"PUBLICATIONDATE", "double precision null"},
    {"NUMPAGES", kLimitedText},
    {"ORIGINALTITLE", kLimitedText},
    {"AUTHORS", "TEXT null"},
    {"TRANSLATORS", "TEXT null"},
    {"ISBN", kLimitedText},
    {"LABEL", kLimitedText},
    {"NUMTRACKS", kLimitedText},
    {"ARTISTS", "TEXT null"},
    {"TRACKS", "TEXT null"},
    {"ESRBRATING", kLimitedText},
    {"FEATURES", "TEXT null"},
    {"PLATFORMS", "TEXT null"},
    {"AVGCUSTOMERRATING", kLimitedText},
    {"TOTALCUSTOMERREVIEW", kLimitedText},
    {"CRRATING", "TEXT null"},
    {"CRSUMMARY", "TEXT null"},
    {"CRCOMMENT", "TEXT null"},
    {"CUSTOMFIELDS", "TEXT null"},
    {"AMAZONOFFERLSTID", kLimitedText},
    {"AMAZONPRICE", kLimitedText},
    {"AMAZONAVAIL", kLimitedText},
    {"DATEADDED", "double precision null"},
    {"LISTPRICE", kLimitedText},
    {"LOWESTNEWPRICE", kLimitedText},
    {"TOTALNEW", kLimitedText},
    {"LOWESTUSEDPRICE", kLimitedText},
    {"TOTALUSED", kLimitedText},
    {"NOTES", "TEXT null"},
    {"RATING", "INTEGER null"},
    {"SUBJECTS", "TEXT null"},
    {"GENRE", kLimitedText},
    {"AUDIOFORMAT", "TEXT null"},
    {"CATALOGNO", kLimitedText},
    {"CUSTOMSTATUS", kLimitedText},
    {"FILELIST", "TEXT null"},
    {"STATUSTARGET", kLimitedText},
    {"STATUSBEGINDATE", "double precision null"},
    {"STATUSENDDATE", "double precision null"},
    {"NUMCOPIES", "INTEGER null"},
    {"LOCATION", kLimitedText},
    {"TAG", kLimitedText},
    {"AMAZONSITE", "INTEGER null"},
    {"SERIES", kLimitedText},
    {"VOLUME", kLimitedText},
    {"AWARDS", kLimitedText},
    {"SALESRANK", "INTEGER null"},
    {"MPN", kLimitedText},
    {"CREATOR", kLimitedText},
    {"PACKAGEDIMENSIONS", kLimitedText},
    {"DEWEYDECIMALNUMBER", kLimitedText},
    {"IMDBRATING", "INTEGER null"},
    {"FILMLOCATION", kLimitedText},
    {"PLOT", kLimitedText},
};

// Ends in a comma because CreateRecordsStatement puts the item columns directly after it.
constexpr const char* kReserved = "_DATA_TEXT TEXT null, _DATA_BLOB BYTEA null, ";

// The other six tables. The categories keep their insertion order in the
// column OID, a user column in place of the row OIDs the server no longer has.
constexpr const char* kOtherTables[] = {
    "CREATE TABLE KESTRUNE_ATTACHMENTS (_DATA_TEXT TEXT, _DATA_BLOB BYTEA, ID INTEGER, RECORDID bigint, "
    "TYPE INTEGER, CHECKSUM BYTEA, CONTENT BYTEA);",
    "CREATE TABLE KESTRUNE_CATEGORIES (_DATA_TEXT TEXT, _DATA_BLOB BYTEA, ID INTEGER, PARENTID INTEGER, "
    "ICON INTEGER, NAME VARCHAR(512), DESCRIPTION TEXT, SORT INTEGER, SORTDIRECTION INTEGER, DVFIELDIDS BYTEA, "
    "DVFIELDORDERS BYTEA, OID bigserial);",
    "CREATE TABLE KESTRUNE_PROPERTIES (NAME VARCHAR(512), VALUE VARCHAR(1024));",
    "CREATE TABLE KESTRUNE_CONTACTS (_DATA_TEXT TEXT null, _DATA_BLOB BYTEA null, ID SERIAL8, "
    "NAME VARCHAR(512) null, SERIALNO VARCHAR(512) null, EMAIL VARCHAR(512) null, MESSENGER VARCHAR(512) null, "
    "PHONENO VARCHAR(512) null, MOBILENO VARCHAR(512) null, ADDRESS TEXT null, MEMO TEXT null, "
    "constraint PK_KESTRUNE_CONTACTS primary key (ID));",
    "CREATE TABLE KESTRUNE_COPYINFO (_DATA_TEXT TEXT null, _DATA_BLOB BYTEA null, RECORDID INT8 null, "
    "COPYINDEX INT8 null, DESCRIPTION TEXT null, NOTES TEXT null, ADMIN TEXT null, STATUS TEXT null, "
    "CHECKID INT8 null);",
    "CREATE TABLE KESTRUNE_COPYCHECK (_DATA_TEXT TEXT null, _DATA_BLOB BYTEA null, ID SERIAL8, "
    "RECORDID INT8 null, COPYINDEX INT8 null, CHECKOP TEXT null, CHECKTIME FLOAT8 null, CHECKDUE FLOAT8 null, "
    "CONTACTID INT8 null, NOTES TEXT null, ADMIN TEXT null, constraint PK_KESTRUNE_COPYCHECK primary key (ID));",
};

// An index needs its table, so CreateLibrary runs these after KESTRUNE_RECORDS and kOtherTables.
constexpr const char* kIndexes[] = {
    "CREATE INDEX RECORDSINDEX1 ON KESTRUNE_RECORDS (SUBID);",
    "CREATE INDEX RECORDSINDEX2 ON KESTRUNE_RECORDS (STATUS, TAG, UPC, EAN, ISBN, RATING, STATUSTARGET, "
    "STATUSBEGINDATE, STATUSENDDATE);",
    "CREATE INDEX CATEGORYINDEX1 ON KESTRUNE_CATEGORIES (ID);",
    "CREATE INDEX ATTACHMENTINDEX1 ON KESTRUNE_ATTACHMENTS (RECORDID);",
    "CREATE INDEX ATTACHMENTINDEX2 ON KESTRUNE_ATTACHMENTS (ID, TYPE);",
    "CREATE INDEX CONTACTSINDEX1 ON KESTRUNE_CONTACTS (NAME);",
    "CREATE INDEX COPYINFOINDEX1 ON KESTRUNE_COPYINFO (RECORDID, COPYINDEX, CHECKID);",
    "CREATE INDEX COPYCHECKINDEX1 ON KESTRUNE_COPYCHECK (RECORDID, COPYINDEX, CONTACTID);",
};

// group_concat collects the values of a group into an array. Servers from
// version 14 on no longer accept it over anyelement (array_append takes
// anycompatible there).
constexpr int kAnyCompatibleVersion = 140000;
// CREATE AGGREGATE fails when the aggregate is already there, so an earlier one is dropped first.
// INITCOND starts each group with an empty array, and array_append adds one entry per row: 4, 7
// and 9 give {4,7,9}, and a null value becomes a null entry.
constexpr const char* kAggregateAnyCompatible =
    "DROP AGGREGATE IF EXISTS group_concat(anycompatible); "
    "CREATE AGGREGATE group_concat(anycompatible) (SFUNC = array_append, STYPE = anycompatiblearray, "
    "INITCOND = '{}');";
constexpr const char* kAggregateAnyElement =
    "DROP AGGREGATE IF EXISTS group_concat(anyelement); "
    "CREATE AGGREGATE group_concat(anyelement) (SFUNC = array_append, STYPE = anyarray, INITCOND = '{}');";

// OID is not named, so its sequence numbers the rows as they are inserted, and QUERY_CATEGORIES
// returns them in that order.
constexpr const char* kInsertCategory =
    "INSERT INTO KESTRUNE_CATEGORIES (ID, PARENTID, ICON, NAME, DESCRIPTION, SORT, SORTDIRECTION, DVFIELDIDS, "
    "DVFIELDORDERS) VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9);";

// Detail-view fields of a default category: title, media, rating, release
// date; shown in the order 0, 1, 3, 2. Little-endian int32 each.
constexpr unsigned char kDefaultFieldIds[16] = {0x06, 0, 0, 0x10, 0x0A, 0, 0, 0x10, 0x3F, 0, 0, 0x10, 0x0C, 0, 0, 0x10};
constexpr unsigned char kDefaultFieldOrders[16] = {0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0};

// An explicit type wins. Otherwise the item field of the same name supplies the length: a limit of
// 100 would give "VARCHAR(100) null". A name without a field gives an empty type, which the server
// refuses in CREATE TABLE, so a limited column needs its entry among the record fields.
std::string ColumnType(const RecordColumn& column) {
  if (column.sqlType) return column.sqlType;
  for (const ItemColumn& item : ItemColumns()) {
    // The string_view makes this compare characters; two plain pointers would compare addresses.
    if (std::string_view(item.name) == column.name)
      return "VARCHAR(" + std::to_string(kestrune::ItemTextLimit(item.field)) + ") null";
  }
  return {};
}

std::string CreateRecordsStatement() {
  std::string sql = "CREATE TABLE KESTRUNE_RECORDS (";
  sql += kReserved;
  // The last column ends in a comma too, since the key constraint closes the list.
  for (const RecordColumn& column : kRecordColumns) sql += std::string(column.name) + " " + ColumnType(column) + ", ";
  return sql + "constraint PK_KESTRUNE_RECORDS primary key (ID));";
}

// The place in the list becomes both ID and icon, and the first category is the parent of the
// rest: names A, B and C give A the ID 0 and parent -1, B the ID 1 and C the ID 2, both with
// parent 0. The Add calls must keep the order of $1 to $9. An empty list inserts nothing and
// succeeds.
bool InsertDefaultCategories(PGconn* connection, const std::vector<std::string>& names, std::string* diagnostic) {
  bool ok = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto number = static_cast<std::int32_t>(i);
    PgParams params;
    params.AddInt4(number);
    params.AddInt4(i == 0 ? -1 : 0);
    params.AddInt4(number);
    params.AddText(names[i]);
    params.AddText("");
    params.AddInt4(0);
    params.AddInt4(0);
    params.AddBytea(kDefaultFieldIds, sizeof kDefaultFieldIds);
    params.AddBytea(kDefaultFieldOrders, sizeof kDefaultFieldOrders);
    // &= runs the remaining inserts even after one has failed, unlike the && chains in
    // CreateLibrary; the result is true only when all of them worked.
    ok &= StatusOk(PrepareAndExecute(connection, kInsertCategory, params, 0, diagnostic).get());
  }
  return ok;
}

}  // namespace

// Keeps the order of kRecordColumns, which fixes both the select positions and the parameter
// numbers of the insert. A column with no matching field is left out silently, and the item
// queries then neither read nor write it. The list is built once and shared.
const std::vector<ItemColumn>& ItemColumns() {
  static const std::vector<ItemColumn> columns = [] {
    std::vector<ItemColumn> list;
    for (const RecordColumn& column : kRecordColumns) {
      const std::string name = column.name;
      // TITLE looks for KFIELD_TITLE; PACKAGE is the exception and belongs to KFIELD_GROUP.
      const std::string fieldName = name == "PACKAGE" ? "KFIELD_GROUP" : "KFIELD_" + name;
      for (const KestruneFieldInfo& field : kKestruneFields) {
        if (field.name == fieldName) list.push_back({column.name, field.id, field.type});
      }
    }
    return list;
  }();
  return columns;
}

// Everything but one readable row counts as no version: a missing table fails the query, and no
// row or several rows leave the number at 0.
bool HasCollectionVersion(PGconn* connection) {
  std::string diagnostic;
  const PgResult result = PrepareAndExecute(
      connection, "select VALUE from KESTRUNE_PROPERTIES where NAME = 'CollectionVersion';", {}, 0, &diagnostic);
  long version = 0;
  if (PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQnfields(result.get()) == 1 &&
      PQntuples(result.get()) == 1) {
    const char* text = PQgetvalue(result.get(), 0, 0);
    // from_chars leaves version alone when the text does not begin with a number, so such a value
    // also reads as 0. The 1 that CreateLibrary stores makes the answer true.
    std::from_chars(text, text + std::char_traits<char>::length(text), version);
  }
  if (!diagnostic.empty()) DebugOutput(diagnostic);
  return version > 0;
}

// Each step runs only while ok still holds, so the first failure skips all the others. The version
// row follows the tables, indexes, aggregate and categories; if one of those fails in a new
// database, HasCollectionVersion stays false.
bool CreateLibrary(PGconn* connection, const std::vector<std::string>& categoryNames, const std::string& adminHash) {
  std::string diagnostic;
  bool ok = StatusOk(Exec(connection, CreateRecordsStatement().c_str(), &diagnostic).get());
  for (const char* sql : kOtherTables) ok = ok && StatusOk(Exec(connection, sql, &diagnostic).get());
  for (const char* sql : kIndexes) ok = ok && StatusOk(Exec(connection, sql, &diagnostic).get());
  // A 13.11 server reports 130011 and takes the anyelement form; from 140000 on the other is used.
  // The item queries call group_concat by name and work with either.
  const char* aggregate =
      PQserverVersion(connection) >= kAnyCompatibleVersion ? kAggregateAnyCompatible : kAggregateAnyElement;
  ok = ok && StatusOk(Exec(connection, aggregate, &diagnostic).get());
  ok = ok && InsertDefaultCategories(connection, categoryNames, &diagnostic);
  ok = ok && StatusOk(Exec(connection, "insert into KESTRUNE_PROPERTIES (NAME,VALUE) VALUES('CollectionVersion', 1);",
                           &diagnostic).get());
  // The hash is bound as $1, so its characters need no quoting in the SQL.
  PgParams hash;
  hash.AddText(adminHash);
  ok = ok && StatusOk(PrepareAndExecute(connection,
                                        "insert into KESTRUNE_PROPERTIES (NAME,VALUE) VALUES('admin', $1);", hash, 0,
                                        &diagnostic).get());
  if (!diagnostic.empty()) DebugOutput(diagnostic);
  return ok;
}

// Adding a bigserial column also numbers the rows already stored, so existing categories get a
// place in the order. IF NOT EXISTS lets the call be repeated, and it changes nothing in a library
// that CreateLibrary made.
bool EnsureCategoryOrderColumn(PGconn* connection) {
  return ExecOk(connection, "ALTER TABLE KESTRUNE_CATEGORIES ADD COLUMN IF NOT EXISTS OID bigserial;");
}

}  // namespace kestrunedlpg
