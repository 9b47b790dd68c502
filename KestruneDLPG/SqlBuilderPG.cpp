/*
 * Supplies the PostgreSQL wording for the shared filter builder: the overrides return pieces of
 * SQL text and run nothing themselves. The loan filters go through OnLoan, which adds their tests
 * inside the subquery on the loan operation, so a contact or date is matched against the same
 * check-out that puts the item on loan. The contact name stays a numbered parameter for the caller
 * to bind, while dates are written into the text by FormatSqlDate.
 */
#include "SqlBuilderPG.h"

#include "PgQueries.h"

namespace kestrunedlpg {
namespace {

// Items with a copy whose current loan operation is a check-out, optionally
// narrowed by `more` (further tests on that loan operation).
std::string OnLoan(const std::string& more = {}) { return std::string("(") + kItemOnLoan + more + ")) "; }

}  // namespace

// PostgreSQL counts parameters from 1, so n = 1 gives "$1"; repeating a number reuses the same
// bound value.
std::string CKestruneSQL::Param(int n) const { return "$" + std::to_string(n); }
std::string CKestruneSQL::IdParam(int n) const { return Param(n); }

// ILIKE keeps the tag patterns blind to the case of letters, as SQLite's LIKE is.
const char* CKestruneSQL::LikeOperator() const { return "ILIKE"; }

// Status 0 stands for "lent out" in the library edition: items on loan and
// items flagged so by hand, as the status counts count them.
std::string CKestruneSQL::StatusCondition(int status) const {
  // The outer parentheses keep the OR together when further conditions are joined with AND. An
  // item with STATUS 2 and a copy checked out is therefore also selected by status 0.
  return status == 0 ? "(KESTRUNE_RECORDS.STATUS = 0 OR " + OnLoan() + ") " : CSqlBuilderCore::StatusCondition(status);
}

std::string CKestruneSQL::StatusTargetCondition() const {
  // The added test starts with "and" because kItemOnLoan leaves its parenthesis open and OnLoan
  // closes it afterwards. The name must be bound as parameter 1; contacts sharing that name all
  // match through the IN.
  return OnLoan(" and contactid in (select id from kestrune_contacts where name = " + Param(1) + ")");
}

// Either date of a loan is enough to match: checked out on day 10 and due on day 20, it passes
// "from day 15" by its due date. In a range, one date has to meet both inclusive limits by itself,
// so days 12 to 18 do not select that loan. Kinds other than the two named ones are treated as a
// range, and only then is `second` used.
std::string CKestruneSQL::StatusDateCondition(int kind, double first, double second) const {
  const std::string d1 = ksqlcore::FormatSqlDate(first);
  switch (kind) {
    case SQLFILTER_STATUSDATEFROM: return OnLoan(" and (checktime >= " + d1 + " OR checkdue >= " + d1 + " )");
    case SQLFILTER_STATUSDATETO: return OnLoan(" and (checktime <= " + d1 + " OR checkdue <= " + d1 + " )");
    default: {
      const std::string d2 = ksqlcore::FormatSqlDate(second);
      return OnLoan(" and ((checktime >= " + d1 + " AND checktime <= " + d2 + " ) OR (checkdue >= " + d1 +
                    " AND checkdue <= " + d2 + " ))");
    }
  }
}

const char* CKestruneSQL::UncategorisedCondition() const { return "KESTRUNE_RECORDS.SUBID IS NULL "; }

const char* CKestruneSQL::WithoutStatusCondition() const {
  // Without the parentheses around the OR, AND would bind first and items at -1 would skip the
  // loan test. Copies with no current operation are left out by the checkid test, and an operation
  // other than 'CheckOut' does not exclude the item.
  return "(KESTRUNE_RECORDS.STATUS = -1 OR KESTRUNE_RECORDS.STATUS IS NULL) AND (KESTRUNE_RECORDS.ID not in "
         "(select recordid FROM kestrune_copycheck where id in (select checkid from kestrune_copyinfo where "
         "checkid is not null) and checkop = 'CheckOut'))";
}

// Every item column but the two reserved ones, in table order.
const char* CKestruneSQL::GroupByTail() const {
  // With ID unique, the further columns split no group: an item joined to three copies still gives
  // one row. The text ends without a blank, so anything appended must bring its own, as the text
  // from ExtraTail does.
  return "GROUP BY KESTRUNE_RECORDS.ID, KESTRUNE_RECORDS.SUBID, KESTRUNE_RECORDS.ICON, KESTRUNE_RECORDS.TITLE, "
         "KESTRUNE_RECORDS.STATUS, KESTRUNE_RECORDS.ASIN, KESTRUNE_RECORDS.NUMMEDIA, KESTRUNE_RECORDS.MEDIA, "
         "KESTRUNE_RECORDS.PUBLISHER, KESTRUNE_RECORDS.RELEASEDATE, KESTRUNE_RECORDS.PACKAGE, "
         "KESTRUNE_RECORDS.DETAILURL, KESTRUNE_RECORDS.UPC, KESTRUNE_RECORDS.EAN, KESTRUNE_RECORDS.IMAGEURLLARGE, "
         "KESTRUNE_RECORDS.IMAGEURLSMALL, KESTRUNE_RECORDS.IMAGEURLMEDIUM, KESTRUNE_RECORDS.DESCRIPTION, "
         "KESTRUNE_RECORDS.ASPECTRATIO, KESTRUNE_RECORDS.DVDLAYERS, KESTRUNE_RECORDS.DVDSIDES, "
         "KESTRUNE_RECORDS.PICTUREFORMAT, KESTRUNE_RECORDS.REGION, KESTRUNE_RECORDS.RUNNINGTIME, "
         "KESTRUNE_RECORDS.STUDIO, KESTRUNE_RECORDS.THEATRICALRELEASE, KESTRUNE_RECORDS.AUDIENCERATING, "
         "KESTRUNE_RECORDS.ACTORS, KESTRUNE_RECORDS.DIRECTORS, KESTRUNE_RECORDS.FORMAT, KESTRUNE_RECORDS.LANGUAGE, "
         "KESTRUNE_RECORDS.PUBLICATIONDATE, KESTRUNE_RECORDS.NUMPAGES, KESTRUNE_RECORDS.ORIGINALTITLE, "
         "KESTRUNE_RECORDS.AUTHORS, KESTRUNE_RECORDS.TRANSLATORS, KESTRUNE_RECORDS.ISBN, KESTRUNE_RECORDS.LABEL, "
         "KESTRUNE_RECORDS.NUMTRACKS, KESTRUNE_RECORDS.ARTISTS, KESTRUNE_RECORDS.TRACKS, "
         "KESTRUNE_RECORDS.ESRBRATING, KESTRUNE_RECORDS.FEATURES, KESTRUNE_RECORDS.PLATFORMS, "
         "KESTRUNE_RECORDS.AVGCUSTOMERRATING, KESTRUNE_RECORDS.TOTALCUSTOMERREVIEW, KESTRUNE_RECORDS.CRRATING, "
         "KESTRUNE_RECORDS.CRSUMMARY, KESTRUNE_RECORDS.CRCOMMENT, KESTRUNE_RECORDS.CUSTOMFIELDS, "
         "KESTRUNE_RECORDS.AMAZONOFFERLSTID, KESTRUNE_RECORDS.AMAZONPRICE, KESTRUNE_RECORDS.AMAZONAVAIL, "
         "KESTRUNE_RECORDS.DATEADDED, KESTRUNE_RECORDS.LISTPRICE, KESTRUNE_RECORDS.LOWESTNEWPRICE, "
         "KESTRUNE_RECORDS.TOTALNEW, KESTRUNE_RECORDS.LOWESTUSEDPRICE, KESTRUNE_RECORDS.TOTALUSED, "
         "KESTRUNE_RECORDS.NOTES, KESTRUNE_RECORDS.RATING, KESTRUNE_RECORDS.SUBJECTS, KESTRUNE_RECORDS.GENRE, "
         "KESTRUNE_RECORDS.AUDIOFORMAT, KESTRUNE_RECORDS.CATALOGNO, KESTRUNE_RECORDS.CUSTOMSTATUS, "
         "KESTRUNE_RECORDS.FILELIST, KESTRUNE_RECORDS.STATUSTARGET, KESTRUNE_RECORDS.STATUSBEGINDATE, "
         "KESTRUNE_RECORDS.STATUSENDDATE, KESTRUNE_RECORDS.NUMCOPIES, KESTRUNE_RECORDS.LOCATION, "
         "KESTRUNE_RECORDS.TAG, KESTRUNE_RECORDS.AMAZONSITE, KESTRUNE_RECORDS.SERIES, KESTRUNE_RECORDS.VOLUME, "
         "KESTRUNE_RECORDS.AWARDS, KESTRUNE_RECORDS.SALESRANK, KESTRUNE_RECORDS.MPN, KESTRUNE_RECORDS.CREATOR, "
         "KESTRUNE_RECORDS.PACKAGEDIMENSIONS, KESTRUNE_RECORDS.DEWEYDECIMALNUMBER, KESTRUNE_RECORDS.IMDBRATING, "
         "KESTRUNE_RECORDS.FILMLOCATION, KESTRUNE_RECORDS.PLOT";
}

// Copies of the items, ordered by title and copy number.
const char* CKestruneSQL::ExtraTail(int tail) const {
  // Other tails give empty text rather than null, so the result can be appended unchecked. Two
  // items with the same title and two copies each come out as copies 1, 1, 2, 2.
  return tail == SQLTAIL_COPIESORDER ? " order by kestrune_records.title, kestrune_copyinfo.copyindex " : "";
}

}  // namespace kestrunedlpg
