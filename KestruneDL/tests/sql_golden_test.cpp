// Both SQL filter builders, call by call, to the exact WHERE text.
#include <clocale>

#include "sql_test_support.h"

namespace {
using namespace sqltest;

// Tail 1 writes this condition after "  AND ", or straight after WHERE when the call yields no
// other condition. The blank at the end belongs to the expected text and lets the GROUP BY clause
// follow directly.
const std::string kJoin = "KESTRUNE_RECORDS.ID = KESTRUNE_ATTACHMENTS.RECORDID ";
// SQLite accepts selected columns that are not grouped, so the id alone is enough to fold the
// joined rows of a record into one.
const std::string kLiteGroup = "GROUP BY KESTRUNE_RECORDS.ID";
// PostgreSQL refuses a selected column that is neither grouped, aggregated nor dependent on a
// grouped primary key; naming the columns keeps them selectable. The comparison is exact, so
// order, commas and blanks count, and a change to the builder's column list has to be made here
// too.
const std::string kPgGroup =
    "GROUP BY KESTRUNE_RECORDS.ID, KESTRUNE_RECORDS.SUBID, KESTRUNE_RECORDS.ICON, KESTRUNE_RECORDS.TITLE, "
    "KESTRUNE_RECORDS.STATUS, KESTRUNE_RECORDS.ASIN, KESTRUNE_RECORDS.NUMMEDIA, KESTRUNE_RECORDS.MEDIA, "
    "KESTRUNE_RECORDS.PUBLISHER, KESTRUNE_RECORDS.RELEASEDATE, KESTRUNE_RECORDS.PACKAGE, KESTRUNE_RECORDS.DETAILURL, "
    "KESTRUNE_RECORDS.UPC, KESTRUNE_RECORDS.EAN, KESTRUNE_RECORDS.IMAGEURLLARGE, KESTRUNE_RECORDS.IMAGEURLSMALL, "
    "KESTRUNE_RECORDS.IMAGEURLMEDIUM, KESTRUNE_RECORDS.DESCRIPTION, KESTRUNE_RECORDS.ASPECTRATIO, "
    "KESTRUNE_RECORDS.DVDLAYERS, KESTRUNE_RECORDS.DVDSIDES, KESTRUNE_RECORDS.PICTUREFORMAT, KESTRUNE_RECORDS.REGION, "
    "KESTRUNE_RECORDS.RUNNINGTIME, KESTRUNE_RECORDS.STUDIO, KESTRUNE_RECORDS.THEATRICALRELEASE, "
    "KESTRUNE_RECORDS.AUDIENCERATING, KESTRUNE_RECORDS.ACTORS, KESTRUNE_RECORDS.DIRECTORS, KESTRUNE_RECORDS.FORMAT, "
    "KESTRUNE_RECORDS.LANGUAGE, KESTRUNE_RECORDS.PUBLICATIONDATE, KESTRUNE_RECORDS.NUMPAGES, "
    "KESTRUNE_RECORDS.ORIGINALTITLE, KESTRUNE_RECORDS.AUTHORS, KESTRUNE_RECORDS.TRANSLATORS, KESTRUNE_RECORDS.ISBN, "
    "KESTRUNE_RECORDS.LABEL, KESTRUNE_RECORDS.NUMTRACKS, KESTRUNE_RECORDS.ARTISTS, KESTRUNE_RECORDS.TRACKS, "
    "KESTRUNE_RECORDS.ESRBRATING, KESTRUNE_RECORDS.FEATURES, KESTRUNE_RECORDS.PLATFORMS, "
    "KESTRUNE_RECORDS.AVGCUSTOMERRATING, KESTRUNE_RECORDS.TOTALCUSTOMERREVIEW, KESTRUNE_RECORDS.CRRATING, "
    "KESTRUNE_RECORDS.CRSUMMARY, KESTRUNE_RECORDS.CRCOMMENT, KESTRUNE_RECORDS.CUSTOMFIELDS, "
    "KESTRUNE_RECORDS.AMAZONOFFERLSTID, KESTRUNE_RECORDS.AMAZONPRICE, KESTRUNE_RECORDS.AMAZONAVAIL, "
    "KESTRUNE_RECORDS.DATEADDED, KESTRUNE_RECORDS.LISTPRICE, KESTRUNE_RECORDS.LOWESTNEWPRICE, "
    "KESTRUNE_RECORDS.TOTALNEW, KESTRUNE_RECORDS.LOWESTUSEDPRICE, KESTRUNE_RECORDS.TOTALUSED, KESTRUNE_RECORDS.NOTES, "
    "KESTRUNE_RECORDS.RATING, KESTRUNE_RECORDS.SUBJECTS, KESTRUNE_RECORDS.GENRE, KESTRUNE_RECORDS.AUDIOFORMAT, "
    "KESTRUNE_RECORDS.CATALOGNO, KESTRUNE_RECORDS.CUSTOMSTATUS, KESTRUNE_RECORDS.FILELIST, "
    "KESTRUNE_RECORDS.STATUSTARGET, KESTRUNE_RECORDS.STATUSBEGINDATE, KESTRUNE_RECORDS.STATUSENDDATE, "
    "KESTRUNE_RECORDS.NUMCOPIES, KESTRUNE_RECORDS.LOCATION, KESTRUNE_RECORDS.TAG, KESTRUNE_RECORDS.AMAZONSITE, "
    "KESTRUNE_RECORDS.SERIES, KESTRUNE_RECORDS.VOLUME, KESTRUNE_RECORDS.AWARDS, KESTRUNE_RECORDS.SALESRANK, "
    "KESTRUNE_RECORDS.MPN, KESTRUNE_RECORDS.CREATOR, KESTRUNE_RECORDS.PACKAGEDIMENSIONS, "
    "KESTRUNE_RECORDS.DEWEYDECIMALNUMBER, KESTRUNE_RECORDS.IMDBRATING, KESTRUNE_RECORDS.FILMLOCATION, "
    "KESTRUNE_RECORDS.PLOT";

// The searched text of a record, upper-cased.
const std::string kSearched =
    "upper('\t' || COALESCE(KESTRUNE_RECORDS.TITLE,'') || '\t' || COALESCE(KESTRUNE_RECORDS.EAN,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.UPC,'') || '\t' || COALESCE(KESTRUNE_RECORDS.ASIN,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.MEDIA,'') || '\t' || COALESCE(KESTRUNE_RECORDS.PUBLISHER,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.DESCRIPTION,'') || '\t' || COALESCE(KESTRUNE_RECORDS.ASPECTRATIO,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.PICTUREFORMAT,'') || '\t' || COALESCE(KESTRUNE_RECORDS.STUDIO,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.ACTORS,'') || '\t' || COALESCE(KESTRUNE_RECORDS.DIRECTORS,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.FORMAT,'') || '\t' || COALESCE(KESTRUNE_RECORDS.LANGUAGE,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.ORIGINALTITLE,'') || '\t' || COALESCE(KESTRUNE_RECORDS.AUTHORS,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.TRANSLATORS,'') || '\t' || COALESCE(KESTRUNE_RECORDS.ISBN,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.LABEL,'') || '\t' || COALESCE(KESTRUNE_RECORDS.ARTISTS,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.TRACKS,'') || '\t' || COALESCE(KESTRUNE_RECORDS.ESRBRATING,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.FEATURES,'') || '\t' || COALESCE(KESTRUNE_RECORDS.PLATFORMS,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.LISTPRICE,'') || '\t' || COALESCE(KESTRUNE_RECORDS.NOTES,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.SUBJECTS,'') || '\t' || COALESCE(KESTRUNE_RECORDS.GENRE,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.AUDIOFORMAT,'') || '\t' || COALESCE(KESTRUNE_RECORDS.CATALOGNO,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.LOCATION,'') || '\t' || COALESCE(KESTRUNE_RECORDS.SERIES,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.VOLUME,'') || '\t' || COALESCE(KESTRUNE_RECORDS.AWARDS,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.CREATOR,'') || '\t' || COALESCE(KESTRUNE_RECORDS.DEWEYDECIMALNUMBER,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.TAG,'') || '\t' || COALESCE(KESTRUNE_RECORDS.CUSTOMFIELDS,'') || '\t' || "
    "COALESCE(KESTRUNE_RECORDS.FILMLOCATION,'') || "
    "'\t' || replace(replace(COALESCE(KESTRUNE_RECORDS.ISBN,''),'-',''),' ','') || "
    "'\t' || replace(replace(COALESCE(KESTRUNE_RECORDS.EAN,''),'-',''),' ','') || "
    "'\t' || replace(replace(COALESCE(KESTRUNE_RECORDS.UPC,''),'-',''),' ',''))";

// A product code compared without its separators.
std::string Code(const std::string& value) { return "replace(replace(upper(" + value + "),'-',''),' ','')"; }
// Column and parameter pass through the same wrapper, so "036000 29145-2" and "036000291452" meet
// as equal texts. The parameter is written three times but is one numbered marker with one bound
// value. The closing " ;" is the ending of tail 0, so the helper fits only calls with that tail.
std::string CodeCondition(const std::string& p) {
  return " WHERE (" + Code("KESTRUNE_RECORDS.ISBN") + " = " + Code(p) + " OR " + Code("KESTRUNE_RECORDS.EAN") +
         " = " + Code(p) + " OR " + Code("KESTRUNE_RECORDS.UPC") + " = " + Code(p) + ") ;";
}

// COALESCE keeps a single NULL column from turning the whole concatenation into NULL. The tabs
// between the columns stop a match from running across two of them, since search terms are split
// at tabs and hold none. ISBN, EAN and UPC come a second time without hyphens and blanks, so a
// number typed without separators is found as well.
std::string Has(const std::string& param) { return "strpos(" + kSearched + ", upper(" + param + ")) > 0"; }
// strpos gives 0 for an absent term. As kSearched cannot be NULL, the comparison is true or false,
// and a record with empty columns passes instead of dropping out.
std::string Lacks(const std::string& param) { return "strpos(" + kSearched + ", upper(" + param + ")) <= 0"; }

// A tag list is one text with CR LF between the tags, so the four tests cover the whole list, an
// inner line, the first line and the last line, in that order. For tag b, a list of a, b, c is met
// by the second test and a list of a, b by the fourth. The equality respects case, while LIKE in
// SQLite and ILIKE in PostgreSQL ignore it for ASCII letters.
std::string Tag(const std::string& p, const char* like) {
  const std::string op = std::string(" ") + like + " ";
  return "(KESTRUNE_RECORDS.TAG = " + p + " OR KESTRUNE_RECORDS.TAG" + op + "'%\r\n' || " + p +
         " || '\r\n%' OR KESTRUNE_RECORDS.TAG" + op + p + " || '\r\n%' OR KESTRUNE_RECORDS.TAG" + op + "'%\r\n' || " +
         p + ")";
}

// Ends with the parenthesis of the outer "in (" still open, so that a case can add conditions on
// checktime, checkdue or contactid inside the subselect before closing it. The status 0 case adds
// none and closes it at once.
const std::string kLoan =
    "KESTRUNE_RECORDS.ID in (select recordid FROM kestrune_copycheck where id in (select checkid from "
    "kestrune_copyinfo where checkid is not null) and checkop = 'CheckOut'";

struct GoldenCase {
  const char* name;
  FilterCall call;
  // Id and category filters write a plain ? for each value. Text filters use ?1, ?2, because one
  // text can occur several times in its condition and is still bound once. Statuses and dates
  // stand in the text as numbers.
  std::string sqlite;
  // Markers are $1, $2 and so on. Filters on loans differ in more than syntax: they look in
  // kestrune_copycheck, where the SQLite text reads the status columns of the record.
  std::string postgres;
};

// Built on the first call and then shared by both tests. The expected dates are literals, so the
// locale in force at that moment does not affect them.
const std::vector<GoldenCase>& Cases() {
  // The first number of a call is the kind of filter, or the view for View, and the second is the
  // tail: 0 adds nothing, 1 the attachment join and grouping, 2 the grouping alone, 3 a sort order
  // in PostgreSQL only. A search text is split into lines and these at tabs. Terms of the first
  // two lines must occur, those of later lines must not, and empty pieces take no marker, so river
  // on line two and vhs on line four give one Has and one Lacks.
  static const std::vector<GoldenCase> cases = {
      {"three ids, grouped", Ints(1, 2, 3),
       " WHERE (KESTRUNE_RECORDS.ID = ? OR KESTRUNE_RECORDS.ID = ? OR KESTRUNE_RECORDS.ID = ?) " + kLiteGroup + ";",
       " WHERE (KESTRUNE_RECORDS.ID = $1 OR KESTRUNE_RECORDS.ID = $2 OR KESTRUNE_RECORDS.ID = $3) " + kPgGroup + ";"},
      {"one id, attachment join", Ints(1, 1, 1),
       " WHERE (KESTRUNE_RECORDS.ID = ?)  AND " + kJoin + kLiteGroup + ";",
       " WHERE (KESTRUNE_RECORDS.ID = $1)  AND " + kJoin + kPgGroup + ";"},
      {"two ids, copies order", Ints(1, 3, 2),
       " WHERE (KESTRUNE_RECORDS.ID = ? OR KESTRUNE_RECORDS.ID = ?) ;",
       " WHERE (KESTRUNE_RECORDS.ID = $1 OR KESTRUNE_RECORDS.ID = $2)  order by kestrune_records.title, "
       "kestrune_copyinfo.copyindex ;"},
      {"ids without flag", Ints(1, 0, 3, 0), " WHERE ;", " WHERE ;"},
      {"zero ids", Ints(1, 0, 0), " WHERE ;", " WHERE ;"},
      {"two categories", Ints(2, 0, 2),
       " WHERE (KESTRUNE_RECORDS.SUBID = ? OR KESTRUNE_RECORDS.SUBID = ?) ;",
       " WHERE (KESTRUNE_RECORDS.SUBID = $1 OR KESTRUNE_RECORDS.SUBID = $2) ;"},
      {"two tags", Texts(3, 0, {"a", "b"}),
       " WHERE (" + Tag("?1", "LIKE") + " AND " + Tag("?2", "LIKE") + ") ;",
       " WHERE (" + Tag("$1", "ILIKE") + " AND " + Tag("$2", "ILIKE") + ") ;"},
      {"no tags, attachment join", Texts(3, 1, {}), " WHERE " + kJoin + kLiteGroup + ";",
       " WHERE " + kJoin + kPgGroup + ";"},
      {"status -1", Ints(4, 0, -1), " WHERE (KESTRUNE_RECORDS.STATUS = -1) ;",
       " WHERE (KESTRUNE_RECORDS.STATUS = -1) ;"},
      {"status 3", Ints(4, 0, 3), " WHERE (KESTRUNE_RECORDS.STATUS = 3) ;", " WHERE (KESTRUNE_RECORDS.STATUS = 3) ;"},
      {"status 0 is lent out: on loan or flagged so", Ints(4, 0, 0), " WHERE (KESTRUNE_RECORDS.STATUS = 0) ;",
       " WHERE (KESTRUNE_RECORDS.STATUS = 0 OR (" + kLoan + ")) ) ;"},
      {"status without flag", Ints(4, 0, 3, 0), " WHERE ;", " WHERE ;"},
      {"custom status", Texts(5, 0, {"x"}), " WHERE (KESTRUNE_RECORDS.CUSTOMSTATUS = ?1) ;",
       " WHERE (KESTRUNE_RECORDS.CUSTOMSTATUS = $1) ;"},
      {"custom status with two texts", Texts(5, 0, {"x", "y"}), " WHERE ;", " WHERE ;"},
      {"status target", Texts(6, 2, {"x"}), " WHERE (KESTRUNE_RECORDS.STATUSTARGET = ?1) " + kLiteGroup + ";",
       " WHERE (" + kLoan + " and contactid in (select id from kestrune_contacts where name = $1))) " + kPgGroup +
           ";"},
      {"status date from", Dates(7, 0, {40000.0}),
       " WHERE ((KESTRUNE_RECORDS.STATUSBEGINDATE >= 40000.000000 OR KESTRUNE_RECORDS.STATUSENDDATE >= "
       "40000.000000) AND KESTRUNE_RECORDS.STATUSENDDATE NOTNULL AND KESTRUNE_RECORDS.STATUSENDDATE != 0) ;",
       " WHERE (" + kLoan + " and (checktime >= 40000.000000 OR checkdue >= 40000.000000 ))) ;"},
      {"status date to", Dates(8, 0, {2.5}),
       " WHERE ((KESTRUNE_RECORDS.STATUSBEGINDATE <= 2.500000 OR KESTRUNE_RECORDS.STATUSENDDATE <= 2.500000) AND "
       "KESTRUNE_RECORDS.STATUSENDDATE NOTNULL AND KESTRUNE_RECORDS.STATUSENDDATE != 0) ;",
       " WHERE (" + kLoan + " and (checktime <= 2.500000 OR checkdue <= 2.500000 ))) ;"},
      {"status date range", Dates(9, 0, {39000.25, -1.5}),
       " WHERE ((KESTRUNE_RECORDS.STATUSBEGINDATE >= 39000.250000 AND KESTRUNE_RECORDS.STATUSBEGINDATE <= -1.500000 "
       ") OR (KESTRUNE_RECORDS.STATUSENDDATE >= 39000.250000 AND KESTRUNE_RECORDS.STATUSENDDATE <= -1.500000)) ;",
       " WHERE (" + kLoan +
           " and ((checktime >= 39000.250000 AND checktime <= -1.500000 ) OR (checkdue >= 39000.250000 AND "
           "checkdue <= -1.500000 )))) ;"},
      {"status date range with one date", Dates(9, 0, {1.0}), " WHERE ;", " WHERE ;"},
      {"status date from with two dates", Dates(7, 0, {1.0, 2.0}), " WHERE ;", " WHERE ;"},
      {"search, one alternative of every line", Texts(10, 2, {"p1\tp2\nw1\n\tp3\t\nw2"}),
       " WHERE (" + Has("?1") + " AND " + Has("?2") + " AND " + Has("?3") + " AND " + Lacks("?4") + " AND " +
           Lacks("?5") + ") " + kLiteGroup + ";",
       " WHERE (" + Has("$1") + " AND " + Has("$2") + " AND " + Has("$3") + " AND " + Lacks("$4") + " AND " +
           Lacks("$5") + ") " + kPgGroup + ";"},
      {"search, two alternatives", Texts(10, 0, {"\nmoon\n\n", "\nriver\n\nvhs"}),
       " WHERE (" + Has("?1") + ") OR (" + Has("?2") + " AND " + Lacks("?3") + ") ;",
       " WHERE (" + Has("$1") + ") OR (" + Has("$2") + " AND " + Lacks("$3") + ") ;"},
      {"search, lines beyond the fourth exclude", Texts(10, 0, {"\n\n\n\nx"}), " WHERE (" + Lacks("?1") + ") ;",
       " WHERE (" + Lacks("$1") + ") ;"},
      {"search, alternative without terms left out", Texts(10, 0, {"\n\n\n", "a"}), " WHERE (" + Has("?1") + ") ;",
       " WHERE (" + Has("$1") + ") ;"},
      {"search without any term", Texts(10, 1, {"\n\t\n\n"}), " WHERE " + kJoin + kLiteGroup + ";",
       " WHERE " + kJoin + kPgGroup + ";"},
      {"product code", Texts(11, 0, {"123"}), CodeCondition("?1"), CodeCondition("$1")},
      {"unknown kind, attachment join", Kind(12, 1), " WHERE " + kJoin + kLiteGroup + ";",
       " WHERE " + kJoin + kPgGroup + ";"},
      {"unknown kind and tail", Kind(0, 9), " WHERE ;", " WHERE ;"},
      {"uncategorised", View(1, 0), " WHERE (KESTRUNE_RECORDS.SUBID IS NULL) ;",
       " WHERE KESTRUNE_RECORDS.SUBID IS NULL ;"},
      {"untagged", View(2, 0), " WHERE (KESTRUNE_RECORDS.TAG IS NULL OR (length(KESTRUNE_RECORDS.TAG) <= 0)) ;",
       " WHERE (KESTRUNE_RECORDS.TAG IS NULL OR (length(KESTRUNE_RECORDS.TAG) <= 0)) ;"},
      {"nothing", View(3, 2), " WHERE (1=2) " + kLiteGroup + ";", " WHERE (1=2) " + kPgGroup + ";"},
      {"without status", View(4, 0), " WHERE (KESTRUNE_RECORDS.STATUS = -1 OR KESTRUNE_RECORDS.STATUS IS NULL) ;",
       " WHERE (KESTRUNE_RECORDS.STATUS = -1 OR KESTRUNE_RECORDS.STATUS IS NULL) AND (KESTRUNE_RECORDS.ID not in "
       "(select recordid FROM kestrune_copycheck where id in (select checkid from kestrune_copyinfo where checkid is "
       "not null) and checkop = 'CheckOut'));"},
      {"favourites", View(5, 0), " WHERE (KESTRUNE_RECORDS.RATING >= 50) ;",
       " WHERE (KESTRUNE_RECORDS.RATING >= 50) ;"},
      {"with status", View(6, 1),
       " WHERE (KESTRUNE_RECORDS.STATUS >= 0 OR length(KESTRUNE_RECORDS.CUSTOMSTATUS)>0)  AND " + kJoin + kLiteGroup +
           ";",
       " WHERE (KESTRUNE_RECORDS.STATUS >= 0 OR length(KESTRUNE_RECORDS.CUSTOMSTATUS)>0)  AND " + kJoin + kPgGroup +
           ";"},
      {"everything", View(7, 0), " WHERE (1=1) ;", " WHERE (1=1) ;"},
      {"unknown view, attachment join", View(8, 1), " WHERE " + kJoin + kLiteGroup + ";",
       " WHERE " + kJoin + kPgGroup + ";"},
  };
  // Among these entries, a wrong number of values drops the condition: one date for kind 9, two
  // for kind 7 or two texts for kind 5 leave only " WHERE ;". Dates are written with six decimals,
  // so 2.5 becomes 2.500000.
  return cases;
}

// One Builder per dialect serves the whole table, so a text must also come out right after all the
// builds before it. EXPECT in the loop lets one run report several wrong entries.
TEST(SqlBuilderGolden, BothDialectsWriteTheExactText) {
  Builder sqlite(u"KestruneDL");
  Builder postgres(u"KestruneDLPG");
  // Stops here if either builder is missing, since the loop would go on to use it.
  ASSERT_TRUE(sqlite.get() && postgres.get());
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sqlite.Build(c.call), c.sqlite);
    EXPECT_EQ(postgres.Build(c.call), c.postgres);
  }
}

// Dates are written with a point whatever the process locale says.
TEST(SqlBuilderGolden, DatesIgnoreAGermanLocale) {
  // setlocale returns a pointer to storage that a later call may overwrite, so the name is copied
  // before the locale changes.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // A failed setlocale changes nothing, so the skip leaves nothing to restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  // Created after the switch, so that construction and formatting both happen under the German
  // locale. There printf would write 40000.0 as 40000,000000, and the comma would change the SQL.
  Builder sqlite(u"KestruneDL");
  Builder postgres(u"KestruneDLPG");
  for (const auto& c : Cases()) {
    // The entries with a wrong number of dates run here too and must still give " WHERE ;".
    if (c.call.dates.empty()) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sqlite.Build(c.call), c.sqlite);
    EXPECT_EQ(postgres.Build(c.call), c.postgres);
  }
  // The locale belongs to the whole process, so it is put back for later tests. The loop uses
  // EXPECT, so a mismatch does not keep control from reaching this line.
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
