/*
 * Creates and upgrades the SQLite library file from one column table, which yields the CREATE
 * statement of a new file, the ALTER statements of an old one and the list that ties columns to
 * record fields. CreateLibrary serves an empty file: settings first, then tables and indexes, then
 * the version row and the default categories. CheckAndUpgradeLibrary serves an existing file: it
 * tries a write, reads the version and upgrades when that is 0. Both can begin a transaction on
 * the caller's connection, and SQLite does not nest them, so none may be open when they are
 * called.
 */
#include "SQLiteSchema.h"

#include <array>
#include <cstdint>

namespace kestrunedl {
namespace {

// The order matters. ItemColumns skips the first two entries, and those from index 75 (AMAZONSITE)
// to the end are what an upgrade adds, so a column put in before that point would shift the
// boundary. The type text goes unchanged into both CREATE TABLE and ALTER TABLE. A name must equal
// its record field's name without KFIELD_, or the column is tied to no field.
constexpr RecordColumn kRecordColumns[] = {
    {"_DATA_TEXT", "TEXT"}, {"_DATA_BLOB", "BLOB"}, {"ID", "INTEGER not null"}, {"SUBID", "INTEGER"},
    {"ICON", "INTEGER"}, {"TITLE", "VARCHAR(1024)"}, {"STATUS", "INTEGER"}, {"ASIN", "VARCHAR(128)"},
    {"NUMMEDIA", "VARCHAR(128)"}, {"MEDIA", "VARCHAR(512)"}, {"PUBLISHER", "VARCHAR(512)"},
    {"RELEASEDATE", "REAL"}, {"GROUP", "VARCHAR(128)"}, {"DETAILURL", "TEXT"}, {"UPC", "VARCHAR(128)"},
    {"EAN", "VARCHAR(128)"}, {"IMAGEURLLARGE", "TEXT"}, {"IMAGEURLSMALL", "TEXT"}, {"IMAGEURLMEDIUM", "TEXT"},
    {"DESCRIPTION", "TEXT"}, {"ASPECTRATIO", "VARCHAR(128)"}, {"DVDLAYERS", "VARCHAR(128)"},
    {"DVDSIDES", "VARCHAR(128)"}, {"PICTUREFORMAT", "VARCHAR(128)"}, {"REGION", "VARCHAR(128)"},
    {"RUNNINGTIME", "VARCHAR(128)"}, {"STUDIO", "VARCHAR(512)"}, {"THEATRICALRELEASE", "REAL"},
    {"AUDIENCERATING", "VARCHAR(128)"}, {"ACTORS", "TEXT"}, {"DIRECTORS", "TEXT"}, {"FORMAT", "TEXT"},
    {"LANGUAGE", "TEXT"}, {"PUBLICATIONDATE", "REAL"}, {"NUMPAGES", "VARCHAR(128)"},
    {"ORIGINALTITLE", "VARCHAR(1024)"}, {"AUTHORS", "TEXT"}, {"TRANSLATORS", "TEXT"}, {"ISBN", "VARCHAR(128)"},
    {"LABEL", "VARCHAR(512)"}, {"NUMTRACKS", "VARCHAR(128)"}, {"ARTISTS", "TEXT"}, {"TRACKS", "TEXT"},
    {"ESRBRATING", "VARCHAR(128)"}, {"FEATURES", "TEXT"}, {"PLATFORMS", "TEXT"},
    {"AVGCUSTOMERRATING", "VARCHAR(128)"}, {"TOTALCUSTOMERREVIEW", "VARCHAR(128)"}, {"CRRATING", "TEXT"},
    {"CRSUMMARY", "TEXT"}, {"CRCOMMENT", "TEXT"}, {"CUSTOMFIELDS", "TEXT"}, {"AMAZONOFFERLSTID", "VARCHAR(512)"},
    {"AMAZONPRICE", "VARCHAR(128)"}, {"AMAZONAVAIL", "VARCHAR(128)"}, {"DATEADDED", "REAL"},
    {"LISTPRICE", "VARCHAR(128)"}, {"LOWESTNEWPRICE", "VARCHAR(128)"}, {"TOTALNEW", "VARCHAR(128)"},
    {"LOWESTUSEDPRICE", "VARCHAR(128)"}, {"TOTALUSED", "VARCHAR(128)"}, {"NOTES", "TEXT"}, {"RATING", "INTEGER"},
    {"SUBJECTS", "TEXT"}, {"GENRE", "VARCHAR(512)"}, {"AUDIOFORMAT", "TEXT"}, {"CATALOGNO", "VARCHAR(512)"},
    {"CUSTOMSTATUS", "VARCHAR(128)"}, {"FILELIST", "TEXT"}, {"STATUSTARGET", "VARCHAR(512)"},
    {"STATUSBEGINDATE", "REAL"}, {"STATUSENDDATE", "REAL"}, {"NUMCOPIES", "INTEGER"},
    {"LOCATION", "VARCHAR(1024)"}, {"TAG", "VARCHAR(1024)"}, {"AMAZONSITE", "INTEGER"},
    {"SERIES", "VARCHAR(1024)"}, {"VOLUME", "VARCHAR(64)"}, {"AWARDS", "VARCHAR(1024)"}, {"SALESRANK", "INTEGER"},
    {"MPN", "VARCHAR(64)"}, {"CREATOR", "VARCHAR(1024)"}, {"PACKAGEDIMENSIONS", "VARCHAR(256)"},
    {"DEWEYDECIMALNUMBER", "VARCHAR(128)"}, {"IMDBRATING", "INTEGER"}, {"FILMLOCATION", "VARCHAR(1024)"},
    {"PLOT", "VARCHAR(2048)"},
};
// Stops the build when a row is added or lost; with kFirstVersion1Column at 75, 87 - 75 = 12
// columns are left for the upgrade.
static_assert(std::size(kRecordColumns) == 87);

// Used for new files through kCreateOtherTables and for old ones through UpgradeFromVersion0, so
// both end with the same index. Its columns stand before index 75, so a version-0 file already has
// them.
constexpr const char* kRecordsIndex2 =
    "CREATE INDEX RECORDSINDEX2 ON [KESTRUNE_RECORDS] "
    "([STATUS],[TAG],UPC,EAN,ISBN,RATING,STATUSTARGET,STATUSBEGINDATE,STATUSENDDATE);";
constexpr const char* kAttachmentIndex2 = "CREATE INDEX ATTACHMENTINDEX2 ON [KESTRUNE_ATTACHMENTS] ([ID],[TYPE]);";
// VALUE is a VARCHAR column, so the 1 is stored as text; ReadSchemaVersion turns it back into a
// number.
constexpr const char* kInsertVersion =
    "insert into KESTRUNE_PROPERTIES (NAME,VALUE) VALUES('CollectionVersion', 1);";

std::string CreateRecordsStatement() {
  std::string sql = "CREATE TABLE [KESTRUNE_RECORDS] (";
  for (const RecordColumn& column : kRecordColumns) {
    const std::string name = column.name;
    // GROUP is an SQL keyword and gets double quotes, the other names get brackets. The column
    // list begins [_DATA_TEXT] TEXT, [_DATA_BLOB] BLOB, [ID] INTEGER not null.
    sql += name == "GROUP" ? "\"GROUP\"" : "[" + name + "]";
    sql += " ";
    sql += column.sqlType;
    sql += ", ";
  }
  // The constraint follows the last column, which is why each column can end with a comma. As ID
  // is declared INTEGER, this key makes it an alias of SQLite's rowid.
  sql += "CONSTRAINT PK_KESTRUNE_RECORDS PRIMARY KEY ([ID]));";
  return sql;
}

// Run in this order once the records table exists, since an index needs its table to be there
// first.
constexpr const char* kCreateOtherTables[] = {
    "CREATE TABLE [KESTRUNE_ATTACHMENTS] ([_DATA_TEXT] TEXT, [_DATA_BLOB] BLOB, [ID] INTEGER, [RECORDID] INTEGER, "
    "[TYPE] INTEGER, [CHECKSUM] BLOB, [CONTENT] BLOB);",
    "CREATE TABLE [KESTRUNE_CATEGORIES] ([_DATA_TEXT] TEXT, [_DATA_BLOB] BLOB, [ID] INTEGER, [PARENTID] INTEGER, "
    "[ICON] INTEGER, [NAME] VARCHAR(512), [DESCRIPTION] TEXT, [SORT] INTEGER, [SORTDIRECTION] INTEGER, "
    "[DVFIELDIDS] BLOB, [DVFIELDORDERS] BLOB);",
    "CREATE TABLE [KESTRUNE_PROPERTIES] ([NAME] VARCHAR(512), [VALUE] VARCHAR(1024));",
    "CREATE INDEX RECORDSINDEX1 ON [KESTRUNE_RECORDS] ([SUBID]);",
    kRecordsIndex2,
    "CREATE INDEX CATEGORYINDEX1 ON [KESTRUNE_CATEGORIES] ([ID]);",
    "CREATE INDEX ATTACHMENTINDEX1 ON [KESTRUNE_ATTACHMENTS] ([RECORDID]);",
    kAttachmentIndex2,
};

// Four 32-bit values as the little-endian blob a category column holds.
std::array<unsigned char, 16> LittleEndianBlob(const std::array<std::uint32_t, 4>& values) {
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Shifting the value, rather than copying its memory, gives the same bytes on any machine. For
    // i = 1 and 0x1000000A, bytes 4 to 7 become 0A 00 00 10.
    for (std::size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<unsigned char>(values[i] >> (8 * b));
  }
  return bytes;
}

// Default list view of a new category: title, media, rating, release date.
constexpr std::array<std::uint32_t, 4> kDefaultViewFields = {0x10000006, 0x1000000A, 0x1000003F, 0x1000000C};
// Matched to kDefaultViewFields by index: the numbers 0 to 3 with the last two swapped. Both
// arrays need exactly four entries to fill the 16-byte blob.
constexpr std::array<std::uint32_t, 4> kDefaultViewOrders = {0, 1, 3, 2};
constexpr std::array<int, 9> kDefaultCategoryIcons = {0, 3, 6, 2, 4, 5, 7, 1, 8};

// Adds one category per name, using its position as the ID, in a single transaction so that the
// inserts share one commit. Step results are not looked at here; CreateLibrary takes its answer
// from calls.Failed() at the end.
void InsertDefaultCategories(SQLiteCalls& calls, const std::vector<std::u16string>& names) {
  const auto fields = LittleEndianBlob(kDefaultViewFields);
  const auto orders = LittleEndianBlob(kDefaultViewOrders);
  calls.Exec("BEGIN TRANSACTION UPDATE_CATEGORY;");
  for (std::size_t k = 0; k < names.size(); ++k) {
    SQLiteStatement insert(calls, kCategoryInsertStatement);
    sqlite3_stmt* s = insert.get();
    // Names after the ninth take the plain icon 0.
    const int icon = k < kDefaultCategoryIcons.size() ? kDefaultCategoryIcons[k] : 0;
    calls.BindInt(s, 1, static_cast<int>(k));
    // The first name becomes the root, ID 0 with parent -1, and the later ones its children. For k
    // = 3 the row has ID 3, parent 0 and icon 2.
    calls.BindInt(s, 2, k == 0 ? -1 : 0);
    calls.BindInt(s, 3, icon);
    calls.BindText16(s, 4, names[k].c_str(), false);
    calls.BindText16(s, 5, u"", false);
    calls.BindInt(s, 6, 0);
    calls.BindInt(s, 7, 0);
    calls.BindBlob(s, 8, fields.data(), static_cast<int>(fields.size()), false);
    calls.BindBlob(s, 9, orders.data(), static_cast<int>(orders.size()), false);
    insert.Step();
  }
  calls.Exec("COMMIT TRANSACTION UPDATE_CATEGORY;");
}

// A file without a version row counts as version 0, as does any step that gives no row. SQLite
// converts the stored text, so '1' reads as 1 and text with no leading number as 0.
int ReadSchemaVersion(SQLiteCalls& calls) {
  SQLiteStatement select(calls, "select VALUE from KESTRUNE_PROPERTIES where NAME = 'CollectionVersion';");
  if (select.Step() != SQLITE_ROW) return 0;
  return sqlite3_column_int(select.get(), 0);
}

// Whether KESTRUNE_RECORDS already has any of the columns a version-0 file
// lacks.
bool HasSomeVersion1Column(SQLiteCalls& calls) {
  // The list comes from the same table entries the upgrade adds: in ('AMAZONSITE','SERIES', and so
  // on to 'PLOT').
  std::string sql = "select count(*) from pragma_table_info('KESTRUNE_RECORDS') where name in (";
  for (std::size_t i = kFirstVersion1Column; i < std::size(kRecordColumns); ++i) {
    sql += i == kFirstVersion1Column ? "'" : ",'";
    sql += kRecordColumns[i].name;
    sql += "'";
  }
  sql += ");";
  SQLiteStatement count(calls, sql.c_str());
  // count(*) gives one row even when nothing matches, so it is the number that decides.
  return count.Step() == SQLITE_ROW && sqlite3_column_int(count.get(), 0) > 0;
}

// Brings a file of schema version 0 to version 1 as one transaction, so it
// ends either old or fully upgraded; the version row is written last. The
// column text stops at the first column the file already has (the ones
// before it are added, the upgrade goes on); any other failed step rolls the
// whole upgrade back, since a commit without the version row would run the
// upgrade, and multiply the ratings, again at the next open.
bool UpgradeFromVersion0(SQLiteCalls& calls) {
  std::string addColumns;
  for (std::size_t i = kFirstVersion1Column; i < std::size(kRecordColumns); ++i) {
    // The statements form one text, parted by tabs, which SQL reads as white space. Names go in
    // unquoted, so a column from index 75 on must not be an SQL keyword.
    if (!addColumns.empty()) addColumns += "\t";
    addColumns += std::string("alter table KESTRUNE_RECORDS add ") + kRecordColumns[i].name + " " +
                  kRecordColumns[i].sqlType + ";";
  }
  // Asked before the ALTER statements run, since afterwards the new columns would be found in
  // either case.
  const bool hasSomeNewColumns = HasSomeVersion1Column(calls);
  if (calls.Exec("BEGIN TRANSACTION UPGRADE_LIBRARY;") != SQLITE_OK) return false;
  bool upgraded = calls.Exec(addColumns.c_str()) == SQLITE_OK || hasSomeNewColumns;
  for (const char* sql : {kRecordsIndex2, kAttachmentIndex2,
                          "UPDATE KESTRUNE_RECORDS SET TAG = replace(TAG, '; ', char(13,10)) WHERE TAG LIKE '%; %';",
                          "UPDATE KESTRUNE_RECORDS SET RATING = RATING*5 WHERE RATING>0;", kInsertVersion}) {
    // The first failure skips the statements that remain. Among them, the tag text 'a; b' becomes
    // 'a' and 'b' parted by CR LF, and a rating of 4 becomes 20, while 0 and NULL stay as they
    // are.
    upgraded = upgraded && calls.Exec(sql) == SQLITE_OK;
  }
  upgraded = upgraded && calls.Exec("COMMIT TRANSACTION UPGRADE_LIBRARY;") == SQLITE_OK;
  if (!upgraded) {
    // The engine may have ended the transaction itself (RAISE(ROLLBACK), a full disk).
    if (!calls.Autocommit()) calls.Exec("ROLLBACK TRANSACTION UPGRADE_LIBRARY;");
    return false;
  }
  // VACUUM cannot run inside a transaction, so it waits for the commit. Its result is dropped, as
  // the file is already at version 1.
  calls.Exec("VACUUM;");
  return true;
}

}  // namespace

std::span<const RecordColumn> RecordColumns() { return kRecordColumns; }

const std::vector<ItemColumn>& ItemColumns() {
  // Built on the first call and kept for the rest of the program, so the reference stays valid. A
  // column for which no field of that name exists is left out without notice.
  static const std::vector<ItemColumn> columns = [] {
    std::vector<ItemColumn> list;
    // Each data column holds the item field of the same name.
    for (std::size_t i = 2; i < std::size(kRecordColumns); ++i) {
      const std::string name = kRecordColumns[i].name;
      const std::string fieldName = "KFIELD_" + name;
      for (const KestruneFieldInfo& field : kKestruneFields) {
        if (field.name != fieldName) continue;
        list.push_back({name == "GROUP" ? "[GROUP]" : name, name, field.id, field.type});
        break;
      }
    }
    return list;
  }();
  return columns;
}

bool CreateLibrary(SQLiteCalls& calls, const std::vector<std::u16string>& categoryNames) {
  // Earlier errors are cleared so that Failed() at the end speaks for this run alone.
  calls.ClearErrors();
  calls.Exec("PRAGMA synchronous = OFF;");
  // Page size and encoding can be chosen only while the file has no content, so both come before
  // the first CREATE TABLE.
  calls.Exec("PRAGMA page_size = 8192;");
  calls.Exec("PRAGMA encoding = \"UTF-8\";");
  calls.Exec(CreateRecordsStatement().c_str());
  for (const char* sql : kCreateOtherTables) calls.Exec(sql);
  calls.Exec(kInsertVersion);
  InsertDefaultCategories(calls, categoryNames);
  return !calls.Failed();
}

bool CheckAndUpgradeLibrary(SQLiteCalls& calls, bool* readOnly) {
  *readOnly = false;
  // Run on the connection itself with the result dropped, so a failure here does not affect the
  // answer.
  sqlite3_exec(calls.Connection(), "PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
  // The write test creates a table and drops it again. SQLITE_READONLY is answered as success with
  // readOnly set, and the version is then not read, since an upgrade could not be written.
  const int created = calls.Exec("CREATE TABLE [KESTRUNE_TEST] ([ID] INTEGER PRIMARY KEY);");
  if (created == SQLITE_READONLY) {
    *readOnly = true;
    return true;
  }
  if (created != SQLITE_OK) return false;
  if (calls.Exec("DROP TABLE [KESTRUNE_TEST];") != SQLITE_OK) return false;
  // Any version other than 0 ends the check here without an upgrade.
  return ReadSchemaVersion(calls) != 0 || UpgradeFromVersion0(calls);
}

}  // namespace kestrunedl
