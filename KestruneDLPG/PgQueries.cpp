/*
 * Builds the PostgreSQL texts the data worker runs and, beside each, the fields its result columns
 * fill. Queries makes the whole table once, on first use: item queries are put together by
 * ItemSelect, Item and ItemWhere from the columns in ItemColumns, the others are written out
 * through Fixed or CountBy. FindPgQuery looks an id up, and PgStatement adds the caller's WHERE
 * text to the queries that take one. Select lists and column maps correspond by position, so the
 * two must change together. The array columns need the group_concat aggregate that CreateLibrary
 * makes.
 */
#include "PgQueries.h"

#include <cctype>
#include <map>
#include <optional>

#include "KestruneQueryIds.h"
#include "KestruneRecordType.h"
#include "PgSchema.h"

namespace kestrunedlpg {
namespace {

using kstorecore::Attachments;
using kstorecore::IsLongText;
using kstorecore::kJoinAttachments;
using kstorecore::kJoinPictures;

// Full reads every item column; Light puts a constant in place of those IsLongText picks, so long
// texts are not sent.
enum class Text { Full, Light };
// Whether the complete statement groups its rows: the copy counts are then
// read through an aggregate, as a grouped statement requires.
enum class Rows { Plain, Grouped };

// The copies and the loan balance (returns less check-outs) of every item,
// each counted once per statement in a grouped derived table and joined to
// the items, instead of a count per item and column.
constexpr const char* kJoinCopyCounts =
    " LEFT JOIN (SELECT RECORDID AS COPIES_ITEM, INT4(count(COPYINDEX)) AS COPIES FROM KESTRUNE_COPYINFO "
    "GROUP BY RECORDID) AS KESTRUNE_COPYCOUNTS ON KESTRUNE_COPYCOUNTS.COPIES_ITEM = KESTRUNE_RECORDS.ID"
    " LEFT JOIN (SELECT RECORDID AS LOANS_ITEM, count(ID) FILTER (WHERE CHECKOP = 'Return') - count(ID) FILTER "
    "(WHERE CHECKOP = 'CheckOut') AS LOAN_BALANCE FROM KESTRUNE_COPYCHECK GROUP BY RECORDID) AS KESTRUNE_LOANCOUNTS "
    "ON KESTRUNE_LOANCOUNTS.LOANS_ITEM = KESTRUNE_RECORDS.ID";

// The two copy columns: the number of copies, and the copies less every
// check-out plus every return of the item.
std::string CopyColumns(Rows rows) {
  // The left joins leave null for an item with no copies or no loan operations, hence COALESCE. In
  // a grouped statement the columns of the derived tables are not covered by GROUP BY
  // KESTRUNE_RECORDS.ID, so they need an aggregate. max fits because every joined row of an item
  // repeats the same value, which a sum would multiply by the number of attachments.
  const auto value = [rows](const char* column) {
    const std::string name = std::string("KESTRUNE_") + column;
    return "COALESCE(" + (rows == Rows::Grouped ? "max(" + name + ")" : name) + ", 0)";
  };
  // An item with 3 copies, 2 check-outs and 1 return has a balance of 1 - 2 = -1, so the columns
  // read 3 and 3 + (-1) = 2. INT4 brings the bigint sum back to the 32-bit type the column map
  // declares.
  const std::string copies = value("COPYCOUNTS.COPIES");
  return ", " + copies + ", INT4(" + copies + " + " + value("LOANCOUNTS.LOAN_BALANCE") + ")";
}

// These aggregates see the rows of a group in the same order, so entry n of each array belongs to
// the same attachment. count skips null IDs and gives 0 where the join found no attachment.
// octet_length tells the size without sending the content.
constexpr const char* kAttachmentInfo =
    ", INT4(count(KESTRUNE_ATTACHMENTS.ID)), group_concat(KESTRUNE_ATTACHMENTS.ID), "
    "group_concat(KESTRUNE_ATTACHMENTS.TYPE), group_concat(octet_length(KESTRUNE_ATTACHMENTS.CONTENT)), "
    "group_concat(KESTRUNE_ATTACHMENTS.CHECKSUM)";
constexpr const char* kAttachmentContents = ", group_concat(KESTRUNE_ATTACHMENTS.CONTENT)";
// ID is the key, so grouping by it groups by every item column.
constexpr const char* kByCategory = " WHERE KESTRUNE_RECORDS.SUBID = $1 GROUP BY KESTRUNE_RECORDS.ID;";
// Relies on the primary key that CreateRecordsStatement declares: without it the server would
// refuse the item columns that GROUP BY does not name.
constexpr const char* kById = " WHERE KESTRUNE_RECORDS.ID = $1 GROUP BY KESTRUNE_RECORDS.ID;";

// "SELECT <ID and the item columns>[, copies][, attachments] FROM
// KESTRUNE_RECORDS[ joined to the copy counts]" with its column map.
QueryDefinition ItemSelect(Text text, std::optional<Rows> copies, Attachments attachments) {
  // takesWhere starts as false; ItemWhere turns it on for the heads it leaves open.
  QueryDefinition query{RECORD_TYPE_ITEM, "SELECT ", false, {}};
  bool first = true;
  for (const ItemColumn& column : ItemColumns()) {
    if (!first) query.sql += ", ";
    first = false;
    // A light text becomes the constant 0 but keeps its place, so column positions and the map are
    // the same for both kinds of text.
    query.sql += text == Text::Light && IsLongText(column.field) ? std::string("0")
                                                                  : std::string("KESTRUNE_RECORDS.") + column.name;
    query.columns.push_back({column.field, column.type});
  }
  // The map gets its two entries in the order CopyColumns writes them, total before available, and
  // ahead of the attachment columns. Without copies both the columns and their joins are left out.
  if (copies) {
    query.sql += CopyColumns(*copies);
    query.columns.insert(query.columns.end(),
                         {{KFIELD_NUMCOPIESTOTAL, FIELD_TYPE_INT32}, {KFIELD_NUMCOPIESAVAILABLE, FIELD_TYPE_INT32}});
  }
  AppendAttachmentColumns(query, attachments, kAttachmentInfo, kAttachmentContents);
  query.sql += " FROM KESTRUNE_RECORDS";
  if (copies) query.sql += kJoinCopyCounts;
  return query;
}

// An item query with the copy columns.
QueryDefinition Item(Text text, Attachments attachments, const char* join, const char* rest,
                     Rows rows = Rows::Grouped) {
  // The join text follows the copy joins, and the rest brings WHERE and GROUP BY. With
  // Rows::Grouped the finished statement must have a GROUP BY, since the copy columns are then
  // aggregates beside plain item columns.
  QueryDefinition query = ItemSelect(text, rows, attachments);
  query.sql += join;
  query.sql += rest;
  return query;
}

// An item query completed by the caller's WHERE text.
QueryDefinition ItemWhere(Text text, Attachments attachments, const char* join, Rows rows = Rows::Grouped) {
  // The blank ends the head, so the caller's text can begin directly with WHERE.
  QueryDefinition query = Item(text, attachments, join, " ", rows);
  query.takesWhere = true;
  return query;
}

// Query 12 for a WHERE text that does not group its rows.
const QueryDefinition& PlainItemsWhere() {
  // Differs from QUERY_ITEMS_WHERE only in the copy columns, which are read without max: an
  // aggregate beside ungrouped item columns is an error in a statement that has no GROUP BY.
  static const QueryDefinition query = ItemWhere(Text::Light, Attachments::None, "", Rows::Plain);
  return query;
}

// The cast is needed because isalnum is undefined for a negative char, which a UTF-8 byte is where
// char is signed.
bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// True when the text holds the words GROUP BY, in any case.
bool Groups(const std::string& where) {
  // Only this copy is turned to upper case; the caller's text goes to the server as it was
  // written.
  std::string text = where;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A GROUP inside another word does not end the search: in "SUBGROUP = 1 GROUP BY ID" the first
  // hit fails on the B before it, and the next find starts one character further on.
  for (std::size_t at = text.find("GROUP"); at != std::string::npos; at = text.find("GROUP", at + 1)) {
    std::size_t by = at + 5;
    while (by < text.size() && std::isspace(static_cast<unsigned char>(text[by]))) ++by;
    // Asks for white space after GROUP and no word character on either side: "GROUP  BY ID"
    // passes, "GROUPBY" and "GROUP BYTES" do not. If the text ends after GROUP, by equals its
    // size, a position that compare still accepts and that matches nothing.
    const bool words = (at == 0 || !IsWordCharacter(text[at - 1])) && by > at + 5 &&
                       text.compare(by, 2, "BY") == 0 && (by + 2 == text.size() || !IsWordCharacter(text[by + 2]));
    if (words) return true;
  }
  return false;
}

// Puts the arguments into the order of QueryDefinition, where takesWhere stands before the
// columns; as the last parameter it can be left out for a closed statement.
QueryDefinition Fixed(int type, std::string sql, std::vector<QueryColumn> columns, bool takesWhere = false) {
  return {type, std::move(sql), takesWhere, std::move(columns)};
}

// Shared by QUERY_CONTACTS and QUERY_CONTACT, whose select lists must both keep this order.
std::vector<QueryColumn> ContactColumns() {
  return {{KFIELD_CONTACT_ID, FIELD_TYPE_INT64},         {KFIELD_CONTACT_NAME, FIELD_TYPE_STRING},
          {KFIELD_CONTACT_SERIALNO, FIELD_TYPE_STRING},  {KFIELD_CONTACT_EMAIL, FIELD_TYPE_STRING},
          {KFIELD_CONTACT_MESSENGER, FIELD_TYPE_STRING}, {KFIELD_CONTACT_PHONENO, FIELD_TYPE_STRING},
          {KFIELD_CONTACT_MOBILENO, FIELD_TYPE_STRING},  {KFIELD_CONTACT_ADDRESS, FIELD_TYPE_STRING},
          {KFIELD_CONTACT_MEMO, FIELD_TYPE_STRING}};
}

// A text column of the items with the number of items per value.
QueryDefinition CountBy(FieldId field, const char* column, bool byMedia) {
  // COALESCE makes count include rows without a value: with 3 items whose column is null, the null
  // group reports 3, where a plain count of the column would report 0. The column name becomes
  // part of the SQL as it is, so pass only a literal, not a caller's value.
  std::string sql = std::string("select ") + column + ", INT4(count(COALESCE(" + column + ",''))) from kestrune_records";
  if (byMedia) sql += " where media = $1";
  sql += std::string(" group by ") + column + ";";
  return {RECORD_TYPE_ITEM, sql, false, {{field, FIELD_TYPE_STRING}, {KFIELD_RATING, FIELD_TYPE_INT32}}};
}

const std::map<int, QueryDefinition>& Queries() {
  // The initialiser of a local static runs once, even when several threads ask first. Nothing
  // changes the map afterwards, so the pointers FindPgQuery hands out stay valid.
  static const std::map<int, QueryDefinition> queries = [] {
    using Q = QueryColumn;
    // Several queries below hand a count back in the rating field, so a reader of their records
    // must not take it for an item's rating.
    const Q rating{KFIELD_RATING, FIELD_TYPE_INT32};
    std::map<int, QueryDefinition> q;
    // The left join keeps categories without items, and counting the item's ID gives them 0
    // instead of 1. The categories table has no primary key, so GROUP BY must name every selected
    // column, and OID as well because the order uses it.
    q[QUERY_CATEGORIES] = Fixed(
        RECORD_TYPE_CATEGORY,
        "SELECT KESTRUNE_CATEGORIES.ID, KESTRUNE_CATEGORIES.PARENTID, KESTRUNE_CATEGORIES.ICON, "
        "KESTRUNE_CATEGORIES.NAME, KESTRUNE_CATEGORIES.DESCRIPTION, KESTRUNE_CATEGORIES.SORT, "
        "KESTRUNE_CATEGORIES.SORTDIRECTION, KESTRUNE_CATEGORIES.DVFIELDIDS, KESTRUNE_CATEGORIES.DVFIELDORDERS, "
        "INT4(count(KESTRUNE_RECORDS.ID)) FROM KESTRUNE_CATEGORIES LEFT JOIN KESTRUNE_RECORDS ON "
        "KESTRUNE_CATEGORIES.ID = KESTRUNE_RECORDS.SUBID GROUP BY KESTRUNE_CATEGORIES.ID, "
        "KESTRUNE_CATEGORIES.PARENTID, KESTRUNE_CATEGORIES.ICON, KESTRUNE_CATEGORIES.NAME, "
        "KESTRUNE_CATEGORIES.DESCRIPTION, KESTRUNE_CATEGORIES.SORT, KESTRUNE_CATEGORIES.SORTDIRECTION, "
        "KESTRUNE_CATEGORIES.DVFIELDIDS, KESTRUNE_CATEGORIES.DVFIELDORDERS, KESTRUNE_CATEGORIES.OID "
        "ORDER BY KESTRUNE_CATEGORIES.OID;",
        {{KFIELD_CAT_ID, FIELD_TYPE_INT32}, {KFIELD_CAT_PARENTID, FIELD_TYPE_INT32},
         {KFIELD_CAT_ICON, FIELD_TYPE_INT32}, {KFIELD_CAT_NAME, FIELD_TYPE_STRING},
         {KFIELD_CAT_DESCRIPTION, FIELD_TYPE_STRING}, {KFIELD_CAT_SORT, FIELD_TYPE_INT32},
         {KFIELD_CAT_SORTDIRECTION, FIELD_TYPE_INT32}, {KFIELD_CAT_DVFIELDIDS, FIELD_TYPE_BLOB},
         {KFIELD_CAT_DVFIELDORDERS, FIELD_TYPE_BLOB}, {KFIELD_CAT_RECORDCOUNT, FIELD_TYPE_INT32}});
    // Shared by the two queries that return bare item IDs.
    const std::vector<Q> id{{KFIELD_ID, FIELD_TYPE_INT64}};
    q[QUERY_CATEGORY_ITEM_IDS] = Fixed(
        RECORD_TYPE_ITEM, "SELECT KESTRUNE_RECORDS.ID FROM KESTRUNE_RECORDS WHERE KESTRUNE_RECORDS.SUBID = $1;", id);
    // $1 is the category in these four. The plain list and the pictures read light texts, so a
    // caller that needs the long texts has to take one of the two full queries.
    q[QUERY_CATEGORY_ITEMS] = Item(Text::Light, Attachments::None, "", kByCategory);
    q[QUERY_CATEGORY_ITEMS_ATTINFO] = Item(Text::Full, Attachments::Info, kJoinAttachments, kByCategory);
    q[QUERY_CATEGORY_ITEMS_PICTURES] = Item(Text::Light, Attachments::Contents, kJoinPictures, kByCategory);
    q[QUERY_CATEGORY_ITEMS_ATTACHMENTS] =
        Item(Text::Full, Attachments::Contents, kJoinAttachments, kByCategory);
    // This head holds no aggregate, so the caller's text works with or without a GROUP BY on the
    // ID.
    q[QUERY_ITEM_IDS_WHERE] = Fixed(RECORD_TYPE_ITEM, "SELECT KESTRUNE_RECORDS.ID FROM KESTRUNE_RECORDS ", id, true);
    // The builder's texts group their rows; PlainItemsWhere serves the others.
    q[QUERY_ITEMS_WHERE] = ItemWhere(Text::Light, Attachments::None, "");
    // These three heads hold aggregates for the copies and for the attachments, so the caller's
    // text must bring GROUP BY KESTRUNE_RECORDS.ID; PgStatement has no plain form to fall back on
    // for them.
    q[QUERY_ITEMS_ATTINFO_WHERE] = ItemWhere(Text::Full, Attachments::Info, kJoinAttachments);
    q[QUERY_ITEMS_PICTURES_WHERE] = ItemWhere(Text::Light, Attachments::Contents, kJoinPictures);
    q[QUERY_ITEMS_ATTACHMENTS_WHERE] = ItemWhere(Text::Full, Attachments::Contents, kJoinAttachments);
    // $1 is the item in these three. Here even the pictures query reads the full texts, unlike its
    // category counterpart.
    q[QUERY_ITEM_ATTINFO] = Item(Text::Full, Attachments::Info, kJoinAttachments, kById);
    q[QUERY_ITEM_PICTURES] = Item(Text::Full, Attachments::Contents, kJoinPictures, kById);
    q[QUERY_ITEM_ATTACHMENTS] = Item(Text::Full, Attachments::Contents, kJoinAttachments, kById);
    q[QUERY_CONTACTS] = Fixed(RECORD_TYPE_CONTACT,
                              "SELECT ID, NAME, SERIALNO, EMAIL, MESSENGER, PHONENO, MOBILENO, ADDRESS, MEMO FROM "
                              "KESTRUNE_CONTACTS;",
                              ContactColumns());
    const std::vector<Q> property{{KFIELD_PROP_NAME, FIELD_TYPE_STRING}, {KFIELD_PROP_VALUE, FIELD_TYPE_STRING}};
    q[QUERY_PROPERTIES] = Fixed(RECORD_TYPE_PROPERTY, "SELECT NAME, VALUE FROM KESTRUNE_PROPERTIES;", property);
    // Counts as CountBy does, so items with a null tag form a group with their true number.
    q[QUERY_TAG_COUNTS] = Fixed(RECORD_TYPE_ITEM,
                                "select tag,INT4(count(COALESCE(tag,''))) from kestrune_records group by tag;",
                                {{KFIELD_TAG, FIELD_TYPE_STRING}, rating});
    // COALESCE folds null tags and empty ones into a single row, which DISTINCT alone would keep
    // apart.
    q[QUERY_DISTINCT_TAGS] = Fixed(RECORD_TYPE_ITEM,
                                   "select distinct COALESCE(kestrune_records.tag,'') from kestrune_records ",
                                   {{KFIELD_TAG, FIELD_TYPE_STRING}}, true);
    // Reads the items only, so a category that holds none has no row here, while QUERY_CATEGORIES
    // reports it with 0.
    q[QUERY_CATEGORY_COUNTS] = Fixed(RECORD_TYPE_CATEGORY,
                                     "SELECT KESTRUNE_RECORDS.SUBID, INT4(count(KESTRUNE_RECORDS.ID)) FROM "
                                     "KESTRUNE_RECORDS GROUP BY KESTRUNE_RECORDS.SUBID;",
                                     {{KFIELD_CAT_ID, FIELD_TYPE_INT32}, {KFIELD_CAT_RECORDCOUNT, FIELD_TYPE_INT32}});
    // Items, counted by the conditions of the list's status filters: "lent
    // out" (0) holds the items on loan and those flagged so; an item on loan
    // has a status even when none is set.
    q[QUERY_STATUS_COUNTS] = Fixed(
        RECORD_TYPE_ITEM,
        std::string("SELECT KESTRUNE_RECORDS.STATUS, INT4(count(KESTRUNE_RECORDS.ID)) FROM KESTRUNE_RECORDS WHERE "
                    "COALESCE(KESTRUNE_RECORDS.STATUS,-1) > 0 OR (COALESCE(KESTRUNE_RECORDS.STATUS,-1) < 0 AND NOT (") +
            kItemOnLoan +
            "))) GROUP BY KESTRUNE_RECORDS.STATUS UNION ALL SELECT INT4(0), INT4(count(KESTRUNE_RECORDS.ID)) FROM "
            "KESTRUNE_RECORDS WHERE KESTRUNE_RECORDS.STATUS = 0 OR " +
            kItemOnLoan + ");",
        {{KFIELD_STATUS, FIELD_TYPE_INT32}, rating});
    // Items on loan, not loans: the lists show each item once. Loans of
    // items that no longer exist are not counted. The earliest due date of
    // the contact's loans tells whether one is overdue.
    q[QUERY_STATUSTARGET_COUNTS] = Fixed(
        RECORD_TYPE_ITEM,
        "select kestrune_contacts.id,kestrune_contacts.name, INT4(count(distinct kestrune_copycheck.recordid)), "
        "min(nullif(kestrune_copycheck.checkdue,0)) from "
        "kestrune_contacts left join kestrune_copycheck on kestrune_copycheck.contactid = kestrune_contacts.id and "
        "kestrune_copycheck.id in (select checkid from kestrune_copyinfo where checkid is not null) and "
        "kestrune_copycheck.checkop = 'CheckOut' and kestrune_copycheck.recordid in (select id from "
        "kestrune_records) group by kestrune_contacts.id,kestrune_contacts.name;",
        {{KFIELD_CONTACT_ID, FIELD_TYPE_INT64}, {KFIELD_CONTACT_NAME, FIELD_TYPE_STRING}, rating,
         {KFIELD_STATUSENDDATE, FIELD_TYPE_DOUBLE}});
    // Only check-outs that some copy names in CHECKID count, so earlier operations stay out. Two
    // copies of one item lent with the same two dates count as 1, because the items are distinct
    // within a group; lent with different due dates, they give two rows of 1 each.
    q[QUERY_STATUSDATE_COUNTS] = Fixed(
        RECORD_TYPE_ITEM,
        "SELECT checktime,checkdue,INT4(count(distinct recordid)) FROM kestrune_copycheck where id in (select "
        "checkid from kestrune_copyinfo where checkid is not null) and checkop = 'CheckOut' and recordid in (select "
        "id from kestrune_records) group by checktime, checkdue;",
        {{KFIELD_STATUSBEGINDATE, FIELD_TYPE_DOUBLE}, {KFIELD_STATUSENDDATE, FIELD_TYPE_DOUBLE}, rating});
    // group_concat wraps the values in arrays, the form they have in the item queries. TYPE comes
    // before ID here, the reverse of kAttachmentInfo, and the map follows that order.
    q[QUERY_ATTACHMENT] = Fixed(
        RECORD_TYPE_ITEM,
        "SELECT INT4(count(ID)), group_concat(TYPE), group_concat(ID), group_concat(octet_length(CONTENT)), "
        "group_concat(CONTENT) FROM KESTRUNE_ATTACHMENTS WHERE RECORDID = $1 AND ID = $2 GROUP BY TYPE, ID, CONTENT;",
        {{KFIELD_ATTACHMENTCOUNT, FIELD_TYPE_INT32}, {KFIELD_ATTACHMENTTYPES, FIELD_TYPE_BLOB},
         {KFIELD_ATTACHMENTIDS, FIELD_TYPE_BLOB}, {KFIELD_ATTACHMENTSIZES, FIELD_TYPE_BLOB},
         {KFIELD_ATTACHMENTCONTENTS, FIELD_TYPE_BLOB}});
    // The length test drops the empty text, which IS NOT NULL alone would return as one more
    // status.
    q[QUERY_CUSTOMSTATUSES] = Fixed(RECORD_TYPE_ITEM,
                                    "select distinct CUSTOMSTATUS from kestrune_records WHERE CUSTOMSTATUS IS NOT "
                                    "NULL AND length(CUSTOMSTATUS)>0;",
                                    {{KFIELD_CUSTOMSTATUS, FIELD_TYPE_STRING}});
    // With no copy columns and no attachments there is no aggregate, so this statement needs no
    // GROUP BY.
    q[QUERY_ITEMS_WITH_FILELIST] = ItemSelect(Text::Full, std::nullopt, Attachments::None);
    q[QUERY_ITEMS_WITH_FILELIST].sql +=
        " where kestrune_records.filelist is not null and length(kestrune_records.filelist)>0;";
    // Starts from the copies: CHECKID leads each one to a single loan operation, and the left
    // joins leave the loan columns null for a copy without one. NOTES and ADMIN occur twice, first
    // the copy's and then the loan's, and only their position tells them apart. The head ends
    // without a blank, so text added to it must begin with one.
    q[QUERY_COPIES] = Fixed(
        RECORD_TYPE_ITEM,
        "SELECT KESTRUNE_RECORDS.ID, KESTRUNE_RECORDS.TITLE, KESTRUNE_COPYINFO.COPYINDEX, "
        "KESTRUNE_COPYINFO.DESCRIPTION, KESTRUNE_COPYINFO.NOTES, KESTRUNE_COPYINFO.ADMIN, KESTRUNE_COPYINFO.STATUS, "
        "KESTRUNE_COPYCHECK.CHECKOP, KESTRUNE_COPYCHECK.CHECKTIME, KESTRUNE_COPYCHECK.CHECKDUE, "
        "KESTRUNE_COPYCHECK.NOTES, KESTRUNE_COPYCHECK.ADMIN, KESTRUNE_CONTACTS.NAME FROM KESTRUNE_COPYINFO "
        "LEFT JOIN KESTRUNE_RECORDS ON KESTRUNE_COPYINFO.RECORDID = KESTRUNE_RECORDS.ID "
        "LEFT JOIN KESTRUNE_COPYCHECK ON KESTRUNE_COPYINFO.CHECKID = KESTRUNE_COPYCHECK.ID "
        "LEFT JOIN KESTRUNE_CONTACTS ON KESTRUNE_COPYCHECK.CONTACTID = KESTRUNE_CONTACTS.ID",
        {{KFIELD_ID, FIELD_TYPE_INT64}, {KFIELD_TITLE, FIELD_TYPE_STRING},
         {KFIELD_COPY_COPYINDEX, FIELD_TYPE_INT64}, {KFIELD_COPY_DESCRIPTION, FIELD_TYPE_STRING},
         {KFIELD_COPY_NOTES, FIELD_TYPE_STRING}, {KFIELD_COPY_ADMIN, FIELD_TYPE_STRING},
         {KFIELD_COPY_STATUS, FIELD_TYPE_STRING}, {KFIELD_CHECK_CHECKOP, FIELD_TYPE_STRING},
         {KFIELD_CHECK_CHECKTIME, FIELD_TYPE_DOUBLE}, {KFIELD_CHECK_CHECKDUE, FIELD_TYPE_DOUBLE},
         {KFIELD_CHECK_NOTES, FIELD_TYPE_STRING}, {KFIELD_CHECK_ADMIN, FIELD_TYPE_STRING},
         {KFIELD_CONTACT_NAME, FIELD_TYPE_STRING}},
        true);
    // Covers all items and takes no parameter; the four CountBy queries after it expect the medium
    // as $1.
    q[QUERY_MEDIA_COUNTS] = CountBy(KFIELD_MEDIA, "media", false);
    q[QUERY_ARTIST_COUNTS] = CountBy(KFIELD_ARTISTS, "artists", true);
    q[QUERY_AUTHOR_COUNTS] = CountBy(KFIELD_AUTHORS, "authors", true);
    q[QUERY_ACTOR_COUNTS] = CountBy(KFIELD_ACTORS, "actors", true);
    q[QUERY_DIRECTOR_COUNTS] = CountBy(KFIELD_DIRECTORS, "directors", true);
    // The first of publisher, studio and label that is not null is the name: a null publisher with
    // the studio X counts under X. Only null moves on to the next column, and an item with all
    // three null counts under the empty name.
    q[QUERY_MANUFACTURER_COUNTS] = Fixed(
        RECORD_TYPE_ITEM,
        "select COALESCE(publisher,COALESCE(studio,COALESCE(label,''))) as manufacturer, "
        "INT4(count(COALESCE(publisher,COALESCE(studio,COALESCE(label,''))))) from kestrune_records where media = $1 "
        "group by manufacturer;",
        {{KFIELD_PUBLISHER, FIELD_TYPE_STRING}, rating});
    // Returns two rows, the categories first and the items second. UNION ALL promises no order, so
    // k fixes it, and the outer select drops k again.
    q[QUERY_TOTALS] = Fixed(RECORD_TYPE_ITEM,
                            "SELECT n FROM (SELECT 1 AS k, INT4(count(ID)) AS n FROM KESTRUNE_CATEGORIES UNION ALL "
                            "SELECT 2, INT4(count(ID)) FROM KESTRUNE_RECORDS) AS totals ORDER BY k;",
                            {rating});
    q[QUERY_CONTACT] = Fixed(RECORD_TYPE_CONTACT,
                             "SELECT ID, NAME, SERIALNO, EMAIL, MESSENGER, PHONENO, MOBILENO, ADDRESS, MEMO FROM "
                             "KESTRUNE_CONTACTS WHERE ID = $1;",
                             ContactColumns());
    // The left join keeps a loan whose item no longer exists, with a null title; PostgreSQL sorts
    // nulls last in ascending order, so these come at the end.
    q[QUERY_CONTACT_LOANS] = Fixed(
        RECORD_TYPE_ITEM,
        "SELECT KESTRUNE_COPYINFO.RECORDID, KESTRUNE_RECORDS.TITLE, KESTRUNE_COPYINFO.COPYINDEX FROM KESTRUNE_COPYINFO "
        "JOIN KESTRUNE_COPYCHECK ON KESTRUNE_COPYCHECK.ID = KESTRUNE_COPYINFO.CHECKID "
        "LEFT JOIN KESTRUNE_RECORDS ON KESTRUNE_RECORDS.ID = KESTRUNE_COPYINFO.RECORDID "
        "WHERE KESTRUNE_COPYCHECK.CONTACTID = $1 AND KESTRUNE_COPYCHECK.CHECKOP = 'CheckOut' "
        "ORDER BY KESTRUNE_RECORDS.TITLE, KESTRUNE_COPYINFO.COPYINDEX;",
        {{KFIELD_ID, FIELD_TYPE_INT64}, {KFIELD_TITLE, FIELD_TYPE_STRING}, {KFIELD_COPY_COPYINDEX, FIELD_TYPE_INT64}});
    q[QUERY_PROPERTY] =
        Fixed(RECORD_TYPE_PROPERTY, "SELECT NAME, VALUE FROM KESTRUNE_PROPERTIES WHERE NAME=$1;", property);
    // Reads the same table as QUERY_PROPERTY but returns the value alone, as the notes field of
    // its own record type.
    q[QUERY_COLLECTIONNOTES] = Fixed(RECORD_TYPE_COLLECTIONNOTES,
                                     "select value from kestrune_properties where name = 'CollectionNotes';",
                                     {{KFIELD_NOTES, FIELD_TYPE_STRING}});
    return q;
  }();
  return queries;
}

}  // namespace

const QueryDefinition* FindPgQuery(int queryId) {
  const auto it = Queries().find(queryId);
  return it == Queries().end() ? nullptr : &it->second;
}

// FIRST_COPY runs although the final SELECT does not read it, because PostgreSQL completes every
// data-changing part of a WITH. All of it is one statement, so an item and its first copy are
// stored together or not at all.
const std::string& ItemInsertStatement() {
  static const std::string sql = [] {
    std::string names, values;
    int n = 0;
    for (const ItemColumn& column : ItemColumns()) {
      // The ID is left to the column's sequence and comes back through RETURNING. Code that binds
      // the parameters must skip it in the same way, or every later value lands in the wrong
      // column.
      if (column.field == KFIELD_ID) continue;
      names += (n ? ", " : "") + std::string(column.name);
      // n counts the columns already written: the first adds "$1", the second ",$2", in step with
      // the names.
      values += (n ? ",$" : "$") + std::to_string(n + 1);
      ++n;
    }
    // Every new item has its first copy, available: written by the same
    // statement, so an insert costs one round trip.
    return "WITH NEW_ITEM AS (INSERT INTO KESTRUNE_RECORDS (" + names + ") VALUES (" + values +
           ") RETURNING ID), FIRST_COPY AS (INSERT INTO KESTRUNE_COPYINFO (RECORDID, COPYINDEX, DESCRIPTION, NOTES, "
           "ADMIN, STATUS) SELECT ID, 1, NULL, NULL, NULL, 'Available' FROM NEW_ITEM) SELECT ID FROM NEW_ITEM;";
  }();
  return sql;
}

std::string PgStatement(int queryId, const char* where) {
  const QueryDefinition* query = FindPgQuery(queryId);
  if (!query) return {};
  // A closed statement is complete, so a WHERE text passed with it is ignored.
  if (!query->takesWhere) return query->sql;
  const std::string text = where ? where : "";
  // The text decides the head: "WHERE KESTRUNE_RECORDS.ID = 5" gets the plain copy columns, and
  // the same text with GROUP BY KESTRUNE_RECORDS.ID keeps the max form. A null or empty text also
  // takes the plain head and so selects all items.
  if (queryId == QUERY_ITEMS_WHERE && !Groups(text)) return PlainItemsWhere().sql + text;
  return query->sql + text;
}

}  // namespace kestrunedlpg
